// Reading roster files: one reader, which fills either records or a
// RecordStore (see RosterFile.h for the layout).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>
#include <vector>

#include "RecordStore.h"
#include "RosterBytes.h"
#include "RosterFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace rosterfile {

using namespace detail;

namespace {

inline bool IsSpace(char shifted) {
    const unsigned char c = static_cast<unsigned char>(shifted + 2);
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline int DigitValue(char shifted) { return static_cast<unsigned char>(shifted + 2) - '0'; }
inline bool IsDigit(char shifted) { return static_cast<unsigned>(DigitValue(shifted)) <= 9; }

// What one pass finds in the data, one bit per byte: the line feeds, the
// 0x02 bytes, and the line feeds that follow a CR (so that a line's CR is
// known without looking at the line again).
struct Marks {
    uint64_t* lf;
    uint64_t* stx;
    uint64_t* crlf;
};

// Unscrambles 64 bytes in place; bit k of each mask stands for byte k.
inline void Unscramble64(char* p, uint64_t& lf, uint64_t& stx, uint64_t& cr, uint64_t& end) {
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2), lfs = _mm_set1_epi8(kLf), stxs = _mm_set1_epi8(kNotesEnd),
                  crs = _mm_set1_epi8(kCr), ends = _mm_set1_epi8(kEndOfData);
    lf = stx = cr = end = 0;
    auto mask = [](__m128i x, __m128i c, int k) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, c)))) << (16 * k);
    };
    for (int k = 0; k < 4; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 16 * k);
        const __m128i x = _mm_sub_epi8(_mm_loadu_si128(at), two);
        _mm_storeu_si128(at, x);
        lf |= mask(x, lfs, k);
        stx |= mask(x, stxs, k);
        cr |= mask(x, crs, k);
        end |= mask(x, ends, k);
    }
#else
    lf = stx = cr = end = 0;
    for (int k = 0; k < 64; ++k) {
        p[k] = static_cast<char>(static_cast<unsigned char>(p[k]) - 2);
        lf |= static_cast<uint64_t>(p[k] == kLf) << k;
        stx |= static_cast<uint64_t>(p[k] == kNotesEnd) << k;
        cr |= static_cast<uint64_t>(p[k] == kCr) << k;
        end |= static_cast<uint64_t>(p[k] == kEndOfData) << k;
    }
#endif
}

// Unscrambles whole blocks of 64 bytes from `words` blocks at `data`, filling
// the marks; stops after the block holding a 0x1A. Returns the blocks done;
// `cr` carries the CR at the end of the block before.
using ScanFn = size_t (*)(char* data, size_t words, const Marks& marks, uint64_t& cr, uint64_t& end);

size_t ScanBlocks(char* data, size_t words, const Marks& marks, uint64_t& cr, uint64_t& end) {
    size_t w = 0;
    for (end = 0; w < words && !end; ++w) {
        uint64_t crs;
        Unscramble64(data + 64 * w, marks.lf[w], marks.stx[w], crs, end);
        marks.crlf[w] = marks.lf[w] & (crs << 1 | cr);
        cr = crs >> 63;
    }
    return w;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32 bytes at a time, where the processor has AVX2.
__attribute__((target("avx2"))) size_t ScanBlocksAvx2(char* data, size_t words, const Marks& marks, uint64_t& cr,
                                                      uint64_t& end) {
    const __m256i two = _mm256_set1_epi8(2), lfs = _mm256_set1_epi8(kLf), stxs = _mm256_set1_epi8(kNotesEnd),
                  crs = _mm256_set1_epi8(kCr), ends = _mm256_set1_epi8(kEndOfData);
    size_t w = 0;
    for (end = 0; w < words && !end; ++w) {
        __m256i* at = reinterpret_cast<__m256i*>(data + 64 * w);
        const __m256i a = _mm256_sub_epi8(_mm256_loadu_si256(at), two);
        const __m256i b = _mm256_sub_epi8(_mm256_loadu_si256(at + 1), two);
        _mm256_storeu_si256(at, a);
        _mm256_storeu_si256(at + 1, b);
        const __m256i* compared[4] = {&lfs, &stxs, &crs, &ends};
        uint64_t masks[4];
        for (int m = 0; m < 4; ++m) {
            const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, *compared[m])));
            const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, *compared[m])));
            masks[m] = low | static_cast<uint64_t>(high) << 32;
        }
        marks.lf[w] = masks[0];
        marks.stx[w] = masks[1];
        marks.crlf[w] = masks[0] & (masks[2] << 1 | cr);
        cr = masks[2] >> 63;
        end = masks[3];
    }
    return w;
}
#endif

ScanFn ChooseScan() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) return ScanBlocksAvx2;
#endif
    return ScanBlocks;
}

// The number of set bits (without the processor's popcount, which the
// baseline instruction set lacks).
inline size_t BitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

// How many set bits of words [from, to) of `bits` come before each word, in
// `before`, whose entry `from` is given: entries from + 1 to `to` are set.
#define TVKR_ALWAYS_INLINE __attribute__((always_inline)) inline

template <class Ops>
TVKR_ALWAYS_INLINE void CountBitsWith(const uint64_t* bits, size_t from, size_t to, uint32_t* before) {
    uint32_t n = before[from];
    for (size_t w = from; w < to; ++w) before[w + 1] = n += Ops::Count(bits[w]);
}

// Lists the positions of those bits in `out`, which has room for all of them
// plus Width: each word writes Width positions whether it has that many or
// not (the next word writes over the extra ones), so that the common words
// take no branch.
template <int Width, class Ops>
TVKR_ALWAYS_INLINE void ListBitsWith(const uint64_t* bits, size_t from, size_t to, const uint32_t* before,
                                     uint32_t* out) {
    for (size_t w = from; w < to; ++w) {
        uint64_t m = bits[w];
        const uint32_t base = static_cast<uint32_t>(64 * w);
        const uint32_t count = before[w + 1] - before[w];
        uint32_t* at = out + before[w];
        for (int k = 0; k < Width; ++k) {
            at[k] = base + Ops::Zeros(m);
            m &= m - 1;
        }
        for (uint32_t k = Width; k < count; ++k) {
            at[k] = base + Ops::Zeros(m);
            m &= m - 1;
        }
    }
}

struct PortableOps {
    static uint32_t Count(uint64_t m) { return static_cast<uint32_t>(BitCount(m)); }
    static uint32_t Zeros(uint64_t m) { return m ? static_cast<uint32_t>(__builtin_ctzll(m)) : 64; }
};

// Both steps, with the processor's popcount and tzcnt where it has them.
struct BitLister {
    void (*count)(const uint64_t* bits, size_t from, size_t to, uint32_t* before);
    void (*list)(const uint64_t* bits, size_t from, size_t to, const uint32_t* before, uint32_t* out);
};

#if defined(__x86_64__) && defined(__GNUC__)
struct BmiOps {
    __attribute__((target("popcnt,bmi"))) static uint32_t Count(uint64_t m) {
        return static_cast<uint32_t>(_mm_popcnt_u64(m));
    }
    __attribute__((target("popcnt,bmi"))) static uint32_t Zeros(uint64_t m) {
        return static_cast<uint32_t>(_tzcnt_u64(m));
    }
};
__attribute__((target("popcnt,bmi"))) void CountBitsBmi(const uint64_t* bits, size_t from, size_t to,
                                                        uint32_t* before) {
    CountBitsWith<BmiOps>(bits, from, to, before);
}
template <int Width>
__attribute__((target("popcnt,bmi"))) void ListBitsBmi(const uint64_t* bits, size_t from, size_t to,
                                                       const uint32_t* before, uint32_t* out) {
    ListBitsWith<Width, BmiOps>(bits, from, to, before, out);
}
#endif

// What a word of short records usually holds at most.
constexpr int kListedLfsPerWord = 8;
constexpr int kListedNotesEndsPerWord = 2;

template <int Width>
BitLister ChooseLister() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) return {CountBitsBmi, ListBitsBmi<Width>};
#endif
    return {[](const uint64_t* bits, size_t from, size_t to, uint32_t* before) {
                CountBitsWith<PortableOps>(bits, from, to, before);
            },
            [](const uint64_t* bits, size_t from, size_t to, const uint32_t* before, uint32_t* out) {
                ListBitsWith<Width, PortableOps>(bits, from, to, before, out);
            }};
}

// Where a scan that also lists writes, for words [from, to): the bitmaps,
// how many line feeds and 0x02s come before each word (entry `from` given),
// and their positions, with room for lfRoom and stxRoom of them in all.
struct ScanOut {
    uint64_t* lf;
    uint64_t* stx;
    uint64_t* crlf;
    uint32_t* lfBefore;
    uint32_t* stxBefore;
    uint32_t* lfList;
    uint32_t* stxList;
    size_t lfRoom;
    size_t stxRoom;
};

// Room a word may need in a list: 64 positions, and 16 more that a word
// writes whether it has them or not.
constexpr size_t kWordRoom = 80;

// Scans and lists words [from, to) of `data`; stops after the word that holds
// a 0x1A (in `end`), or before a word the lists may have no room for.
// Returns the word it stopped before.
using ScanListFn = size_t (*)(char* data, size_t from, size_t to, const ScanOut& out, uint64_t& cr, uint64_t& end);

#if defined(__x86_64__) && defined(__GNUC__)
#define TVKR_AVX512 "avx512f,avx512bw,avx512vbmi2,popcnt,bmi"
// The compiler's own headers leave lanes undefined on purpose here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// With AVX-512 a word of marks is one compare, and the positions of its line
// feeds are one compress of the byte numbers 0..63.
__attribute__((target(TVKR_AVX512))) size_t ScanListAvx512(char* data, size_t from, size_t to, const ScanOut& out,
                                                           uint64_t& cr, uint64_t& end) {
    alignas(64) static const uint8_t kByteNumbers[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    const __m512i numbers = _mm512_load_si512(kByteNumbers);
    const __m512i two = _mm512_set1_epi8(2), lfs = _mm512_set1_epi8(kLf), stxs = _mm512_set1_epi8(kNotesEnd),
                  crs = _mm512_set1_epi8(kCr), ends = _mm512_set1_epi8(kEndOfData);
    uint32_t lfCount = out.lfBefore[from], stxCount = out.stxBefore[from];
    size_t w = from;
    for (end = 0; w < to && !end; ++w) {
        if (lfCount + kWordRoom > out.lfRoom || stxCount + kWordRoom > out.stxRoom) break;
        char* at = data + 64 * w;
        const __m512i x = _mm512_sub_epi8(_mm512_loadu_si512(at), two);
        _mm512_storeu_si512(at, x);
        const uint64_t lf = _mm512_cmpeq_epi8_mask(x, lfs);
        const uint64_t stx = _mm512_cmpeq_epi8_mask(x, stxs);
        const uint64_t crm = _mm512_cmpeq_epi8_mask(x, crs);
        end = _mm512_cmpeq_epi8_mask(x, ends);
        out.lf[w] = lf;
        out.stx[w] = stx;
        out.crlf[w] = lf & (crm << 1 | cr);
        cr = crm >> 63;

        const __m512i base = _mm512_set1_epi32(static_cast<int>(64 * w));
        const __m512i packed = _mm512_maskz_compress_epi8(lf, numbers);
        uint32_t* list = out.lfList + lfCount;
        _mm512_storeu_si512(list, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(packed)), base));
        const uint32_t lfHere = static_cast<uint32_t>(_mm_popcnt_u64(lf));
        if (lfHere > 16) {
            _mm512_storeu_si512(list + 16,
                                _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 1)), base));
            _mm512_storeu_si512(list + 32,
                                _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 2)), base));
            _mm512_storeu_si512(list + 48,
                                _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 3)), base));
        }
        lfCount += lfHere;
        out.lfBefore[w + 1] = lfCount;

        // 0x02s are rare: one per record.
        uint64_t m = stx;
        const uint32_t stxHere = static_cast<uint32_t>(_mm_popcnt_u64(m));
        uint32_t* stxList = out.stxList + stxCount;
        stxList[0] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        m &= m - 1;
        stxList[1] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        for (uint32_t k = 2; k < stxHere; ++k) {
            m &= m - 1;
            stxList[k] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        }
        stxCount += stxHere;
        out.stxBefore[w + 1] = stxCount;
    }
    return w;
}
#pragma GCC diagnostic pop
#endif

ScanListFn ChooseScanList() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi"))
        return ScanListAvx512;
#endif
    return nullptr;
}

// Positions in a buffer that grows as they come.
class PositionList {
public:
    PositionList() = default;
    PositionList(const PositionList&) = delete;
    PositionList& operator=(const PositionList&) = delete;
    ~PositionList() { std::free(m_at); }

    // Room for `count` positions in all.
    void Reserve(size_t count) {
        if (count <= m_room) return;
        const size_t room = std::max(count, m_room + m_room / 2);
        void* grown = std::realloc(m_at, room * sizeof(uint32_t));
        if (!grown) throw std::bad_alloc();
        m_at = static_cast<uint32_t*>(grown);
        m_room = room;
    }
    uint32_t* Data() { return m_at; }
    const uint32_t* Data() const { return m_at; }
    size_t Room() const { return m_room; }

private:
    uint32_t* m_at = nullptr;
    size_t m_room = 0;
};

// The data unscrambled, with where its line feeds and 0x02 bytes are (one
// bit per byte each, found in the pass that unscrambles), and the same as
// lists of positions. The data may arrive in pieces: Scan() takes what has,
// and everything here is about the part scanned so far.
class Structure {
public:
    // `capacity` bytes at `data` are the most there will be.
    Structure(char* data, size_t capacity) : m_data(data), m_capacity(capacity) {
        const size_t words = capacity / 64 + 1;
        m_lf.reset(new uint64_t[words]);
        m_stx.reset(new uint64_t[words]);
        m_crlf.reset(new uint64_t[words]);
        m_lfBefore.reset(new uint32_t[words + 1]);
        m_stxBefore.reset(new uint32_t[words + 1]);
        m_lfBefore[0] = m_stxBefore[0] = 0;
        m_listed = capacity < UINT32_MAX - 128;
    }

    // Scans what is new of the first `arrived` bytes; `all` when no more
    // will come.
    void Scan(size_t arrived, bool all);
    // All the data is scanned: nothing after Size() will ever be read.
    bool Complete() const { return m_complete; }
    size_t Capacity() const { return m_capacity; }

    // The positions are also listed, with how many come before each word; not
    // for data of 4 GB or more.
    bool Listed() const { return m_listed; }

    size_t Size() const { return m_size; }
    size_t Words() const { return m_words; }
    const uint64_t* Lf() const { return m_lf.get(); }
    // The line feeds, for records that stay where they were read.
    std::shared_ptr<const uint64_t[]> SharedLf() const { return m_lf; }
    const uint64_t* NotesEnds() const { return m_stx.get(); }
    // The line feed at `lf` follows a CR.
    bool AfterCr(size_t lf) const { return (m_crlf[lf / 64] >> (lf % 64)) & 1; }
    const uint64_t* CrLfs() const { return m_crlf.get(); }

    // The `n`-th line feed (counted from 0) and how many there are.
    const uint32_t* LfList() const { return m_lfList.Data(); }
    uint32_t LfCount() const { return m_lfBefore[m_words]; }
    // The line feeds before byte `at` (under Size()).
    uint32_t LfsBefore(size_t at) const { return Before(m_lfBefore.get(), m_lf.get(), at); }
    const uint32_t* NotesEndList() const { return m_stxList.Data(); }
    uint32_t NotesEndCount() const { return m_stxBefore[m_words]; }
    uint32_t NotesEndsBefore(size_t at) const { return Before(m_stxBefore.get(), m_stx.get(), at); }

private:
    void ScanTail(size_t arrived);
    void List(size_t from, size_t to);
    void End(size_t size);
    static uint32_t Before(const uint32_t* before, const uint64_t* bits, size_t at) {
        return before[at / 64] + static_cast<uint32_t>(BitCount(bits[at / 64] & ((uint64_t{1} << (at % 64)) - 1)));
    }

    char* m_data;
    size_t m_capacity;
    std::shared_ptr<uint64_t[]> m_lf;
    std::unique_ptr<uint64_t[]> m_stx;
    std::unique_ptr<uint64_t[]> m_crlf;
    size_t m_size = 0;   // bytes scanned, up to the end of the data
    size_t m_words = 0;  // words of bits made, (m_size + 63) / 64
    uint64_t m_cr = 0;   // the last byte scanned is a CR
    bool m_complete = false;
    bool m_listed = false;
    std::unique_ptr<uint32_t[]> m_lfBefore, m_stxBefore;  // m_words + 1 valid
    PositionList m_lfList, m_stxList;
};

// What is unscrambled and marked at a time, and listed right after, while
// its bits are still in the cache: 64 KB of data.
constexpr size_t kScanWords = 1024;

void Structure::Scan(size_t arrived, bool all) {
    static const ScanFn scan = ChooseScan();
    static const ScanListFn scanList = ChooseScanList();
    arrived = std::min(arrived, m_capacity);
    while (!m_complete && m_words < arrived / 64) {
        const size_t from = m_words;
        const size_t to = std::min(from + kScanWords, arrived / 64);
        uint64_t end = 0;
        if (scanList && m_listed) {
            // Room for lines of 8 bytes on average; a word that may not fit
            // waits for more.
            m_lfList.Reserve(LfCount() + 8 * (to - from) + kWordRoom);
            m_stxList.Reserve(NotesEndCount() + (to - from) + kWordRoom);
            m_words = scanList(m_data, from, to,
                               ScanOut{m_lf.get(), m_stx.get(), m_crlf.get(), m_lfBefore.get(), m_stxBefore.get(),
                                       m_lfList.Data(), m_stxList.Data(), m_lfList.Room(), m_stxList.Room()},
                               m_cr, end);
        } else {
            const size_t done = scan(m_data + 64 * from, to - from,
                                     Marks{m_lf.get() + from, m_stx.get() + from, m_crlf.get() + from}, m_cr, end);
            List(from, from + done);
            m_words = from + done;
        }
        m_size = 64 * m_words;
        // A byte 0x1A ends the readable data.
        if (end) End(64 * (m_words - 1) + static_cast<size_t>(__builtin_ctzll(end)));
    }
    if (all && !m_complete) ScanTail(arrived);
}

// The last bytes, fewer than 64.
void Structure::ScanTail(size_t arrived) {
    const size_t w = m_words;
    m_lf[w] = m_stx[w] = m_crlf[w] = 0;
    uint64_t end = 0;
    size_t k = 0;
    for (; 64 * w + k < arrived && !end; ++k) {
        char& c = m_data[64 * w + k];
        c = static_cast<char>(static_cast<unsigned char>(c) - 2);
        m_lf[w] |= static_cast<uint64_t>(c == kLf) << k;
        m_stx[w] |= static_cast<uint64_t>(c == kNotesEnd) << k;
        m_crlf[w] |= static_cast<uint64_t>(c == kLf && m_cr) << k;
        m_cr = c == kCr;
        end |= static_cast<uint64_t>(c == kEndOfData) << k;
    }
    List(w, w + 1);
    m_words = w + 1;
    End(end ? 64 * w + static_cast<size_t>(__builtin_ctzll(end)) : arrived);
}

// The data ends at `size`: no bit at or after it counts.
void Structure::End(size_t size) {
    m_complete = true;
    m_size = size;
    m_words = (size + 63) / 64;
    if (size % 64) {
        const size_t w = m_words - 1;
        const uint64_t keep = (uint64_t{1} << (size % 64)) - 1;
        m_lf[w] &= keep;
        m_stx[w] &= keep;
        m_crlf[w] &= keep;
        // The lists keep their order, so what is past the end drops off the
        // counts.
        m_lfBefore[w + 1] = m_lfBefore[w] + static_cast<uint32_t>(BitCount(m_lf[w]));
        m_stxBefore[w + 1] = m_stxBefore[w] + static_cast<uint32_t>(BitCount(m_stx[w]));
    }
}

void Structure::List(size_t from, size_t to) {
    if (!m_listed) return;
    static const BitLister lfs = ChooseLister<kListedLfsPerWord>(), notesEnds = ChooseLister<kListedNotesEndsPerWord>();
    auto list = [&](const BitLister& lister, const uint64_t* bits, PositionList& out, uint32_t* before, size_t width) {
        lister.count(bits, from, to, before);
        out.Reserve(before[to] + width);
        lister.list(bits, from, to, before, out.Data());
    };
    list(lfs, m_lf.get(), m_lfList, m_lfBefore.get(), kListedLfsPerWord);
    list(notesEnds, m_stx.get(), m_stxList, m_stxBefore.get(), kListedNotesEndsPerWord);
}

// The first set bit at or after `from` of a bitmap; the size when there is
// none.
inline size_t NextBit(const uint64_t* bits, size_t words, size_t size, size_t from) {
    size_t w = from / 64;
    if (w >= words) return size;
    uint64_t here = bits[w] & (~uint64_t{0} << (from % 64));
    while (!here) {
        if (++w >= words) return size;
        here = bits[w];
    }
    return 64 * w + static_cast<size_t>(__builtin_ctzll(here));
}

// The set bits of a bitmap from some position on, in order, a word at a time.
class BitWalk {
public:
    BitWalk(const uint64_t* bits, size_t words, size_t from) : m_bits(bits), m_words(words), m_word(from / 64) {
        m_here = m_word < words ? bits[m_word] & (~uint64_t{0} << (from % 64)) : 0;
    }

    // The next set bit; false when there is none.
    bool Next(size_t& at) {
        while (!m_here) {
            if (++m_word >= m_words) return false;
            m_here = m_bits[m_word];
        }
        at = 64 * m_word + static_cast<size_t>(__builtin_ctzll(m_here));
        m_here &= m_here - 1;
        return true;
    }

    // The `n`-th next set bit (counted from 1); false when there are fewer.
    // Counts the bits of whole words, so that lines are skipped without
    // looking at each of them.
    bool Skip(size_t n, size_t& at) {
        for (;;) {
            const size_t count = BitCount(m_here);
            if (n <= count) {
                for (; n > 1; --n) m_here &= m_here - 1;
                return Next(at);
            }
            n -= count;
            if (++m_word >= m_words) return false;
            m_here = m_bits[m_word];
        }
    }

private:
    const uint64_t* m_bits;
    size_t m_words;
    size_t m_word;
    uint64_t m_here;  // the bits of m_word not yet passed
};

// The lines the list and search read (first, middle, last and nick name),
// whose line feeds the store keeps.
constexpr size_t kNameLines = RecordStore::kNameLines;

// Walks the unscrambled data the way the text-mode stream of the original
// reader did: CR LF counts as LF, a CR anywhere else is data.
class Reader {
public:
    // Reads what `structure` has scanned at each step.
    Reader(char* data, const Structure& structure) : m_data(data), m_in(structure) {}

    bool AtEnd() const { return m_p >= End(); }
    size_t Position() const { return m_p; }
    void MoveTo(size_t p) { m_p = p; }

    // A decimal integer after white space, as `stream >> int` reads it. False,
    // with nothing but white space consumed, when there is no number; false
    // after the digits when it does not fit 32 bits.
    bool ReadInt(int32_t& value) {
        SkipSpace();
        size_t q = m_p;
        bool negative = false;
        if (q < End() && (m_data[q] == Shifted('+') || m_data[q] == Shifted('-'))) negative = m_data[q++] == Shifted('-');
        const size_t digits = q;
        int64_t acc = 0;
        bool tooBig = false;
        for (; q < End() && DigitValue(m_data[q]) >= 0 && DigitValue(m_data[q]) <= 9; ++q) {
            if (!tooBig) {
                acc = acc * 10 + DigitValue(m_data[q]);
                tooBig = acc > int64_t{1} << 31;
            }
        }
        if (q == digits) return false;
        m_p = q;
        if (negative) acc = -acc;
        if (tooBig || acc > INT32_MAX || acc < INT32_MIN) return false;
        value = static_cast<int32_t>(acc);
        return true;
    }

    void SkipLine() {
        const size_t lf = NextLf(m_p);
        m_p = lf < End() ? lf + 1 : End();
    }

    // The line that starts at `p` (not at the end), [begin, end) without its
    // line break; returns where the next one starts.
    size_t LineAt(size_t p, size_t& begin, size_t& end) const {
        const size_t lf = NextLf(p);
        begin = p;
        end = lf;
        if (lf < End() && end > p && m_in.AfterCr(lf)) --end;
        return lf < End() ? lf + 1 : End();
    }

    // The next line, as LineAt gives it. False at the end of the data.
    bool ReadLine(size_t& begin, size_t& end) {
        if (AtEnd()) return false;
        m_p = LineAt(m_p, begin, end);
        return true;
    }

    // Moves past up to `count` lines (at least kNameLines), as ReadLine
    // would one by one; returns the lines passed. When all of them end in a
    // line feed, `feeds` has those of the first kNameLines.
    size_t SkipLines(size_t count, size_t (&feeds)[kNameLines]) {
        if (AtEnd()) return 0;
        BitWalk lfs(m_in.Lf(), m_in.Words(), m_p);
        bool all = true;
        for (size_t k = 0; k < kNameLines && all; ++k) all = lfs.Next(feeds[k]);
        size_t last = 0;
        if (all && lfs.Skip(count - kNameLines, last)) {
            m_p = last + 1;
            return count;
        }
        size_t k = 0, begin, end;
        while (k < count && ReadLine(begin, end)) ++k;
        return k;
    }

    bool AfterCr(size_t lf) const { return m_in.AfterCr(lf); }

    // Everything up to the next 0x02 (consumed), with CR LF turned back into
    // LF where it stands. Without a 0x02 it is the rest of the data.
    bool ReadNotes(size_t& begin, size_t& end) {
        if (AtEnd()) return false;
        const size_t stop = Next(m_in.NotesEnds(), m_p);
        begin = m_p;
        end = stop;
        // The first CR LF inside; one at `begin` would be the line's before.
        size_t lf = Next(m_in.CrLfs(), m_p + 1);
        if (lf < stop) {
            // Drops the CR of each CR LF, moving what follows it down.
            size_t write = m_p, read = m_p;
            for (; lf < stop; lf = Next(m_in.CrLfs(), lf + 1)) {
                std::memmove(m_data + write, m_data + read, lf - 1 - read);
                write += lf - 1 - read;
                read = lf;
            }
            std::memmove(m_data + write, m_data + read, stop - read);
            end = write + (stop - read);
        }
        m_p = stop < End() ? stop + 1 : End();
        return true;
    }

    // The next byte that is not white space, or nothing at the end.
    bool ReadMarker(char& marker) {
        SkipSpace();
        if (AtEnd()) return false;
        marker = m_data[m_p++];
        return true;
    }

private:
    size_t End() const { return m_in.Size(); }
    size_t Next(const uint64_t* bits, size_t from) const { return NextBit(bits, m_in.Words(), End(), from); }
    size_t NextLf(size_t from) const { return Next(m_in.Lf(), from); }

    void SkipSpace() {
        while (m_p < End() && IsSpace(m_data[m_p])) ++m_p;
    }

    char* m_data;
    const Structure& m_in;
    size_t m_p = 0;
};

// A record that is not the last takes at least its number, LF, one LF per
// line field and the 0x02; this bounds what a count can make us reserve.
constexpr size_t kMinRecordBytes = 2 + kLineFields + 1;

// Reads records for as long as each is laid out the way files are written:
// CR LF, a number of 1 to 9 digits and its line, `lines` lines each ended by
// a line feed, and notes ended by a 0x02. Such a record is found in the lists
// of line feeds and 0x02s in a few steps that do not depend on the data. The
// first record that is not (or that the lists cannot settle) is left where
// it starts for the careful reading of ParseWith, which takes the same
// record the same way. Returns how many were read, at most `limit`.
std::atomic<bool> g_carefulOnly{false};

constexpr uint32_t kReadAhead = 8;

template <class Sink>
int32_t ReadPlainRecords(const char* data, Reader& in, const Structure& st, size_t lines, int32_t limit, Sink& sink) {
    const uint32_t* lfs = st.LfList();
    const uint32_t lfCount = st.LfCount();
    const uint32_t* notesEnds = st.NotesEndList();
    const uint32_t notesEndCount = st.NotesEndCount();
    const size_t size = st.Size();
    size_t p = in.Position();
    if (p + 2 >= size) return 0;
    // Each record takes the next 0x02, so that where a record starts does
    // not wait for the record before it to be read.
    uint32_t e = st.NotesEndsBefore(p);
    int32_t done = 0;
    for (; done < limit && e < notesEndCount; ++done, ++e) {
        if (done) p = notesEnds[e - 1] + 1;
        // The records a few ahead, whose first bytes are read next.
        if (e + kReadAhead < notesEndCount) __builtin_prefetch(data + notesEnds[e + kReadAhead]);
        if (p + 2 >= size || data[p] != kCr || data[p + 1] != kLf || !IsDigit(data[p + 2])) break;
        const uint32_t r = st.LfsBefore(p + 1);  // the line feed at p + 1
        if (r + 1 + lines >= lfCount) break;
        const size_t numberEnd = lfs[r + 1];
        if (numberEnd - (p + 2) > 9) break;  // more digits might not fit
        const size_t notesAt = lfs[r + 1 + lines] + 1;
        size_t notes[2] = {notesAt, notesEnds[e]};
        if (notes[1] < notesAt) break;  // a 0x02 in a line
        if (r + 2 + lines < lfCount && lfs[r + 2 + lines] < notes[1]) {
            // Line breaks in the notes, whose CRs are dropped.
            in.MoveTo(notesAt);
            in.ReadNotes(notes[0], notes[1]);
        }
        int32_t number = 0;
        if (Sink::kNeedsNumber) {
            for (size_t q = p + 2; q < numberEnd && IsDigit(data[q]); ++q) number = number * 10 + DigitValue(data[q]);
        }
        size_t feeds[kNameLines];
        for (size_t k = 0; k < kNameLines; ++k) feeds[k] = lfs[r + 2 + k];
        sink.Record(in, number, numberEnd + 1, lines, feeds, notes);
    }
    if (done) in.MoveTo(notesEnds[e - 1] + 1);
    return done;
}

// Scans the data a piece at a time, as it arrives (with `wait`) or as it is
// read: each piece's records are read while its bytes are still in the
// cache.
class Scanner {
public:
    Scanner(Structure& structure, const WaitForBytes* wait) : m_structure(structure), m_wait(wait) {}

    // Scans the next piece; false once everything is scanned.
    bool More() {
        if (m_structure.Complete()) return false;
        // At least a whole word more, so that every call gets on.
        const size_t want = std::min(m_structure.Size() + 64, m_structure.Capacity());
        const Arrived arrived = m_wait ? (*m_wait)(want) : Arrived{m_structure.Capacity(), true};
        const size_t piece = g_carefulOnly.load(std::memory_order_relaxed) ? m_structure.Capacity() : kPiece;
        const size_t upTo = std::min(arrived.bytes, m_structure.Size() + piece);
        m_structure.Scan(upTo, arrived.all && upTo == arrived.bytes);
        return true;
    }

private:
    static constexpr size_t kPiece = 256 * 1024;
    Structure& m_structure;
    const WaitForBytes* m_wait;
};

// Reads `data` in place and hands each record to `sink`:
// Record(in, number, at, lines, feeds, notes) with the number the file gives
// it, where its first line starts, how many of its lines there are (at least
// one) and, for a record that is complete, the line feeds that end its first
// kNameLines lines and its notes [begin, end) (else null).
template <class Sink>
LockState ParseWith(char* data, Structure& structure, const WaitForBytes* wait, bool master, Sink& sink) {
    Scanner scanner(structure, wait);
    scanner.More();
    Reader in(data, structure);

    // An unreadable count reads as 0; a count of 0 or less reads no records.
    // It is read again while it runs into what has not arrived.
    int32_t count = 0;
    bool counted = false;
    do {
        in.MoveTo(0);
        counted = in.ReadInt(count);
    } while (in.Position() >= structure.Size() && scanner.More());
    if (!counted) count = 0;
    if (count > 0) sink.Reserve(std::min<size_t>(static_cast<size_t>(count), structure.Capacity() / kMinRecordBytes + 1));

    // The count is a claim, not a promise: records are read while the data
    // lasts. A record whose number cannot be read ends the list (nothing
    // after it is trusted to be aligned). A record whose number is read but
    // whose first name line is missing is not a record either: that is what a
    // count larger than the file looks like when the trailer "0" is taken for
    // a number. A record cut short after its first name is kept with the
    // fields that are there (the rest empty), since it holds the user's data,
    // and it is the last one.
    const size_t lines = master ? kIdField + 1 : kLineFields;
    const bool lists = structure.Listed() && !g_carefulOnly.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (lists && (i += ReadPlainRecords(data, in, structure, lines, count - i, sink)) == count) break;
        // A record the lists did not settle: more of the data may settle it,
        // and the careful reading below needs all of it.
        if (scanner.More()) {
            --i;
            continue;
        }
        int32_t number = 0;
        if (!in.ReadInt(number)) break;
        in.SkipLine();
        const size_t at = in.Position();
        size_t feeds[kNameLines];
        const size_t got = in.SkipLines(lines, feeds);
        if (got == 0) break;
        size_t notes[2] = {0, 0};
        const bool complete = got == lines && in.ReadNotes(notes[0], notes[1]);
        sink.Record(in, number, at, got, feeds, complete ? notes : nullptr);
        if (!complete) break;
    }
    while (scanner.More()) {
    }

    // The trailer is read where the records ended, so a lock survives a
    // count that is off.
    LockState lock;
    char marker = 0;
    if (in.ReadMarker(marker) && marker == kLockMark) {
        lock.locked = true;
        in.SkipLine();
        size_t begin = 0, end = 0;
        if (in.ReadLine(begin, end)) lock.password.assign(data + begin, end - begin);  // no line: empty
    } else if (master) {
        lock.locked = true;
        lock.password = kMasterPassword;
    } else {
        lock.locked = false;
        lock.password = kOpenPassword;
    }
    return lock;
}

// Fills `record` from a record's lines and notes as ParseWith hands them on.
void FillRecord(const char* data, const Reader& in, size_t at, size_t lines, const size_t* notes,
                CharacterRecord& record) {
    // The target is a new, empty string; append() is about twice as fast as
    // assign() for the short strings most fields are.
    auto put = [&](size_t f, size_t begin, size_t end) {
        if (begin != end) (record.*kMembers[f]).append(data + begin, end - begin);
    };
    size_t p = at, begin = 0, end = 0;
    for (size_t f = 0; f < lines; ++f) {
        p = in.LineAt(p, begin, end);
        put(f, begin, end);
    }
    if (notes) put(kNotesField, notes[0], notes[1]);
}

class RecordSink {
public:
    static constexpr bool kNeedsNumber = true;
    RecordSink(const char* data, std::vector<CharacterRecord>& records, bool numberByPosition)
        : m_data(data), m_records(records), m_byPosition(numberByPosition) {}
    void Reserve(size_t count) { m_records.reserve(m_records.size() + count); }
    void Record(const Reader& in, int32_t number, size_t at, size_t lines, const size_t*, const size_t* notes) {
        CharacterRecord& record = m_records.emplace_back();
        record.SetNumber(m_byPosition ? static_cast<int32_t>(m_records.size()) : number);
        FillRecord(m_data, in, at, lines, notes, record);
    }

private:
    const char* m_data;
    std::vector<CharacterRecord>& m_records;
    bool m_byPosition;
};

// Records that stay where the reader found them; numbered by their place.
class StoreSink {
public:
    static constexpr bool kNeedsNumber = false;
    StoreSink(RecordStore& store, uint32_t block, const char* data, bool master)
        : m_store(store), m_block(block), m_data(data), m_master(master) {}
    void Reserve(size_t count) { m_store.Reserve(m_store.size() + count); }
    void Record(const Reader& in, int32_t, size_t at, size_t lines, const size_t* feeds, const size_t* notes) {
        const int32_t number = static_cast<int32_t>(m_store.size() + 1);
        if (!notes) {
            // The last record, cut short: a copy of what there is of it.
            CharacterRecord record;
            record.SetNumber(number);
            FillRecord(m_data, in, at, lines, notes, record);
            m_store.Append(record);
            return;
        }
        RecordStore::Loaded loaded;
        loaded.at = static_cast<uint32_t>(at);
        for (size_t k = 0; k < kNameLines; ++k) {
            loaded.feeds[k] = static_cast<uint32_t>(feeds[k]);
            loaded.crs |= static_cast<uint8_t>(in.AfterCr(feeds[k]) << k);
        }
        loaded.notes = static_cast<uint32_t>(notes[0]);
        loaded.notesEnd = static_cast<uint32_t>(notes[1]);
        loaded.lines = lines;
        loaded.hasId = m_master && !LastLineEmpty(notes[0]);
        m_store.AppendLoaded(m_block, loaded, number);
    }

private:
    // The line that ends right before `next` (after a line feed) is empty:
    // the byte before its end, CR dropped, is the line feed before it.
    bool LastLineEmpty(size_t next) const {
        size_t end = next - 1;
        if (m_data[end - 1] == kCr) --end;
        return m_data[end - 1] == kLf;
    }

    RecordStore& m_store;
    uint32_t m_block;
    const char* m_data;
    bool m_master;
};

}  // namespace

namespace detail {
void ReadEveryRecordCarefully(bool careful) { g_carefulOnly = careful; }
}  // namespace detail

LockState ParseAppend(std::string& bytes, bool master, std::vector<CharacterRecord>& records,
                      bool numberByPosition) {
    Structure structure(bytes.data(), bytes.size());
    RecordSink sink(bytes.data(), records, numberByPosition);
    return ParseWith(bytes.data(), structure, nullptr, master, sink);
}

LockState ParseInto(const std::shared_ptr<char[]>& bytes, size_t size, bool master, RecordStore& store,
                    const WaitForBytes& wait) {
    Structure structure(bytes.get(), size);
    StoreSink sink(store, store.AddShared(bytes, structure.SharedLf()), bytes.get(), master);
    return ParseWith(bytes.get(), structure, wait ? &wait : nullptr, master, sink);
}

Contents Parse(std::string_view bytes, bool master) {
    std::string copy(bytes);
    Contents result;
    LockState lock = ParseAppend(copy, master, result.records);
    result.locked = lock.locked;
    result.password = std::move(lock.password);
    return result;
}

bool StartsWithCount(std::string_view bytes) {
    // The data ends at the first 0x1A, as the reader sees it; only one in the
    // first line matters here.
    const size_t firstLf = bytes.find('\n');
    const size_t sub = bytes.substr(0, firstLf).find('\x1a');
    if (sub != std::string_view::npos) bytes = bytes.substr(0, sub);
    const size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (line.empty()) return bytes.empty();
    int64_t count = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
        if (count > INT32_MAX) return false;
    }
    return true;
}

}  // namespace rosterfile
