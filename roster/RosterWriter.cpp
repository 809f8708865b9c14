// Writing roster files (see RosterFile.h for the layout).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>

#include "RecordStore.h"
#include "RosterBytes.h"
#include "RosterFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rosterfile {

using namespace detail;

namespace {

// A field byte that scrambles to LF, which the file stores as CR LF.
constexpr char kBecomesLf = kLf;

// ---------------------------------------------------------------- writing

size_t LfCount(std::string_view s) {
    size_t n = 0;
    for (const char* p = s.data(), *end = p + s.size();
         (p = static_cast<const char*>(std::memchr(p, kBecomesLf, static_cast<size_t>(end - p)))); ++p) {
        ++n;
    }
    return n;
}

// A field as it is; a byte that will become LF gets the CR a text-mode
// stream puts before every LF.
char* PutField(char* d, std::string_view s) {
    if (s.empty()) return d;
    if (!std::memchr(s.data(), kBecomesLf, s.size())) {
        std::memcpy(d, s.data(), s.size());
        return d + s.size();
    }
    for (char c : s) {
        if (c == kBecomesLf) *d++ = kCr;
        *d++ = c;
    }
    return d;
}

char* PutLineBreak(char* d) {
    *d++ = kCr;
    *d++ = kLf;
    return d;
}

char* PutNumber(char* d, int64_t n) {
    char* end = std::to_chars(d, d + 24, n).ptr;
    for (char* p = d; p < end; ++p) *p = Shifted(static_cast<unsigned char>(*p));
    return end;
}

size_t NumberSize(int64_t n) {
    size_t size = n < 0 ? 2 : 1;
    for (uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); u >= 10; u /= 10) ++size;
    return size;
}

}  // namespace

void AddToBytes(char* p, size_t n, unsigned char delta) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i add16 = _mm_set1_epi8(static_cast<char>(delta));
    for (; i + 16 <= n; i += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(p + i);
        _mm_storeu_si128(at, _mm_add_epi8(_mm_loadu_si128(at), add16));
    }
#endif
    // Per byte without carries: add the low seven bits, then put the top
    // bit back by xor.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t add = 0x0101010101010101ull * delta;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        x = ((x & ~kHigh) + (add & ~kHigh)) ^ ((x ^ add) & kHigh);
        std::memcpy(p + i, &x, 8);
    }
    for (; i < n; ++i) p[i] = static_cast<char>(static_cast<unsigned char>(p[i]) + delta);
}

namespace {

// One record as the writer sees it: its number and its fields in file order.
struct RecordView {
    int32_t number = 0;
    std::string_view fields[RecordStore::kSlotFields];
};

// The records a writer writes: the caller's records, or a roster's store.
class VectorSource {
public:
    explicit VectorSource(const std::vector<CharacterRecord>& records) : m_records(records) {}
    size_t size() const { return m_records.size(); }
    void Get(size_t i, RecordView& view) const {
        view.number = m_records[i].GetNumber();
        for (size_t f = 0; f < kRecordFieldCount; ++f) view.fields[f] = m_records[i].*kMembers[f];
    }

private:
    const std::vector<CharacterRecord>& m_records;
};

class StoreSource {
public:
    explicit StoreSource(const RecordStore& store) : m_store(store) {}
    size_t size() const { return m_store.size(); }
    void Get(size_t i, RecordView& view) const {
        view.number = m_store.Number(i);
        m_store.Fields(i, view.fields);
    }

private:
    const RecordStore& m_store;
};

// Lays records out before the final +2. With `lfInFields` a field byte that
// becomes LF gets its CR; without, fields are copied as they are.
class Layout {
public:
    Layout(bool master, bool lfInFields) : m_lineFields(master ? kIdField + 1 : kLineFields), m_lfInFields(lfInFields) {}

    size_t RecordSize(const RecordView& r) const {
        size_t size = NumberSize(r.number) + 2;
        for (size_t f = 0; f < m_lineFields; ++f) size += FieldSize(r.fields[f]) + 2;
        return size + FieldSize(r.fields[kNotesField]) + 3;
    }

    char* PutRecord(char* d, const RecordView& r) const {
        d = PutLineBreak(PutNumber(d, r.number));
        for (size_t f = 0; f < m_lineFields; ++f) d = PutLineBreak(Put(d, r.fields[f]));
        d = Put(d, r.fields[kNotesField]);
        *d++ = kNotesEnd;
        return PutLineBreak(d);
    }

    size_t FieldSize(std::string_view s) const { return s.size() + (m_lfInFields ? LfCount(s) : 0); }

    char* Put(char* d, std::string_view s) const {
        if (m_lfInFields) return PutField(d, s);
        Copy(d, s.data(), s.size());
        return d + s.size();
    }

private:
    // Most fields are a few bytes: copy those inline, with two overlapping
    // fixed-size moves, rather than calling memcpy for each.
    static void Copy(char* d, const char* s, size_t n) {
        if (n >= 8 && n <= 16) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(d, s, 4);
            std::memcpy(d + n - 4, s + n - 4, 4);
        } else if (n < 4) {
            for (size_t i = 0; i < n; ++i) d[i] = s[i];
        } else {
            std::memcpy(d, s, n);
        }
    }

    size_t m_lineFields;
    bool m_lfInFields;
};

// What the final +2 produced, as far as the checks of the writer need it.
struct Scrambled {
    size_t lf = 0;       // bytes that became LF
    size_t stx = 0;      // bytes that became 0x02
    bool sub = false;    // some byte became 0x1A
};

// Adds 2 to every byte, counting what it made.
Scrambled Scramble(char* p, size_t n) {
    constexpr uint64_t kLow = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kLow7 = ~kHigh;
    // 0x80 in each byte of v that is zero, nothing elsewhere.
    auto zeros = [](uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    // Sum of the eight byte lanes.
    auto sum = [](uint64_t lanes) {
        constexpr uint64_t kEven = 0x00ff00ff00ff00ffull;
        const uint64_t pairs = (lanes & kEven) + ((lanes >> 8) & kEven);
        return static_cast<size_t>((pairs * 0x0001000100010001ull) >> 48);
    };
    Scrambled out;
    uint64_t sub = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2), lf16 = _mm_set1_epi8('\n'), stx16 = _mm_set1_epi8(2),
                  sub16 = _mm_set1_epi8(0x1a), zero = _mm_setzero_si128();
    // Per-lane sums of the lanes of two 64-bit halves.
    auto total = [&zero](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    };
    __m128i anySub = zero;
    while (n - i >= 16) {
        __m128i lfs = zero, stxs = zero;  // per-lane counters (cmpeq gives -1)
        for (int k = 0; k < 255 && n - i >= 16; ++k, i += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(p + i);
            const __m128i x = _mm_add_epi8(_mm_loadu_si128(at), two);
            _mm_storeu_si128(at, x);
            lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(x, lf16));
            stxs = _mm_sub_epi8(stxs, _mm_cmpeq_epi8(x, stx16));
            anySub = _mm_or_si128(anySub, _mm_cmpeq_epi8(x, sub16));
        }
        out.lf += total(lfs);
        out.stx += total(stxs);
    }
    sub |= static_cast<uint64_t>(_mm_movemask_epi8(anySub));
#endif
    while (n - i >= 8) {
        // Per-lane counters, summed before a lane can overflow.
        uint64_t lf = 0, stx = 0;
        for (int k = 0; k < 255 && n - i >= 8; ++k, i += 8) {
            uint64_t x;
            std::memcpy(&x, p + i, 8);
            x = ((x & kLow7) + kLow * 2) ^ (x & kHigh);
            std::memcpy(p + i, &x, 8);
            lf += zeros(x ^ (kLow * '\n')) >> 7;
            stx += zeros(x ^ (kLow * 0x02)) >> 7;
            sub |= zeros(x ^ (kLow * 0x1a));
        }
        out.lf += sum(lf);
        out.stx += sum(stx);
    }
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i] + 2);
        p[i] = static_cast<char>(c);
        out.lf += c == '\n';
        out.stx += c == 0x02;
        sub |= c == 0x1a;
    }
    out.sub = sub != 0;
    return out;
}

// A byte the file cannot give back: 0x08 in a one-line field splits its
// line, 0x00 in the notes ends them early, and 0x18 anywhere ends the data
// (it becomes 0x02, LF and 0x1A). The file would lose everything after it.
bool LineCarries(std::string_view s) { return s.find_first_of(std::string_view("\x08\x18", 2)) == s.npos; }
bool NotesCarry(std::string_view s) { return s.find_first_of(std::string_view("\x00\x18", 2)) == s.npos; }

template <class Source>
bool RecordCarries(const Source& records, size_t i, bool master) {
    RecordView r;
    records.Get(i, r);
    for (size_t f = 0; f < (master ? kIdField + 1 : kLineFields); ++f) {
        if (!LineCarries(r.fields[f])) return false;
    }
    return NotesCarry(r.fields[kNotesField]);
}

template <class Source>
bool WriteChunksOf(const Source& records, bool master, bool locked, const std::string& password,
                   const std::function<bool(std::string_view)>& sink) {
    constexpr size_t kBatch = 32;         // records sized, then written, while in cache
    constexpr size_t kChunk = 256 << 10;  // bytes handed on at a time
    const size_t ownLf = 2 + (master ? kLineFields + 1 : kLineFields);  // line breaks per record
    const Layout fast(master, false);
    const Layout careful(master, true);

    std::string buf(NumberSize(static_cast<int64_t>(records.size())) + 2, '\0');
    PutLineBreak(PutNumber(buf.data(), static_cast<int64_t>(records.size())));
    AddToBytes(buf.data(), buf.size(), 2);
    if (!sink(buf)) return false;

    buf.reserve(kChunk + (64 << 10));
    RecordView batch[kBatch];
    // Lays out records from `begin` on, a batch at a time, until `end` or
    // until the buffer holds `budget` bytes; returns where it stopped.
    auto layOut = [&](const Layout& layout, size_t begin, size_t end, size_t budget) {
        buf.clear();
        size_t b = begin;
        while (b < end && buf.size() < budget) {
            const size_t e = std::min(end, b + kBatch);
            size_t need = 0;
            for (size_t i = b; i < e; ++i) {
                records.Get(i, batch[i - b]);
                need += layout.RecordSize(batch[i - b]);
            }
            const size_t pos = buf.size();
            buf.resize(pos + need);
            char* d = buf.data() + pos;
            for (size_t i = b; i < e; ++i) d = layout.PutRecord(d, batch[i - b]);
            b = e;
        }
        return b;
    };
    for (size_t begin = 0; begin < records.size();) {
        // Fields almost never hold a byte that turns into LF, 0x02 or 0x1A,
        // so lay out without looking and count afterwards. Only when the
        // counts exceed the layout's own are the records looked at: a byte
        // the file cannot give back refuses the whole write, and a byte that
        // becomes LF in the notes makes this piece laid out again with care.
        const size_t end = layOut(fast, begin, records.size(), kChunk);
        const Scrambled made = Scramble(buf.data(), buf.size());
        const size_t count = end - begin;
        if (made.sub || made.stx != count || made.lf != count * ownLf) {
            for (size_t i = begin; i < end; ++i) {
                if (!RecordCarries(records, i, master)) return false;
            }
        }
        if (made.lf != count * ownLf) {
            layOut(careful, begin, end, SIZE_MAX);
            AddToBytes(buf.data(), buf.size(), 2);
        }
        if (!sink(buf)) return false;
        begin = end;
    }

    const std::string_view lockText = locked ? std::string_view(password) : std::string_view(kMasterPassword);
    if (!LineCarries(lockText)) return false;
    if (locked || master) {
        buf.assign(3 + careful.FieldSize(lockText), '\0');
        char* d = buf.data();
        *d++ = kLockMark;
        careful.Put(PutLineBreak(d), lockText);  // the file ends without a line break
    } else {
        buf = {Shifted('0'), kCr, kLf};
    }
    AddToBytes(buf.data(), buf.size(), 2);
    return sink(buf);
}

}  // namespace

bool WriteChunks(const std::vector<CharacterRecord>& records, bool master, bool locked, const std::string& password,
                 const std::function<bool(std::string_view)>& sink) {
    return WriteChunksOf(VectorSource(records), master, locked, password, sink);
}

bool WriteChunks(const RecordStore& records, bool master, bool locked, const std::string& password,
                 const std::function<bool(std::string_view)>& sink) {
    return WriteChunksOf(StoreSource(records), master, locked, password, sink);
}

std::string Serialize(const std::vector<CharacterRecord>& records, bool master, bool locked,
                      const std::string& password) {
    std::string out;
    const bool carried = WriteChunks(records, master, locked, password, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return carried ? out : std::string();
}


}  // namespace rosterfile
