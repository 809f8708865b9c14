// CurlLibrary.h on Windows: the DLL is loaded by name with LoadLibraryW (the
// program's folder first, then the system's search path).
#include "CurlLibrary.h"  // curl.h wants winsock2.h before windows.h
#include "UpdateChecker.h"

#include "WinPath.h"

namespace {

using fileio::win::Wide;

template <class F>
bool Find(HMODULE library, const char* symbol, F& entry) {
    entry = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, symbol)));
    return entry != nullptr;
}

}  // namespace

// curl's own 64-bit Windows build ships libcurl-x64.dll; others, libcurl.dll.
const char* DefaultCurlLibrary() { return "libcurl-x64.dll"; }

bool CurlLibrary::Load(const std::string& name) {
    HMODULE library = name.empty() ? nullptr : ::LoadLibraryW(Wide(name).c_str());
    if (!library && name == DefaultCurlLibrary()) library = ::LoadLibraryW(L"libcurl.dll");
    if (!library) return false;
    const bool all = Find(library, "curl_global_init", global_init) &&
                     Find(library, "curl_global_cleanup", global_cleanup) &&
                     Find(library, "curl_easy_init", easy_init) && Find(library, "curl_easy_setopt", easy_setopt) &&
                     Find(library, "curl_easy_perform", easy_perform) &&
                     Find(library, "curl_easy_getinfo", easy_getinfo) &&
                     Find(library, "curl_easy_cleanup", easy_cleanup);
    if (!all) {
        *this = CurlLibrary();
        ::FreeLibrary(library);  // nothing of it ran
    }
    return all;
}
