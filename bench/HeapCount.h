#pragma once
// The bytes the program holds through operator new, counted by a
// replacement of the global operators (HeapCount.cpp): what is live now and
// the most that was live since the last ResetPeak(). Allocations of C
// libraries (GTK's own) are not counted; every byte of character data is.
#include <cstddef>

namespace heapcount {

size_t Live();
size_t Peak();
// Starts a new peak from what is live now.
void ResetPeak();

}  // namespace heapcount
