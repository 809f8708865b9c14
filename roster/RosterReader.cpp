// Reading roster files: one reader, which fills either records or a
// RecordStore (see RosterFile.h for the layout).
#include <algorithm>
#include <cstdint>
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

// The data unscrambled, with where its line feeds and 0x02 bytes are, found
// in one pass that also unscrambles (one bit per byte each).
class Structure {
public:
    Structure(char* data, size_t size) {
        static const ScanFn scan = ChooseScan();
        const size_t words = size / 64 + 1;
        m_lf.reset(new uint64_t[words]);
        m_stx.reset(new uint64_t[words]);
        m_crlf.reset(new uint64_t[words]);
        m_size = size;
        uint64_t cr = 0, end = 0;
        size_t w = scan(data, size / 64, Marks{m_lf.get(), m_stx.get(), m_crlf.get()}, cr, end);
        if (!end) {
            // The last bytes, fewer than 64.
            m_lf[w] = m_stx[w] = m_crlf[w] = 0;
            for (size_t k = 0; 64 * w + k < size && !end; ++k) {
                char& c = data[64 * w + k];
                c = static_cast<char>(static_cast<unsigned char>(c) - 2);
                m_lf[w] |= static_cast<uint64_t>(c == kLf) << k;
                m_stx[w] |= static_cast<uint64_t>(c == kNotesEnd) << k;
                m_crlf[w] |= static_cast<uint64_t>(c == kLf && cr) << k;
                cr = c == kCr;
                end |= static_cast<uint64_t>(c == kEndOfData) << k;
            }
            ++w;
        }
        // A byte 0x1A ends the readable data.
        if (end) m_size = 64 * (w - 1) + static_cast<size_t>(__builtin_ctzll(end));
        m_words = (m_size + 63) / 64;
        if (m_size % 64) {
            const uint64_t keep = (uint64_t{1} << (m_size % 64)) - 1;
            m_lf[m_words - 1] &= keep;
            m_stx[m_words - 1] &= keep;
            m_crlf[m_words - 1] &= keep;
        }
    }

    size_t Size() const { return m_size; }
    size_t Words() const { return m_words; }
    const uint64_t* Lf() const { return m_lf.get(); }
    const uint64_t* NotesEnds() const { return m_stx.get(); }
    // The line feed at `lf` follows a CR.
    bool AfterCr(size_t lf) const { return (m_crlf[lf / 64] >> (lf % 64)) & 1; }
    const uint64_t* CrLfs() const { return m_crlf.get(); }

private:
    std::unique_ptr<uint64_t[]> m_lf;
    std::unique_ptr<uint64_t[]> m_stx;
    std::unique_ptr<uint64_t[]> m_crlf;
    size_t m_size = 0;
    size_t m_words = 0;
};

// The number of set bits (without the processor's popcount, which the
// baseline instruction set lacks).
inline size_t BitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

// The first set bit at or after `from` of a bitmap with few bits set (the
// 0x02 ending each record's notes, the CR LFs in notes); the size when there
// is none.
inline size_t NextSparse(const uint64_t* bits, size_t words, size_t size, size_t from) {
    size_t w = from / 64;
    if (w >= words) return size;
    uint64_t here = bits[w] & (~uint64_t{0} << (from % 64));
    while (!here) {
        if (++w >= words) return size;
        here = bits[w];
    }
    return 64 * w + static_cast<size_t>(__builtin_ctzll(here));
}

// The positions of the set bits of a bitmap, asked for in increasing order:
// they are taken out a few thousand at a time, eight per word whether or not
// there are eight, so that the reader follows lines without a branch per
// line that the processor cannot foresee.
class BitCursor {
public:
    BitCursor(const uint64_t* bits, size_t words, size_t size) : m_bits(bits), m_words(words), m_size(size) {
        m_found.resize(kWordsPerRefill * 64 + 8);
        Refill(0);
    }

    // The first set bit at or after `from`; the size when there is none.
    size_t Next(size_t from) {
        for (;;) {
            while (m_found[m_at] < from) ++m_at;
            if (m_at < m_count) return m_found[m_at];
            if (m_word >= m_words) return m_size;
            Refill(from);
        }
    }

    // The first `count` set bits at or after `from`, when they are at hand
    // (null when not: then ask Next() for one at a time). Valid until the
    // next call; the last of them counts as found.
    const size_t* Run(size_t from, size_t count) {
        while (m_found[m_at] < from) ++m_at;
        if (m_at + count > m_count || count == 0) return nullptr;
        const size_t* run = m_found.data() + m_at;
        m_at += count - 1;
        return run;
    }

private:
    static constexpr size_t kWordsPerRefill = 64;

    void Refill(size_t from) {
        m_word = std::max(m_word, from / 64);
        const size_t last = std::min(m_words, m_word + kWordsPerRefill);
        size_t* out = m_found.data();
        size_t count = 0;
        for (; m_word < last; ++m_word) {
            uint64_t bits = m_bits[m_word];
            const size_t base = 64 * m_word;
            const size_t here = BitCount(bits);
            for (int k = 0; k < 8; ++k) {
                out[count + k] = base + static_cast<size_t>(__builtin_ctzll(bits | (uint64_t{1} << 63)));
                bits &= bits - 1;
            }
            for (size_t k = 8; k < here; ++k) {
                out[count + k] = base + static_cast<size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
            }
            count += here;
        }
        m_count = count;
        m_at = 0;
        // Ends the scans above: no position is below it.
        out[count] = SIZE_MAX;
    }

    const uint64_t* m_bits;
    size_t m_words;
    size_t m_size;
    size_t m_word = 0;
    std::vector<size_t> m_found;
    size_t m_count = 0;
    size_t m_at = 0;
};

// Walks the unscrambled data the way the text-mode stream of the original
// reader did: CR LF counts as LF, a CR anywhere else is data.
class Reader {
public:
    Reader(char* data, const Structure& structure)
        : m_data(data),
          m_in(structure),
          m_lf(structure.Lf(), structure.Words(), structure.Size()),
          m_end(structure.Size()) {}

    bool AtEnd() const { return m_p >= m_end; }

    // A decimal integer after white space, as `stream >> int` reads it. False,
    // with nothing but white space consumed, when there is no number; false
    // after the digits when it does not fit 32 bits.
    bool ReadInt(int32_t& value) {
        SkipSpace();
        size_t q = m_p;
        bool negative = false;
        if (q < m_end && (m_data[q] == Shifted('+') || m_data[q] == Shifted('-'))) negative = m_data[q++] == Shifted('-');
        const size_t digits = q;
        int64_t acc = 0;
        bool tooBig = false;
        for (; q < m_end && DigitValue(m_data[q]) >= 0 && DigitValue(m_data[q]) <= 9; ++q) {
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
        const size_t lf = m_lf.Next(m_p);
        m_p = lf < m_end ? lf + 1 : m_end;
    }

    // The next line, [begin, end) without its line break. False at the end
    // of the data.
    bool ReadLine(size_t& begin, size_t& end) {
        if (AtEnd()) return false;
        const size_t lf = m_lf.Next(m_p);
        begin = m_p;
        end = lf;
        if (lf < m_end && end > m_p && m_in.AfterCr(lf)) --end;
        m_p = lf < m_end ? lf + 1 : m_end;
        return true;
    }

    // Up to `count` lines, as ReadLine reads them one by one; the lines
    // read. A record's lines come in one go where their line feeds are at
    // hand.
    size_t ReadLines(size_t count, size_t* begins, size_t* ends) {
        if (AtEnd()) return 0;
        if (const size_t* lfs = m_lf.Run(m_p, count)) {
            size_t begin = m_p;
            for (size_t k = 0; k < count; ++k) {
                begins[k] = begin;
                // A CR right before the LF is this line's own (the line
                // before ends in an LF), so no length check is needed.
                ends[k] = lfs[k] - m_in.AfterCr(lfs[k]);
                begin = lfs[k] + 1;
            }
            m_p = begin;
            return count;
        }
        size_t k = 0;
        while (k < count && ReadLine(begins[k], ends[k])) ++k;
        return k;
    }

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
        m_p = stop < m_end ? stop + 1 : m_end;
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
    size_t Next(const uint64_t* bits, size_t from) const { return NextSparse(bits, m_in.Words(), m_end, from); }

    void SkipSpace() {
        while (m_p < m_end && IsSpace(m_data[m_p])) ++m_p;
    }

    char* m_data;
    const Structure& m_in;
    BitCursor m_lf;
    size_t m_p = 0;
    size_t m_end;
};

// A record that is not the last takes at least its number, LF, one LF per
// line field and the 0x02; this bounds what a count can make us reserve.
constexpr size_t kMinRecordBytes = 2 + kLineFields + 1;

// Reads `data` in place and hands each record to `sink`: Begin(number), then
// Field(f, begin, end) for the fields it has in file order, then End().
template <class Sink>
LockState ParseWith(char* data, size_t size, bool master, Sink& sink) {
    const Structure structure(data, size);
    Reader in(data, structure);

    // An unreadable count reads as 0; a count of 0 or less reads no records.
    int32_t count = 0;
    if (!in.ReadInt(count)) count = 0;
    if (count > 0) sink.Reserve(std::min<size_t>(static_cast<size_t>(count), structure.Size() / kMinRecordBytes + 1));

    // The count is a claim, not a promise: records are read while the data
    // lasts. A record whose number cannot be read ends the list (nothing
    // after it is trusted to be aligned). A record whose number is read but
    // whose first name line is missing is not a record either: that is what a
    // count larger than the file looks like when the trailer "0" is taken for
    // a number. A record cut short after its first name is kept with the
    // fields that are there (the rest empty), since it holds the user's data,
    // and it is the last one.
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        if (!in.ReadInt(number)) break;
        in.SkipLine();
        // The one-line fields, then the ID line of a master file.
        const size_t lines = master ? kIdField + 1 : kLineFields;
        size_t begins[kIdField + 1], ends[kIdField + 1];
        const size_t got = in.ReadLines(lines, begins, ends);
        if (got == 0) break;
        sink.Begin(number);
        sink.Lines(data, begins, ends, got);
        size_t begin = 0, end = 0;
        const bool complete = got == lines && in.ReadNotes(begin, end);
        if (complete) sink.Field(kNotesField, data + begin, data + end);
        sink.End();
        if (!complete) break;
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

class RecordSink {
public:
    RecordSink(std::vector<CharacterRecord>& records, bool numberByPosition)
        : m_records(records), m_byPosition(numberByPosition) {}
    void Reserve(size_t count) { m_records.reserve(m_records.size() + count); }
    void Begin(int32_t number) {
        m_record = &m_records.emplace_back();
        m_record->SetNumber(m_byPosition ? static_cast<int32_t>(m_records.size()) : number);
    }
    void Field(size_t f, const char* begin, const char* end) {
        // The target is a new, empty string; append() is about twice as fast
        // as assign() for the short strings most fields are.
        if (begin != end) (m_record->*kMembers[f]).append(begin, static_cast<size_t>(end - begin));
    }
    // Fields 0 .. count - 1 (the ID is field 13).
    void Lines(const char* data, const size_t* begins, const size_t* ends, size_t count) {
        for (size_t f = 0; f < count; ++f) Field(f, data + begins[f], data + ends[f]);
    }
    void End() {}

private:
    std::vector<CharacterRecord>& m_records;
    bool m_byPosition;
    CharacterRecord* m_record = nullptr;
};

// Records that stay where the reader found them; numbered by their place.
class StoreSink {
public:
    StoreSink(RecordStore& store, uint32_t block, const char* data) : m_store(store), m_block(block), m_data(data) {}
    void Reserve(size_t count) { m_store.Reserve(m_store.size() + count); }
    void Begin(int32_t) {
        m_gaps = 0;
        m_next = 0;
    }
    void Lines(const char* data, const size_t* begins, const size_t* ends, size_t count) {
        m_base = data + begins[0];
        for (size_t f = 0; f < count; ++f) {
            if (f > 0) m_gaps |= static_cast<uint32_t>(begins[f] - ends[f - 1]) << (2 * (f - 1));
            m_ends[f] = static_cast<uint32_t>(ends[f] - begins[0]);
        }
        m_last = data + ends[count - 1];
        m_next = count;
    }
    void Field(size_t f, const char* begin, const char* end) {
        if (m_next == 0) m_base = m_last = begin;
        // A field the file leaves out (the ID of an ordinary file) is empty
        // where the next one starts.
        while (m_next < f) Put(m_next, begin, begin);
        Put(f, begin, end);
    }
    void End() {
        while (m_next < RecordStore::kSlotFields) Put(m_next, m_last, m_last);
        const uint32_t idBegin = m_ends[kIdField - 1] + ((m_gaps >> (2 * (kIdField - 1))) & 3);
        m_store.AppendLoaded(m_block, static_cast<uint32_t>(m_base - m_data), m_ends, m_gaps,
                             static_cast<int32_t>(m_store.size() + 1), m_ends[kIdField] != idBegin);
    }

private:
    void Put(size_t f, const char* begin, const char* end) {
        // Between two fields lies at most a CR LF.
        if (f > 0) m_gaps |= static_cast<uint32_t>(begin - m_last) << (2 * (f - 1));
        m_ends[f] = static_cast<uint32_t>(end - m_base);
        m_last = end;
        m_next = f + 1;
    }

    RecordStore& m_store;
    uint32_t m_block;
    const char* m_data;
    const char* m_base = nullptr;
    const char* m_last = nullptr;
    uint32_t m_ends[RecordStore::kSlotFields] = {};
    uint32_t m_gaps = 0;
    size_t m_next = 0;
};

}  // namespace

LockState ParseAppend(std::string& bytes, bool master, std::vector<CharacterRecord>& records,
                      bool numberByPosition) {
    RecordSink sink(records, numberByPosition);
    return ParseWith(bytes.data(), bytes.size(), master, sink);
}

LockState ParseInto(const std::shared_ptr<char[]>& bytes, size_t size, bool master, RecordStore& store) {
    StoreSink sink(store, store.AddShared(bytes), bytes.get());
    return ParseWith(bytes.get(), size, master, sink);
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
