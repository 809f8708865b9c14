/*
 * Converts between the roster library's UTF-8 paths and the UTF-16 strings that the Windows wide
 * calls take. It also reads file details and environment folders through those calls. Each
 * conversion first asks the system for the output length, then converts into a buffer of exactly
 * that size.
 */
#include "WinPath.h"

namespace fileio::win {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // Passing an explicit input length means the count returned includes no terminator.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    // The separator swap is done on the UTF-16 result only; Narrow does not swap back.
    for (wchar_t& c : out) {
        if (c == L'/') c = L'\\';
    }
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool FileInfo(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Opening for attributes with every share mode does not block other openers, and backup
    // semantics lets folders open too.
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
}

int64_t FileTimeNs(const FILETIME& t) {
    // The two 32-bit halves join into one count of 100 ns ticks: a high part of 0 and a low part
    // of 5 gives 500 ns.
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

std::string EnvFolder(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 32768);
    // 0 means unset or an error. A result of 32768 or more is the size a bigger buffer would need,
    // so a value that does not fit is treated as unset.
    if (n == 0 || n >= 32768) return {};
    return Narrow(std::wstring(buffer, n));
}

}  // namespace fileio::win
