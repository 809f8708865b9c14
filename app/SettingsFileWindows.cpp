// SettingsFile.h on Windows: the file is %APPDATA%\TVKR.ini, where
// wxFileConfig puts a program's settings on Windows; a file rather than the
// registry, so it gets the same cleaning and safe saves as elsewhere.
#include "SettingsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace settingsfile {

namespace {

std::wstring Wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The volume serial and the 64-bit file index identify a file the way device and inode do; if the
// query fails, both are 0.
Identity IdentityOf(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return {};
    return {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

ReadResult Read(const std::string& path, size_t cap, std::string& bytes, Identity& opened) {
    bytes.clear();
    // Sharing read, write and delete does not stop other programs from using, replacing or
    // renaming the file while it is open.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ReadResult::Unusable;
    ReadResult result = ReadResult::Ok;
    LARGE_INTEGER size{};
    // FILE_TYPE_DISK rules out pipes and devices. Without FILE_FLAG_BACKUP_SEMANTICS a folder
    // cannot be opened, so CreateFileW has already failed on one.
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &size)) {
        result = ReadResult::Unusable;
    } else if (static_cast<uint64_t>(size.QuadPart) > cap) {
        result = ReadResult::TooLarge;
    } else {
        // One byte past the cap tells a file that has grown past it.
        bytes.resize(cap + 1);
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            if (!::ReadFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
                result = ReadResult::Unusable;
                break;
            }
            // A successful read of zero bytes is end of file.
            if (got == 0) break;
            done += got;
        }
        bytes.resize(done);
        if (result == ReadResult::Ok && done > cap) result = ReadResult::TooLarge;
    }
    // The identity is taken from the still-open handle, so it names the file actually read even if
    // the name was moved in the meantime.
    opened = IdentityOf(h);
    ::CloseHandle(h);
    if (result != ReadResult::Ok) bytes.clear();
    return result;
}

bool StillNames(const std::string& path, const Identity& opened) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, as lstat does.
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so any entry at the name can be compared.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const Identity now = IdentityOf(h);
    ::CloseHandle(h);
    return now.device == opened.device && now.file == opened.file;
}

Presence Lookup(const std::string& path) {
    // GetFileAttributesW reports a link itself, so a dangling link is Present. Any error other
    // than file-not-found gives Unknown; a missing folder on the way, for example, gives
    // path-not-found.
    if (::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return Presence::Present;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? Presence::Missing : Presence::Unknown;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace settingsfile
