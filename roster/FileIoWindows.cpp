// FileIo.h on Windows. A save writes a new file beside the roster, flushes it
// and puts it in the roster's place with ReplaceFileW, which keeps the old
// file's attributes and security; a new roster is moved in place with
// MoveFileExW. A read-only file is never written; a file with several hard
// links, or reached through a reparse point other than a symbolic link, is
// written in place after a copy is kept, like a shared file elsewhere.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "FileIo.h"
#include "FilePaths.h"
#include "ReadBuffers.h"
#include "WinPath.h"

namespace fileio {

using namespace detail;
using win::Wide;

namespace {

constexpr char kTempMark[] = ".tvkr-save-";
constexpr size_t kTempRandom = 6;
constexpr size_t kNameMax = 255;

FileStamp StampFromHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(h, &info)) return FileStamp();
    FileStamp s;
    s.exists = true;
    s.device = info.dwVolumeSerialNumber;
    s.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    s.modifiedNs = win::FileTimeNs(info.ftLastWriteTime);
    // The change time, which no program sets through the usual calls.
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        s.changedNs = basic.ChangeTime.QuadPart * 100;
    }
    return s;
}

HANDLE OpenForReading(const std::string& path) {
    return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Only a file on a disk is read (a folder does not open this way; a pipe,
// a console or a device is refused).
HANDLE OpenRegular(const std::string& path, size_t& size, FileStamp& stamp) {
    const HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) return h;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    stamp = StampFromHandle(h);
    if (!stamp.exists) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    size = static_cast<size_t>(stamp.size);
    return h;
}

// ReadFile until `n` bytes are in or the file ends; -1 on an error.
int64_t ReadSome(HANDLE h, char* p, size_t n) {
    DWORD got = 0;
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (!::ReadFile(h, p, chunk, &got, nullptr)) return -1;
    return got;
}

template <class Buffer>
bool ReadAll(const std::string& path, Buffer& buffer, size_t& size, FileStamp* stamp) {
    size_t fileSize = 0;
    FileStamp opened;
    const HANDLE h = OpenRegular(path, fileSize, opened);
    if (h == INVALID_HANDLE_VALUE) return false;
    size_t capacity = fileSize + 1;
    bool ok = buffer.Reserve(capacity, 0);
    size_t used = 0;
    while (ok) {
        if (used == capacity && !(ok = buffer.Reserve(capacity *= 2, used))) break;
        const int64_t r = ReadSome(h, buffer.Data() + used, capacity - used);
        if (r < 0) ok = false;
        if (r <= 0) break;
        used += static_cast<size_t>(r);
    }
    ::CloseHandle(h);
    size = ok ? used : 0;
    if (ok && stamp) *stamp = opened;
    return ok;
}


std::string TempPrefix(const std::string& base) {
    std::string prefix = "." + base + kTempMark;
    if (prefix.size() + kTempRandom > kNameMax) prefix = "." + DigestHex(base) + kTempMark;
    return prefix;
}

// A writer keeps its temporary file open without delete sharing, so only
// those a killed program left behind can be deleted here.
void RemoveStaleTemps(const std::string& folder, const std::string& prefix) {
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(Wide(JoinPath(FolderOrDot(folder), prefix + "*")).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> names;
    do {
        const std::string name = win::Narrow(found.cFileName);
        if (name.size() == prefix.size() + kTempRandom && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.push_back(name);
        }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    for (const std::string& name : names) ::DeleteFileW(Wide(JoinPath(FolderOrDot(folder), name)).c_str());
}

// Creates a new temporary file from `prefix` in `folder`, open for writing;
// its handle as a C runtime descriptor, or -1.
int CreateTemp(const std::string& folder, const std::string& prefix, std::string& name) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string made = folder + prefix;
        for (size_t i = 0; i < kTempRandom; ++i) made += kChars[random() % (sizeof kChars - 1)];
        const HANDLE h = ::CreateFileW(Wide(made).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            ::DeleteFileW(Wide(made).c_str());
            return -1;
        }
        name = std::move(made);
        return fd;
    }
    return -1;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Writes `bytes` over the open file from its start and cuts it there.
bool Overwrite(HANDLE h, std::string_view bytes, bool sync) {
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) return false;
    for (size_t at = 0; at < bytes.size();) {
        DWORD written = 0;
        const size_t left = bytes.size() - at;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!::WriteFile(h, bytes.data() + at, chunk, &written, nullptr) || written == 0) return false;
        at += written;
    }
    return ::SetEndOfFile(h) && (!sync || ::FlushFileBuffers(h));
}

}  // namespace

// ------------------------------------------------------------ stamps and reads

FileStamp StampOf(const std::string& path) {
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FileStamp();
    const FileStamp s = StampFromHandle(h);
    ::CloseHandle(h);
    return s;
}

bool ReadWholeFile(const std::string& path, std::string& out, FileStamp* stamp) {
    detail::StringBuffer buffer{out};
    size_t size = 0;
    const bool ok = ReadAll(path, buffer, size, stamp);
    out.resize(size);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::shared_ptr<char[]>& out, size_t& size, FileStamp* stamp) {
    detail::RawBuffer buffer{out};
    if (ReadAll(path, buffer, size, stamp)) return true;
    out.reset();
    return false;
}

// ------------------------------------------------------------- PieceReader

PieceReader::~PieceReader() {
    if (m_fd >= 0) ::_close(m_fd);
}

bool PieceReader::Open(const std::string& path) {
    const HANDLE h = OpenRegular(path, m_size, m_stamp);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (m_fd < 0) {
        ::CloseHandle(h);
        return false;
    }
    m_buffer.reset(new (std::nothrow) char[m_size + 1]);
    return m_buffer != nullptr;
}

size_t PieceReader::ReadTo(size_t want, bool& all) {
    want = std::min(want, m_size);
    const HANDLE h = HandleOf(m_fd);
    while (!m_ended && m_read < want) {
        const int64_t r = ReadSome(h, m_buffer.get() + m_read, want - m_read);
        if (r <= 0) {
            m_failed = r < 0;
            m_ended = true;
        } else {
            m_read += static_cast<size_t>(r);
        }
    }
    if (!m_ended && m_read == m_size) {
        // The end, unless the file has grown: one byte more is one too many.
        m_failed = ReadSome(h, m_buffer.get() + m_read, 1) != 0;
        m_ended = true;
    }
    all = m_ended;
    return m_read;
}

// ------------------------------------------------------------ ReplacementFile

ReplacementFile::ReplacementFile(const std::string& path, KeepCopyFn keepCopy) : m_keepCopy(std::move(keepCopy)) {
    m_target = ResolveLinks(path);
    std::string base;
    SplitPath(m_target, m_folder, base);
    if (!IsFileName(base)) return;

    const DWORD attributes = ::GetFileAttributesW(Wide(m_target).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return;  // no folder, or one that cannot be read
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (exists) {
        // Read-only was set on purpose: never written, by anyone.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) return;
        const HANDLE probe = ::CreateFileW(Wide(m_target).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return;
        const bool disk = ::GetFileType(probe) == FILE_TYPE_DISK && ::GetFileInformationByHandle(probe, &info);
        ::CloseHandle(probe);
        if (!disk) return;
    }
    const std::string prefix = TempPrefix(base);
    RemoveStaleTemps(m_folder, prefix);
    // A replacement would split the hard links, or put a file where the
    // reparse point was.
    if (exists && (info.nNumberOfLinks != 1 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        StartInPlace();
        return;
    }
    m_fd = CreateTemp(m_folder, prefix, m_temp);
    if (m_fd < 0) {
        if (exists) StartInPlace();  // a folder that cannot be written: the file still can be
        return;
    }
    // The attributes the new file ends with: the old file's (archive,
    // not-indexed and the like), or plain ones for a new file.
    m_mode = exists ? attributes & ~(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_COMPRESSED |
                                     FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_SPARSE_FILE)
                    : FILE_ATTRIBUTE_NORMAL;
    m_method = ReplaceMethod::Rename;
    m_ok = true;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::StartInPlace() {
    m_method = ReplaceMethod::InPlace;
    m_ok = true;
}

void ReplacementFile::Discard() {
    if (m_fd >= 0) ::_close(m_fd);
    if (!m_temp.empty()) ::DeleteFileW(Wide(m_temp).c_str());
    m_fd = -1;
    m_temp.clear();
    std::string().swap(m_pending);
    m_ok = false;
}

bool ReplacementFile::Write(std::string_view bytes) {
    if (!m_ok) return false;
    bool ok = true;
    if (m_method == ReplaceMethod::Rename) {
        ok = WriteAll(m_fd, bytes.data(), bytes.size());
    } else {
        try {
            m_pending.append(bytes);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) Discard();
    return ok;
}

bool ReplacementFile::CommitRename(bool sync, const std::function<void()>& beforeRename) {
    if (sync && !::FlushFileBuffers(HandleOf(m_fd))) return false;
    const int fd = m_fd;
    m_fd = -1;
    if (::_close(fd) != 0) return false;
    if (beforeRename) beforeRename();
    const std::wstring temp = Wide(m_temp), target = Wide(m_target);
    // ReplaceFileW keeps the old file's security and times; the attributes
    // are set after it, as the temporary file was hidden.
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (!::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)) {
            // Where the old file is gone already, the new one must take its name.
            const DWORD error = ::GetLastError();
            if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return false;
            if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return false;
            }
        }
    } else {
        if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return false;
        }
    }
    m_temp.clear();  // the name is the target's now
    ::SetFileAttributesW(target.c_str(), m_mode);
    m_written = StampOf(m_target);
    return m_written.exists;
}

bool ReplacementFile::CommitInPlace(bool sync) {
    std::string old;
    if (!ReadWholeFile(m_target, old)) return false;
    if (m_keepCopy && !m_keepCopy(m_target)) return false;
    const HANDLE h = ::CreateFileW(Wide(m_target).c_str(), GENERIC_WRITE | GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = ::GetFileType(h) == FILE_TYPE_DISK;
    if (ok) {
        ok = Overwrite(h, m_pending, sync);
        if (!ok) Overwrite(h, old, sync);  // best effort: the old bytes back
    }
    if (ok) m_written = StampFromHandle(h);
    return ::CloseHandle(h) && ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    switch (::GetLastError()) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: errno = EEXIST; break;
        case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
        case ERROR_ACCESS_DENIED: errno = EACCES; break;
        default: errno = EIO; break;
    }
    return false;
}

bool LinkFile(const std::string& from, const std::string& to) {
    if (::CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EXDEV;
    return false;
}

// CopyFileW copies inside the system (a clone where the volume can); the copy
// is made under a hidden name and takes `to` only when whole.
bool CopyToPrivateFile(const std::string& from, const std::string& to) {
    size_t size = 0;
    FileStamp stamp;
    const HANDLE in = OpenRegular(from, size, stamp);
    if (in == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(in);
    std::string folder, base;
    SplitPath(to, folder, base);
    const std::wstring temp = Wide(folder + "." + base + ".part");
    bool ok = ::CopyFileW(Wide(from).c_str(), temp.c_str(), FALSE) != 0;
    // A read-only roster's copy must still be replaceable and removable.
    ok = ok && ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    ok = ok && ::MoveFileExW(temp.c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

bool MakePrivateNow(const std::string& path) {
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const bool ok = ::SetFileTime(h, nullptr, nullptr, &now);
    return ::CloseHandle(h) && ok;
}

}  // namespace fileio
