#pragma once
// Where the whole-file reads of both systems put the bytes: Reserve(n, used)
// makes room for n bytes keeping the first `used`, Data() is where they go.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace fileio::detail {

struct StringBuffer {
    std::string& out;
    bool Reserve(size_t capacity, size_t) {
        out.resize(capacity);
        return true;
    }
    char* Data() { return out.data(); }
};

// Not filled before the read fills it: a roster of 100 MB would otherwise be
// written twice.
struct RawBuffer {
    std::shared_ptr<char[]>& out;
    bool Reserve(size_t capacity, size_t used) {
        std::shared_ptr<char[]> bigger(new (std::nothrow) char[capacity]);
        if (!bigger) return false;
        if (used) std::memcpy(bigger.get(), out.get(), used);
        out = std::move(bigger);
        return true;
    }
    char* Data() { return out.get(); }
};

}  // namespace fileio::detail
