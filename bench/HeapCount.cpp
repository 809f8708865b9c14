/*
 * Replaces the plain, sized and nothrow forms of global operator new and delete with malloc and
 * free, keeping a running total of live bytes and the highest total reached. Each allocation adds
 * its footprint to g_live and raises g_peak; each release subtracts the same footprint, read from
 * the block before it is freed.
 */
#include "HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace heapcount {
namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

// What the allocator really gave: the usable size and its header.
size_t Footprint(void* p) { return malloc_usable_size(p) + sizeof(size_t); }

void* Take(size_t size) {
    // A zero-byte request still gets its own distinct block, as operator new must return.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // fetch_add returns the old total, so the footprint is added again to get the new one.
    const size_t live = g_live.fetch_add(Footprint(p), std::memory_order_relaxed) + Footprint(p);
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // Loops until the peak is at least this total; a failed exchange reloads peak, so a higher
    // peak set meanwhile by another thread ends the loop.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void Give(void* p) {
    if (!p) return;
    // Subtracts before free, since malloc_usable_size can only read a block still allocated.
    g_live.fetch_sub(Footprint(p), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

size_t Live() { return g_live.load(std::memory_order_relaxed); }
size_t Peak() { return g_peak.load(std::memory_order_relaxed); }
void ResetPeak() { g_peak.store(Live(), std::memory_order_relaxed); }

}  // namespace heapcount

void* operator new(size_t size) { return heapcount::Take(size); }
void* operator new[](size_t size) { return heapcount::Take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    // Take's bad_alloc becomes a null return here.
    try {
        return heapcount::Take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return heapcount::Take(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { heapcount::Give(p); }
void operator delete[](void* p) noexcept { heapcount::Give(p); }
void operator delete(void* p, size_t) noexcept { heapcount::Give(p); }
void operator delete[](void* p, size_t) noexcept { heapcount::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heapcount::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heapcount::Give(p); }
