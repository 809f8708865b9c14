#include "RosterFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rosterfile {
namespace {

constexpr size_t kLineFields = 13;  // first name .. race/species

// Both directions work on a whole buffer at once: the writer lays out the
// file with its own bytes (digits, line breaks, markers) pre-shifted by -2
// and the field text as it is, then adds 2 to everything; the reader
// subtracts 2 from everything and then sees the file's own bytes shifted.
// Field text then needs nothing but a copy.
constexpr char Shifted(unsigned char raw) { return static_cast<char>(static_cast<unsigned char>(raw - 2)); }
constexpr char kLf = Shifted('\n');
constexpr char kCr = Shifted('\r');
constexpr char kNotesEnd = Shifted(0x02);
constexpr char kLockMark = Shifted(0x01);
constexpr char kEndOfData = Shifted(0x1a);
// A field byte that scrambles to LF, which the file stores as CR LF.
constexpr char kBecomesLf = kLf;

// The stored fields in file order (the ID only in master files, the notes
// last), as members: the loops below run over every field of every record.
template <size_t... I>
constexpr std::array<std::string CharacterRecord::*, sizeof...(I)> MembersInOrder(std::index_sequence<I...>) {
    return {CharacterRecord::FieldMember(static_cast<RecordField>(I))...};
}
constexpr auto kMembers = MembersInOrder(std::make_index_sequence<kRecordFieldCount>());
constexpr size_t kIdField = static_cast<size_t>(RecordField::Id);
constexpr size_t kNotesField = static_cast<size_t>(RecordField::Notes);

inline bool IsSpace(char shifted) {
    const unsigned char c = static_cast<unsigned char>(shifted + 2);
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Index, in memory order, of the first byte whose top bit is set in `flags`
// (not 0).
inline int LowestByte(uint64_t flags) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_ctzll(flags) / 8;
#else
    return __builtin_clzll(flags) / 8;
#endif
}

// The first `c` in [p, end), or end. Lines are short, so this stays inline
// and looks at sixteen (or eight) bytes at a time instead of calling memchr
// per line.
inline const char* FindByte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) return p + __builtin_ctz(hits);
    }
#endif
    constexpr uint64_t kLow = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t pattern = kLow * static_cast<unsigned char>(c);
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        x ^= pattern;
        if ((x - kLow) & ~x & kHigh) {  // some byte of x is zero: find which
            const uint64_t low7 = ~kHigh;
            return p + LowestByte(~(((x & low7) + low7) | x | low7));
        }
    }
    while (p < end && *p != c) ++p;
    return p;
}

inline int DigitValue(char shifted) { return static_cast<unsigned char>(shifted + 2) - '0'; }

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

// ---------------------------------------------------------------- reading

// Walks the unscrambled bytes the way the text-mode stream of the original
// reader did: CR LF counts as LF, a CR anywhere else is data.
class Reader {
public:
    Reader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool AtEnd() const { return m_p >= m_end; }

    // A decimal integer after white space, as `stream >> int` reads it. False,
    // with nothing but white space consumed, when there is no number; false
    // after the digits when it does not fit 32 bits.
    bool ReadInt(int32_t& value) {
        SkipSpace();
        const char* q = m_p;
        bool negative = false;
        if (q < m_end && (*q == Shifted('+') || *q == Shifted('-'))) negative = *q++ == Shifted('-');
        const char* digits = q;
        int64_t acc = 0;
        bool tooBig = false;
        for (; q < m_end && DigitValue(*q) >= 0 && DigitValue(*q) <= 9; ++q) {
            if (!tooBig) {
                acc = acc * 10 + DigitValue(*q);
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
        const char* lf = FindByte(m_p, m_end, kLf);
        m_p = lf < m_end ? lf + 1 : m_end;
    }

    // The next line. False at the end of the data.
    bool ReadLine(std::string& out) {
        if (AtEnd()) return false;
        const char* lf = FindByte(m_p, m_end, kLf);
        const char* stop = lf;
        if (lf < m_end && stop > m_p && stop[-1] == kCr) --stop;
        Assign(out, m_p, stop);
        m_p = lf < m_end ? lf + 1 : m_end;
        return true;
    }

    // Everything up to the next 0x02 (consumed), with CR LF turned back into
    // LF. Without a 0x02 it is the rest of the data.
    bool ReadNotes(std::string& out) {
        if (AtEnd()) return false;
        const char* stop = FindByte(m_p, m_end, kNotesEnd);
        Assign(out, m_p, stop);
        if (out.find(kLf) != std::string::npos) {
            size_t w = 0;
            for (size_t r = 0; r < out.size(); ++r) {
                if (out[r] == kCr && r + 1 < out.size() && out[r + 1] == kLf) continue;
                out[w++] = out[r];
            }
            out.resize(w);
        }
        m_p = stop < m_end ? stop + 1 : m_end;
        return true;
    }

    // The next byte that is not white space, or nothing at the end.
    bool ReadMarker(char& marker) {
        SkipSpace();
        if (AtEnd()) return false;
        marker = *m_p++;
        return true;
    }

private:
    // The target is always a new, empty string; append() is about twice as
    // fast as assign() for the short strings most fields are.
    static void Assign(std::string& out, const char* begin, const char* end) {
        if (begin != end) out.append(begin, static_cast<size_t>(end - begin));
    }

    void SkipSpace() {
        while (m_p < m_end && IsSpace(*m_p)) ++m_p;
    }

    const char* m_p;
    const char* m_end;
};

// A record that is not the last takes at least its number, LF, one LF per
// line field and the 0x02; this bounds what a count can make us reserve.
constexpr size_t kMinRecordBytes = 2 + kLineFields + 1;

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

// Lays records out before the final +2. With `lfInFields` a field byte that
// becomes LF gets its CR; without, fields are copied as they are.
class Layout {
public:
    Layout(bool master, bool lfInFields) : m_lineFields(master ? kIdField + 1 : kLineFields), m_lfInFields(lfInFields) {}

    size_t RecordSize(const CharacterRecord& r) const {
        size_t size = NumberSize(r.GetNumber()) + 2;
        for (size_t f = 0; f < m_lineFields; ++f) size += FieldSize(r.*kMembers[f]) + 2;
        return size + FieldSize(r.*kMembers[kNotesField]) + 3;
    }

    char* PutRecord(char* d, const CharacterRecord& r) const {
        d = PutLineBreak(PutNumber(d, r.GetNumber()));
        for (size_t f = 0; f < m_lineFields; ++f) d = PutLineBreak(Put(d, r.*kMembers[f]));
        d = Put(d, r.*kMembers[kNotesField]);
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

bool RecordCarries(const CharacterRecord& r, bool master) {
    for (size_t f = 0; f < (master ? kIdField + 1 : kLineFields); ++f) {
        if (!LineCarries(r.*kMembers[f])) return false;
    }
    return NotesCarry(r.*kMembers[kNotesField]);
}

}  // namespace

bool WriteChunks(const std::vector<CharacterRecord>& records, bool master, bool locked, const std::string& password,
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
    // Lays out records from `begin` on, a batch at a time, until `end` or
    // until the buffer holds `budget` bytes; returns where it stopped.
    auto layOut = [&](const Layout& layout, size_t begin, size_t end, size_t budget) {
        buf.clear();
        size_t b = begin;
        while (b < end && buf.size() < budget) {
            const size_t e = std::min(end, b + kBatch);
            size_t need = 0;
            for (size_t i = b; i < e; ++i) need += layout.RecordSize(records[i]);
            const size_t pos = buf.size();
            buf.resize(pos + need);
            char* d = buf.data() + pos;
            for (size_t i = b; i < e; ++i) d = layout.PutRecord(d, records[i]);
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
                if (!RecordCarries(records[i], master)) return false;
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

std::string Serialize(const std::vector<CharacterRecord>& records, bool master, bool locked,
                      const std::string& password) {
    std::string out;
    const bool carried = WriteChunks(records, master, locked, password, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return carried ? out : std::string();
}

LockState ParseAppend(std::string& bytes, bool master, std::vector<CharacterRecord>& records,
                      bool numberByPosition) {
    AddToBytes(bytes.data(), bytes.size(), static_cast<unsigned char>(-2));
    size_t size = bytes.size();
    if (const void* end = std::memchr(bytes.data(), kEndOfData, size)) {
        size = static_cast<size_t>(static_cast<const char*>(end) - bytes.data());
    }
    Reader in(bytes.data(), bytes.data() + size);

    // An unreadable count reads as 0; a count of 0 or less reads no records.
    int32_t count = 0;
    if (!in.ReadInt(count)) count = 0;
    if (count > 0) {
        records.reserve(records.size() + std::min<size_t>(static_cast<size_t>(count), size / kMinRecordBytes + 1));
    }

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
        CharacterRecord& r = records.emplace_back();
        r.SetNumber(numberByPosition ? static_cast<int32_t>(records.size()) : number);
        if (!in.ReadLine(r.*kMembers[0])) {
            records.pop_back();
            break;
        }
        bool complete = true;
        for (size_t f = 1; complete && f < kLineFields; ++f) complete = in.ReadLine(r.*kMembers[f]);
        if (complete && master) complete = in.ReadLine(r.*kMembers[kIdField]);
        if (complete) complete = in.ReadNotes(r.*kMembers[kNotesField]);
        if (!complete) break;
    }

    // The trailer is read where the records ended, so a lock survives a
    // count that is off.
    LockState lock;
    char marker = 0;
    if (in.ReadMarker(marker) && marker == kLockMark) {
        lock.locked = true;
        in.SkipLine();
        in.ReadLine(lock.password);  // no line: an empty password
    } else if (master) {
        lock.locked = true;
        lock.password = kMasterPassword;
    } else {
        lock.locked = false;
        lock.password = kOpenPassword;
    }
    return lock;
}

bool StartsWithCount(std::string_view bytes) {
    // The data ends at the first 0x1A, as the reader sees it.
    bytes = bytes.substr(0, bytes.find('\x1a'));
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

Contents Parse(std::string_view bytes, bool master) {
    std::string copy(bytes);
    Contents result;
    LockState lock = ParseAppend(copy, master, result.records);
    result.locked = lock.locked;
    result.password = std::move(lock.password);
    return result;
}

}  // namespace rosterfile
