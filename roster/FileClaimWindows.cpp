// FileClaim.h on Windows: LockFileEx on lock files in
// %LOCALAPPDATA%\TVKR\claims. The locks are the system's, per open handle,
// dropped when the program ends in any way. The file's key is its volume
// serial number and file index, which every path to it shares (another hard
// link, a mapped drive of the same volume, a short 8.3 name).
#include <io.h>

#include <cwctype>
#include <utility>

#include "FileClaim.h"
#include "FilePaths.h"
#include "WinPath.h"

namespace fileio {

using namespace detail;
using win::Wide;

namespace {

// The full path with links resolved where the file exists, else its folder's
// full path and its name; in lower case, as NTFS compares names so.
std::string ClaimKey(const std::string& path) {
    std::wstring full;
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        wchar_t buffer[32768];
        const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, 32768, FILE_NAME_NORMALIZED);
        if (n > 0 && n < 32768) full.assign(buffer, n);
        ::CloseHandle(h);
    }
    if (full.empty()) {
        std::string target = ResolveLinks(path);
        if (target.empty()) target = path;
        wchar_t buffer[32768];
        const DWORD n = ::GetFullPathNameW(Wide(target).c_str(), 32768, buffer, nullptr);
        full = n > 0 && n < 32768 ? std::wstring(buffer, n) : Wide(target);
    }
    for (wchar_t& c : full) c = static_cast<wchar_t>(std::towlower(c));
    return win::Narrow(full);
}

bool MakeFolders(const std::string& folder) {
    const std::wstring wide = Wide(WithoutTrailingSlashes(folder));
    for (size_t slash = wide.find(L'\\', 3); slash != std::wstring::npos; slash = wide.find(L'\\', slash + 1)) {
        ::CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);  // one that exists is fine
    }
    ::CreateDirectoryW(wide.c_str(), nullptr);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

FileClaim::Result LockIn(const std::string& path, int& fd) {
    fd = -1;
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FileClaim::Result::Unavailable;
    OVERLAPPED at{};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const bool elsewhere = ::GetLastError() == ERROR_LOCK_VIOLATION;
        ::CloseHandle(h);
        return elsewhere ? FileClaim::Result::HeldElsewhere : FileClaim::Result::Unavailable;
    }
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (fd < 0) {
        ::CloseHandle(h);
        return FileClaim::Result::Unavailable;
    }
    return FileClaim::Result::Claimed;
}

// The key of the file `path` names; empty when there is none.
std::string FileKey(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!win::FileInfo(path, info)) return {};
    const uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return "file " + std::to_string(info.dwVolumeSerialNumber) + " " + std::to_string(index);
}

}  // namespace

FileClaim::FileClaim(FileClaim&& other) noexcept { *this = std::move(other); }

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_name = std::exchange(other.m_name, Lock());
        m_file = std::exchange(other.m_file, Lock());
        m_lockFolder = std::move(other.m_lockFolder);
        m_pid = other.m_pid;
    }
    return *this;
}

FileClaim::Result FileClaim::Take(int, const std::string& key, const std::string& note, Lock& lock) const {
    const std::string name = DigestHex(key) + ".lock";
    const std::string path = JoinPath(WithoutTrailingSlashes(m_lockFolder), name);
    int fd = -1;
    const Result result = LockIn(path, fd);
    if (result != Result::Claimed) return result;
    lock.fd = fd;
    lock.path = path;
    lock.key = key;
    // Through the locking handle, which its own lock does not bar.
    const std::string text = std::to_string(m_pid) + "\n" + note + "\n";
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD written = 0;
    ::SetEndOfFile(h);
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return Result::Claimed;
}

void FileClaim::Drop(Lock& lock) const {
    if (lock.fd < 0) return;
    // Deleted while still locked, so no other claim sees it unlocked first;
    // another process that opened it meanwhile keeps it alive until it closes.
    if (m_pid == static_cast<int>(::GetCurrentProcessId())) ::DeleteFileW(Wide(lock.path).c_str());
    ::_close(lock.fd);
    lock = Lock();
}

FileClaim::Result FileClaim::Claim(const std::string& path, const std::string& lockFolder) {
    Release();
    if (lockFolder.empty() || !MakeFolders(lockFolder)) return Result::Unavailable;
    m_lockFolder = lockFolder;
    m_pid = static_cast<int>(::GetCurrentProcessId());
    const std::string key = ClaimKey(path);
    Result result = Take(-1, key, key, m_name);
    for (int attempt = 0; result == Result::Claimed; ++attempt) {
        const std::string fileKey = FileKey(path);
        if (fileKey.empty()) break;  // not made yet
        if (attempt == 10) {
            result = Result::Unavailable;  // replaced over and over
            break;
        }
        result = Take(-1, fileKey, fileKey + "\n" + key, m_file);
        if (result == Result::Claimed && FileKey(path) == fileKey) break;
        Drop(m_file);
    }
    if (result != Result::Claimed) Release();
    return result;
}

bool FileClaim::Follow(const std::string& path) {
    if (!Holds()) return false;
    const std::string key = ClaimKey(path);
    const std::string fileKey = FileKey(path);
    return MoveTo(-1, key, key, m_name) && !fileKey.empty() && MoveTo(-1, fileKey, fileKey + "\n" + key, m_file);
}

void FileClaim::Release() {
    Drop(m_file);
    Drop(m_name);
}

std::string FileClaim::DefaultLockFolder() {
    std::string base = win::EnvFolder(L"LOCALAPPDATA");
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        base = n > 0 ? win::Narrow(std::wstring(temp, n)) : std::string(".");
    }
    return JoinPath(JoinPath(WithoutTrailingSlashes(base), "TVKR"), "claims");
}

}  // namespace fileio
