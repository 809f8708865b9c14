/*
 * Loads libcurl at run time with dlopen and fills CurlLibrary's function pointers by looking up
 * each entry point by name. Load either finds all seven and keeps the library loaded, or clears
 * every pointer and unloads it.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include "UpdateChecker.h"

namespace {

template <class F>
bool Find(void* library, const char* symbol, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, symbol));
    return entry != nullptr;
}

}  // namespace

const char* DefaultCurlLibrary() { return "libcurl.so.4"; }

bool CurlLibrary::Load(const std::string& name) {
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    // The && chain stops at the first missing symbol, so some pointers may already be set; the
    // reset below clears them.
    const bool all = Find(library, "curl_global_init", global_init) &&
                     Find(library, "curl_global_cleanup", global_cleanup) &&
                     Find(library, "curl_easy_init", easy_init) && Find(library, "curl_easy_setopt", easy_setopt) &&
                     Find(library, "curl_easy_perform", easy_perform) &&
                     Find(library, "curl_easy_getinfo", easy_getinfo) &&
                     Find(library, "curl_easy_cleanup", easy_cleanup);
    if (!all) {
        *this = CurlLibrary();
        dlclose(library);  // nothing of it ran
    }
    return all;
}
