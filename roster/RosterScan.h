#pragma once
// The first pass of the roster reader: unscrambling the file's bytes in place
// and finding its line feeds and 0x02 bytes, as bitmaps and as lists of
// positions, a piece of the file at a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "RosterBytes.h"

namespace rosterfile::detail {

// The number of set bits (without the processor's popcount, which the
// baseline instruction set lacks).
inline size_t BitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

// Which code the scan runs (RosterScan.cpp).
struct ScanCode;

// The reader scans a file a piece at a time with the processor's widest
// instructions, takes records laid out as files are written from lists of
// where lines and notes end, and reads any other the careful way, which gives
// the same. For tests of that, the ways it may work instead:
enum class ReaderMode {
    kFastest,
    kPlainCode,  // the same without instructions the baseline lacks
    kCareful,    // the whole file at once, and every record the careful way
};
void SetReaderMode(ReaderMode mode);
ReaderMode CurrentReaderMode();

// Positions in a buffer that grows as they come.
class PositionList {
public:
    // Room for `count` positions in all.
    void Reserve(size_t count);
    uint32_t* Data() { return m_at.get(); }
    const uint32_t* Data() const { return m_at.get(); }
    size_t Room() const { return m_room; }

private:
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t, Free> m_at;
    size_t m_room = 0;
};

// The data unscrambled, with where its line feeds and 0x02 bytes are (one
// bit per byte each, found in the pass that unscrambles), and the same as
// lists of positions, with how many come before each word. Scan() takes the
// data a piece at a time; everything else is about what it has scanned.
class Structure {
public:
    // `capacity` bytes at `data` are the most there will be.
    Structure(char* data, size_t capacity);
    ~Structure();

    // Scans what is new of the first `arrived` bytes; `all` when no more
    // will come.
    void Scan(size_t arrived, bool all);

    bool Complete() const { return m_complete; }
    size_t Capacity() const { return m_capacity; }
    ReaderMode Mode() const { return m_mode; }
    // The positions are listed; not for data of 4 GB or more.
    bool Listed() const { return m_listed; }

    size_t Size() const { return m_size; }
    size_t Words() const { return m_words; }
    const uint64_t* Lf() const { return m_lf.get(); }
    // The line feeds, for records that stay where they were read.
    std::shared_ptr<const uint64_t[]> SharedLf() const { return m_lf; }
    const uint64_t* NotesEnds() const { return m_stx.get(); }

    // The positions of the line feeds (counted from 0) from LfBase() on, as
    // LfList()[n - LfBase()] for the n-th, and how many there are in all.
    const uint32_t* LfList() const { return m_lfList.Data(); }
    uint32_t LfBase() const { return m_lfBase; }
    uint32_t LfCount() const { return m_lfBefore[m_words]; }
    // The line feeds before byte `at` (under Size()).
    uint32_t LfsBefore(size_t at) const { return Before(m_lfBefore.get(), m_lf.get(), at); }
    // The same for the 0x02 bytes.
    const uint32_t* NotesEndList() const { return m_stxList.Data(); }
    uint32_t NotesEndBase() const { return m_stxBase; }
    uint32_t NotesEndCount() const { return m_stxBefore[m_words]; }
    uint32_t NotesEndsBefore(size_t at) const { return Before(m_stxBefore.get(), m_stx.get(), at); }
    // The positions before byte `at` will not be asked for again: the lists
    // drop them, and the room they took is used again for the next piece.
    // The lists of a large file then never hold more than a few pieces'
    // positions, and take no fresh memory after the first.
    void ForgetBefore(size_t at);

private:
    void ScanTail(size_t arrived);
    void List(size_t from, size_t to);
    void End(size_t size);
    static uint32_t Before(const uint32_t* before, const uint64_t* bits, size_t at) {
        return before[at / 64] + static_cast<uint32_t>(BitCount(bits[at / 64] & ((uint64_t{1} << (at % 64)) - 1)));
    }

    char* m_data;
    size_t m_capacity;
    ReaderMode m_mode;
    const ScanCode& m_code;
    bool m_listed;
    std::shared_ptr<uint64_t[]> m_lf;
    std::unique_ptr<uint64_t[]> m_stx;
    std::unique_ptr<uint32_t[]> m_lfBefore, m_stxBefore;  // m_words + 1 entries valid
    PositionList m_lfList, m_stxList;
    uint32_t m_lfBase = 0, m_stxBase = 0;  // the first position each list holds, counted from 0
    size_t m_size = 0;        // bytes scanned, up to the end of the data
    size_t m_words = 0;       // words of bits made, (m_size + 63) / 64
    bool m_complete = false;  // nothing after m_size will ever be read
};

}  // namespace rosterfile::detail
