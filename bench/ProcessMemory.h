#pragma once
// The memory the process holds as the system counts it (/proc/self/status):
// every page, whoever allocated it (realloc, the toolkit, the C library),
// which the heap counter of HeapCount.h cannot see.
#include <cstddef>

namespace benchdata {

// Resident bytes now (VmRSS); 0 when unknown.
size_t ResidentBytes();
// The most resident bytes since the process started or since the last
// ResetPeakResident() (VmHWM); 0 when unknown.
size_t PeakResidentBytes();
// Starts a new peak from what is resident now; false when the system does not
// allow it.
bool ResetPeakResident();

}  // namespace benchdata
