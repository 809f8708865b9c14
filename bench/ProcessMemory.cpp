/*
 * Reads memory figures from /proc/self/status by scanning for a named line and turning its
 * kilobytes into bytes. It resets the resident peak through /proc/self/clear_refs.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstring>

namespace benchdata {
namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
size_t StatusBytes(const char* name) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    size_t kb = 0;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow the name directly, so a longer name that starts with it does not
        // match.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            // A missing line or an unreadable number leaves kb at 0.
            std::sscanf(line + length + 1, "%zu", &kb);
            break;
        }
    }
    std::fclose(status);
    return kb * 1024;
}

}  // namespace

size_t ResidentBytes() { return StatusBytes("VmRSS"); }
size_t PeakResidentBytes() { return StatusBytes("VmHWM"); }

bool ResetPeakResident() {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    // Under Linux, writing 5 to clear_refs resets VmHWM to the current resident size.
    const bool written = std::fputs("5", refs) >= 0;
    // The file is closed even after a failed write; both steps must succeed.
    return std::fclose(refs) == 0 && written;
}

}  // namespace benchdata
