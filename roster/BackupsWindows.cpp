// The backup store's system calls on Windows; the copies go to
// %LOCALAPPDATA%\TVKR\backups, which the user's profile keeps private to the
// user.
#include <cerrno>

#include "Backups.h"
#include "BackupsSystem.h"
#include "FilePaths.h"
#include "WinPath.h"

namespace fileio {
namespace backups {

using win::Wide;

// Both kinds of slash separate folders here.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsReservedInName(char c) {
    return c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// In lower case, as NTFS compares names.
std::string RealPath(const std::string& path) {
    // Opens the file for its attributes only, sharing everything so that no other user of the file
    // is blocked. FILE_FLAG_BACKUP_SEMANTICS lets the handle name a folder too.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[32768];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, 32768, FILE_NAME_NORMALIZED);
    ::CloseHandle(h);
    // 32768 wide characters is the buffer's size, so a return of that or more means the name did
    // not fit.
    if (n == 0 || n >= 32768) return {};
    std::wstring full(buffer, n);
    if (full.rfind(L"\\\\?\\", 0) == 0) full.erase(0, 4);
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    return win::Narrow(full);
}

LocalTime Now() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    // SYSTEMTIME already holds calendar values and milliseconds, so nothing is shifted.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // The pattern folder\* lists every entry, "." and ".." among them. The list is empty when the
    // folder cannot be searched.
    const HANDLE find = ::FindFirstFileW(Wide(detail::JoinPath(folder, "*")).c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            names.push_back(win::Narrow(found.cFileName));
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    return names;
}

FileKind KindOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        // A missing file, or a missing folder on the way, is Missing. Any other error is Failed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::Missing : FileKind::Failed;
    }
    // Folders and devices are Failed without being opened.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return FileKind::Failed;
    // Checked before the store's folders are made for it.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The file is opened for reading only to prove it can be read, and is closed at once.
    if (h == INVALID_HANDLE_VALUE) return FileKind::Failed;
    ::CloseHandle(h);
    // The size comes in two 32-bit halves, and both must be zero for Empty.
    return data.nFileSizeLow == 0 && data.nFileSizeHigh == 0 ? FileKind::Empty : FileKind::Whole;
}

// The profile's folders are the user's alone already.
bool MakeFolders(const std::string& folder) {
    const std::wstring wide = Wide(detail::WithoutTrailingSlashes(folder));
    for (size_t slash = wide.find(L'\\', 3); slash != std::wstring::npos; slash = wide.find(L'\\', slash + 1)) {
        ::CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);  // one that exists is fine; the check below decides
    }
    ::CreateDirectoryW(wide.c_str(), nullptr);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakePrivateFile(const std::string& path, bool exclusive) {
    // CREATE_NEW fails on a name that already exists, while OPEN_ALWAYS opens the file or makes
    // it. The file is opened and closed only so that it exists.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   exclusive ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // The error is turned into errno so that callers can test for EEXIST as on POSIX. Every
        // other failure reads as EACCES.
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return false;
    }
    ::CloseHandle(h);
    return true;
}

// A new file in the store's folder takes that folder's (private) access.
bool MakePrivate(const std::string&) { return true; }

void RemoveFile(const std::string& path) { ::DeleteFileW(Wide(path).c_str()); }

bool WholeFileTime(const std::string& path, int64_t& ns) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A reparse point, such as a link, is refused, as lstat's check refuses a link on POSIX.
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0)) {
        return false;
    }
    ns = win::FileTimeNs(data.ftLastWriteTime);
    return true;
}

}  // namespace backups

std::string BackupStore::DefaultFolder() {
    // An unset LOCALAPPDATA gives an empty path. Otherwise the copies go under it, in
    // TVKR\backups.
    const std::string local = win::EnvFolder(L"LOCALAPPDATA");
    return local.empty() ? local : detail::JoinPath(detail::JoinPath(local, "TVKR"), "backups");
}

}  // namespace fileio
