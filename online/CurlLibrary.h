#pragma once
#include <string>

// Only the types come from the headers: the program does not link libcurl,
// so that it starts and runs where the library is missing.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// The seven libcurl entry points the update check uses, looked up by name in
// a library loaded at run time.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* handle) = nullptr;
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL* handle) = nullptr;

    // Loads `name` (a file name searched as the dynamic linker does, or a
    // path) and looks up every entry point. False when the library cannot be
    // loaded or lacks one of them; nothing is usable then. A loaded library
    // stays loaded until the program ends: unloading a TLS library is not
    // safe while the process runs on.
    bool Load(const std::string& name);
};
