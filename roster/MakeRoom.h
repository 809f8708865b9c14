#pragma once
#include <cstddef>

// Makes room for `more` elements in a vector or string that grows a record at
// a time, by a sixteenth instead of doubling: a roster of 100,000 characters
// would otherwise hold twice its records for a moment at the next Add, and
// keep the spare room.
template <class Container>
void MakeRoom(Container& c, size_t more = 1) {
    if (c.size() + more > c.capacity()) c.reserve(c.size() + more + c.size() / 16 + 16);
}
