// The command line and paths on Windows: main()'s argv is in the ANSI code
// page, which cannot spell every file name; the system's UTF-16 can.
#include "ProgramArgs.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace {

std::string Narrow(const wchar_t* text, int length) {
    // The first call has no buffer and returns the UTF-8 byte count; when length is -1 that count
    // includes the terminating NUL.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    // CommandLineToArgvW splits the UTF-16 command line into arguments; only if it fails does the
    // code fall back to the ANSI argv.
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        // Narrow with -1 keeps the NUL inside the string, and .c_str() cuts it off before the
        // argument is stored.
        for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i], -1).c_str());
        ::LocalFree(wide);
        return args;
    }
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring wide = Wide(path);
    // With no buffer the call returns the size needed, terminator included. The second call
    // returns the length written without it, so n or more means the result no longer fits.
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD used = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (used == 0 || used >= n) return path;
    return Narrow(full.data(), static_cast<int>(used));
}
