// The scan of a roster file's bytes (see RosterScan.h): one pass that
// unscrambles 64 bytes at a time and marks line feeds and 0x02s, with
// the widest instructions the processor has, and lists their positions.
#include "RosterScan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace rosterfile::detail {

namespace {

// How the reader works (see SetReaderMode); read once per file.
std::atomic<ReaderMode> g_mode{ReaderMode::kFastest};

// What one pass finds in the data, one bit per byte: the line feeds and the
// 0x02 bytes. (Whether a line feed follows a CR is read from the byte before
// it when it matters.)
struct Marks {
    uint64_t* lf;
    uint64_t* stx;
};

// Unscrambles 64 bytes in place; bit k of each mask stands for byte k.
inline void Unscramble64(char* p, uint64_t& lf, uint64_t& stx, uint64_t& end) {
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2), lfs = _mm_set1_epi8(kLf), stxs = _mm_set1_epi8(kNotesEnd),
                  ends = _mm_set1_epi8(kEndOfData);
    lf = stx = end = 0;
    auto mask = [](__m128i x, __m128i c, int k) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, c)))) << (16 * k);
    };
    for (int k = 0; k < 4; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 16 * k);
        const __m128i x = _mm_sub_epi8(_mm_loadu_si128(at), two);
        _mm_storeu_si128(at, x);
        lf |= mask(x, lfs, k);
        stx |= mask(x, stxs, k);
        end |= mask(x, ends, k);
    }
#else
    lf = stx = end = 0;
    for (int k = 0; k < 64; ++k) {
        p[k] = static_cast<char>(static_cast<unsigned char>(p[k]) - 2);
        lf |= static_cast<uint64_t>(p[k] == kLf) << k;
        stx |= static_cast<uint64_t>(p[k] == kNotesEnd) << k;
        end |= static_cast<uint64_t>(p[k] == kEndOfData) << k;
    }
#endif
}

// Unscrambles whole blocks of 64 bytes from `words` blocks at `data`, filling
// the marks; stops after the block holding a 0x1A. Returns the blocks done.
using ScanFn = size_t (*)(char* data, size_t words, const Marks& marks, uint64_t& end);

size_t ScanBlocks(char* data, size_t words, const Marks& marks, uint64_t& end) {
    size_t w = 0;
    for (end = 0; w < words && !end; ++w) Unscramble64(data + 64 * w, marks.lf[w], marks.stx[w], end);
    return w;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32 bytes at a time, where the processor has AVX2.
__attribute__((target("avx2"))) size_t ScanBlocksAvx2(char* data, size_t words, const Marks& marks, uint64_t& end) {
    const __m256i two = _mm256_set1_epi8(2), lfs = _mm256_set1_epi8(kLf), stxs = _mm256_set1_epi8(kNotesEnd),
                  ends = _mm256_set1_epi8(kEndOfData);
    size_t w = 0;
    for (end = 0; w < words && !end; ++w) {
        __m256i* at = reinterpret_cast<__m256i*>(data + 64 * w);
        const __m256i a = _mm256_sub_epi8(_mm256_loadu_si256(at), two);
        const __m256i b = _mm256_sub_epi8(_mm256_loadu_si256(at + 1), two);
        _mm256_storeu_si256(at, a);
        _mm256_storeu_si256(at + 1, b);
        const __m256i* compared[3] = {&lfs, &stxs, &ends};
        uint64_t masks[3];
        for (int m = 0; m < 3; ++m) {
            const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, *compared[m])));
            const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, *compared[m])));
            masks[m] = low | static_cast<uint64_t>(high) << 32;
        }
        marks.lf[w] = masks[0];
        marks.stx[w] = masks[1];
        end = masks[2];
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

// How many set bits of words [from, to) of `bits` come before each word, in
// `before`, whose entry `from` is given: entries from + 1 to `to` are set.
#define TVKR_ALWAYS_INLINE __attribute__((always_inline)) inline

template <class Ops>
TVKR_ALWAYS_INLINE void CountBitsWith(const uint64_t* bits, size_t from, size_t to, uint32_t* before) {
    uint32_t n = before[from];
    for (size_t w = from; w < to; ++w) before[w + 1] = n += Ops::Count(bits[w]);
}

// Lists the positions of those bits in `out`, which holds them from the
// `first`-th on and has room for all of them plus Width: each word writes
// Width positions whether it has that many or not (the next word writes over
// the extra ones), so that the common words take no branch.
template <int Width, class Ops>
TVKR_ALWAYS_INLINE void ListBitsWith(const uint64_t* bits, size_t from, size_t to, const uint32_t* before,
                                     uint32_t first, uint32_t* out) {
    for (size_t w = from; w < to; ++w) {
        uint64_t m = bits[w];
        const uint32_t base = static_cast<uint32_t>(64 * w);
        const uint32_t count = before[w + 1] - before[w];
        uint32_t* at = out + (before[w] - first);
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
    void (*list)(const uint64_t* bits, size_t from, size_t to, const uint32_t* before, uint32_t first, uint32_t* out);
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
                                                       const uint32_t* before, uint32_t first, uint32_t* out) {
    ListBitsWith<Width, BmiOps>(bits, from, to, before, first, out);
}
#endif

// What a word of short records usually holds at most.
constexpr int kListedLfsPerWord = 8;
constexpr int kListedNotesEndsPerWord = 2;

template <int Width>
BitLister PortableLister() {
    return {[](const uint64_t* bits, size_t from, size_t to, uint32_t* before) {
                CountBitsWith<PortableOps>(bits, from, to, before);
            },
            [](const uint64_t* bits, size_t from, size_t to, const uint32_t* before, uint32_t first, uint32_t* out) {
                ListBitsWith<Width, PortableOps>(bits, from, to, before, first, out);
            }};
}

template <int Width>
BitLister ChooseLister() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) return {CountBitsBmi, ListBitsBmi<Width>};
#endif
    return PortableLister<Width>();
}

// Where a scan that also lists writes, for words [from, to): the bitmaps,
// how many line feeds and 0x02s come before each word (entry `from` given),
// and their positions from the lfFirst-th and stxFirst-th on, with room for
// lfRoom and stxRoom of them.
struct ScanOut {
    uint64_t* lf;
    uint64_t* stx;
    uint32_t* lfBefore;
    uint32_t* stxBefore;
    uint32_t* lfList;
    uint32_t* stxList;
    size_t lfRoom;
    size_t stxRoom;
    uint32_t lfFirst;
    uint32_t stxFirst;
};

// Room a word may need in a list: 64 positions, and 16 more that a word
// writes whether it has them or not.
constexpr size_t kWordRoom = 80;

// Scans and lists words [from, to) of `data`; stops after the word that holds
// a 0x1A (in `end`), or before a word the lists may have no room for.
// Returns the word it stopped before.
using ScanListFn = size_t (*)(char* data, size_t from, size_t to, const ScanOut& out, uint64_t& end);

#if defined(__x86_64__) && defined(__GNUC__)
#define TVKR_AVX512 "avx512f,avx512bw,avx512vbmi2,popcnt,bmi"
// GCC's own headers leave lanes undefined on purpose here (clang has no such
// warning).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// With AVX-512 a word of marks is one compare, and the positions of its line
// feeds are one compress of the byte numbers 0..63.
__attribute__((target(TVKR_AVX512))) size_t ScanListAvx512(char* data, size_t from, size_t to, const ScanOut& out,
                                                           uint64_t& end) {
    alignas(64) static const uint8_t kByteNumbers[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    const __m512i numbers = _mm512_load_si512(kByteNumbers);
    const __m512i two = _mm512_set1_epi8(2), lfs = _mm512_set1_epi8(kLf), stxs = _mm512_set1_epi8(kNotesEnd),
                  ends = _mm512_set1_epi8(kEndOfData), wordBytes = _mm512_set1_epi32(64);
    // Kept in registers: the stores below could otherwise be taken to change
    // them, and they would be read again for every word.
    uint64_t* const lfBits = out.lf;
    uint64_t* const stxBits = out.stx;
    uint32_t* const lfBefore = out.lfBefore;
    uint32_t* const stxBefore = out.stxBefore;
    const size_t lfRoom = out.lfRoom, stxRoom = out.stxRoom;
    uint32_t lfCount = lfBefore[from], stxCount = stxBefore[from];
    // The lists hold positions from the firsts on.
    uint32_t* const lfList = out.lfList;
    uint32_t* const stxList = out.stxList;
    const uint32_t lfFirst = out.lfFirst, stxFirst = out.stxFirst;
    __m512i base = _mm512_set1_epi32(static_cast<int>(64 * from));  // the word's first byte, in every lane
    uint64_t found = 0;
    size_t w = from;
    for (; w < to && !found; ++w, base = _mm512_add_epi32(base, wordBytes)) {
        if (lfCount - lfFirst + kWordRoom > lfRoom || stxCount - stxFirst + kWordRoom > stxRoom) break;
        char* at = data + 64 * w;
        const __m512i x = _mm512_sub_epi8(_mm512_loadu_si512(at), two);
        _mm512_storeu_si512(at, x);
        const uint64_t lf = _mm512_cmpeq_epi8_mask(x, lfs);
        const uint64_t stx = _mm512_cmpeq_epi8_mask(x, stxs);
        found = _mm512_cmpeq_epi8_mask(x, ends);
        lfBits[w] = lf;
        stxBits[w] = stx;

        const __m512i packed = _mm512_maskz_compress_epi8(lf, numbers);
        uint32_t* list = lfList + (lfCount - lfFirst);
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
        lfBefore[w + 1] = lfCount;

        // 0x02s are rare: one per record.
        uint64_t m = stx;
        const uint32_t stxHere = static_cast<uint32_t>(_mm_popcnt_u64(m));
        uint32_t* stxAt = stxList + (stxCount - stxFirst);
        stxAt[0] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        m &= m - 1;
        stxAt[1] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        for (uint32_t k = 2; k < stxHere; ++k) {
            m &= m - 1;
            stxAt[k] = static_cast<uint32_t>(64 * w + _tzcnt_u64(m));
        }
        stxCount += stxHere;
        stxBefore[w + 1] = stxCount;
    }
    end = found;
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

}  // namespace

// The code that scans and lists: the fastest this processor has, or code
// any processor runs.
struct ScanCode {
    ScanFn scan;
    ScanListFn scanList;  // both at once, or null
    BitLister lfs;
    BitLister notesEnds;
};

const ScanCode& FastestScanCode() {
    static const ScanCode code{ChooseScan(), ChooseScanList(), ChooseLister<kListedLfsPerWord>(),
                               ChooseLister<kListedNotesEndsPerWord>()};
    return code;
}

const ScanCode& PlainScanCode() {
    static const ScanCode code{ScanBlocks, nullptr, PortableLister<kListedLfsPerWord>(),
                               PortableLister<kListedNotesEndsPerWord>()};
    return code;
}

void SetReaderMode(ReaderMode mode) { g_mode = mode; }
ReaderMode CurrentReaderMode() { return g_mode; }

void PositionList::Reserve(size_t count) {
    if (count <= m_room) return;
    // realloc: a large buffer grows where it is, or is moved by its pages,
    // without copying.
    const size_t room = std::max(count, m_room + m_room / 2);
    void* grown = std::realloc(m_at.get(), room * sizeof(uint32_t));
    if (!grown) throw std::bad_alloc();
    m_at.release();
    m_at.reset(static_cast<uint32_t*>(grown));
    m_room = room;
}

Structure::Structure(char* data, size_t capacity)
    : m_data(data),
      m_capacity(capacity),
      m_mode(CurrentReaderMode()),
      m_code(m_mode == ReaderMode::kFastest ? FastestScanCode() : PlainScanCode()),
      m_listed(capacity < UINT32_MAX - 128) {
    const size_t words = capacity / 64 + 1;
    m_lf.reset(new uint64_t[words]);
    m_stx.reset(new uint64_t[words]);
    m_lfBefore.reset(new uint32_t[words + 1]);
    m_stxBefore.reset(new uint32_t[words + 1]);
    m_lfBefore[0] = m_stxBefore[0] = 0;
}

Structure::~Structure() = default;

// What is unscrambled and marked at a time, and listed right after, while
// its bits are still in the cache: 64 KB of data.
constexpr size_t kScanWords = 1024;

void Structure::Scan(size_t arrived, bool all) {
    arrived = std::min(arrived, m_capacity);
    while (!m_complete && m_words < arrived / 64) {
        const size_t from = m_words;
        const size_t to = std::min(from + kScanWords, arrived / 64);
        uint64_t end = 0;
        if (m_code.scanList && m_listed) {
            // Room for lines of 8 bytes on average; a word that may not fit
            // waits for more.
            const uint32_t lfs = m_lfBefore[from] - m_lfBase, stxs = m_stxBefore[from] - m_stxBase;
            m_lfList.Reserve(lfs + 8 * (to - from) + kWordRoom);
            m_stxList.Reserve(stxs + (to - from) + kWordRoom);
            m_words = m_code.scanList(m_data, from, to,
                                      ScanOut{m_lf.get(), m_stx.get(), m_lfBefore.get(), m_stxBefore.get(),
                                              m_lfList.Data(), m_stxList.Data(), m_lfList.Room(), m_stxList.Room(),
                                              m_lfBase, m_stxBase},
                                      end);
        } else {
            const Marks marks{m_lf.get() + from, m_stx.get() + from};
            const size_t done = m_code.scan(m_data + 64 * from, to - from, marks, end);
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
    m_lf[w] = m_stx[w] = 0;
    uint64_t end = 0;
    for (size_t k = 0; 64 * w + k < arrived && !end; ++k) {
        char& c = m_data[64 * w + k];
        c = static_cast<char>(static_cast<unsigned char>(c) - 2);
        m_lf[w] |= static_cast<uint64_t>(c == kLf) << k;
        m_stx[w] |= static_cast<uint64_t>(c == kNotesEnd) << k;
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
        // The lists keep their order, so what is past the end drops off the
        // counts.
        m_lfBefore[w + 1] = m_lfBefore[w] + static_cast<uint32_t>(BitCount(m_lf[w]));
        m_stxBefore[w + 1] = m_stxBefore[w] + static_cast<uint32_t>(BitCount(m_stx[w]));
    }
}

void Structure::List(size_t from, size_t to) {
    if (!m_listed) return;
    auto list = [&](const BitLister& lister, const uint64_t* bits, PositionList& out, uint32_t* before,
                    uint32_t first, size_t width) {
        lister.count(bits, from, to, before);
        out.Reserve(before[to] - first + width);
        lister.list(bits, from, to, before, first, out.Data());
    };
    list(m_code.lfs, m_lf.get(), m_lfList, m_lfBefore.get(), m_lfBase, kListedLfsPerWord);
    list(m_code.notesEnds, m_stx.get(), m_stxList, m_stxBefore.get(), m_stxBase, kListedNotesEndsPerWord);
}

void Structure::ForgetBefore(size_t at) {
    if (!m_listed) return;
    const auto forget = [](PositionList& list, uint32_t& base, uint32_t keepFrom, uint32_t count) {
        if (keepFrom <= base) return;
        std::memmove(list.Data(), list.Data() + (keepFrom - base), (count - keepFrom) * sizeof(uint32_t));
        base = keepFrom;
    };
    const bool inside = at < m_size;
    forget(m_lfList, m_lfBase, inside ? LfsBefore(at) : LfCount(), LfCount());
    forget(m_stxList, m_stxBase, inside ? NotesEndsBefore(at) : NotesEndCount(), NotesEndCount());
}

}  // namespace rosterfile::detail
