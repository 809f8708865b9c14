// A library that looks like libcurl but lacks one entry point
// (curl_easy_getinfo): the checker must refuse it before calling anything.
extern "C" {
int curl_global_init(long) { return 2; }
void curl_global_cleanup() {}
void* curl_easy_init() { return nullptr; }
int curl_easy_setopt(void*, int, ...) { return 2; }
int curl_easy_perform(void*) { return 2; }
void curl_easy_cleanup(void*) {}
}
