#include "RosterFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace rosterfile {
namespace {

constexpr int kLineFields = 13;  // first name .. race/species

inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ---------------------------------------------------------------- writing

// Room a field takes on disk: a byte 0x08 scrambles to LF and gains a CR.
size_t ScrambledSize(std::string_view s) {
    return s.size() + static_cast<size_t>(std::count(s.begin(), s.end(), '\x08'));
}

char* PutScrambled(char* d, std::string_view s) {
    for (unsigned char c : s) {
        const unsigned char x = Scramble(c);
        if (x == '\n') *d++ = '\r';
        *d++ = static_cast<char>(x);
    }
    return d;
}

char* PutLineBreak(char* d) {
    *d++ = '\r';
    *d++ = '\n';
    return d;
}

char* PutNumber(char* d, int64_t n) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    const size_t len = static_cast<size_t>(res.ptr - buf);
    std::memcpy(d, buf, len);
    return d + len;
}

size_t NumberSize(int64_t n) {
    char buf[24];
    return static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, n).ptr - buf);
}

// ---------------------------------------------------------------- reading

// Walks the bytes the way the text-mode stream of the original reader did:
// CR LF counts as LF, a CR anywhere else is data.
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
        if (q < m_end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        const char* digits = q;
        int64_t acc = 0;
        bool tooBig = false;
        for (; q < m_end && *q >= '0' && *q <= '9'; ++q) {
            if (!tooBig) {
                acc = acc * 10 + (*q - '0');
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
        const void* lf = std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p));
        m_p = lf ? static_cast<const char*>(lf) + 1 : m_end;
    }

    // The next line, unscrambled. False at the end of the data.
    bool ReadLine(std::string& out) {
        if (AtEnd()) return false;
        const void* found = std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p));
        const char* lf = static_cast<const char*>(found);
        const char* stop = lf ? lf : m_end;
        if (lf && stop > m_p && stop[-1] == '\r') --stop;
        out.resize(static_cast<size_t>(stop - m_p));
        char* d = out.data();
        for (const char* s = m_p; s < stop; ++s) *d++ = static_cast<char>(Unscramble(static_cast<unsigned char>(*s)));
        m_p = lf ? lf + 1 : m_end;
        return true;
    }

    // Everything up to the next 0x02 (consumed), unscrambled, with CR LF
    // turned back into LF. Without a 0x02 it is the rest of the data.
    bool ReadNotes(std::string& out) {
        if (AtEnd()) return false;
        const void* found = std::memchr(m_p, '\x02', static_cast<size_t>(m_end - m_p));
        const char* stx = static_cast<const char*>(found);
        const char* stop = stx ? stx : m_end;
        out.resize(static_cast<size_t>(stop - m_p));
        char* d = out.data();
        for (const char* s = m_p; s < stop; ++s) {
            if (*s == '\r' && s + 1 < stop && s[1] == '\n') continue;
            *d++ = static_cast<char>(Unscramble(static_cast<unsigned char>(*s)));
        }
        out.resize(static_cast<size_t>(d - out.data()));
        m_p = stx ? stx + 1 : m_end;
        return true;
    }

    // The next byte that is not white space, or -1 at the end.
    int ReadMarker() {
        SkipSpace();
        return AtEnd() ? -1 : static_cast<unsigned char>(*m_p++);
    }

private:
    void SkipSpace() {
        while (m_p < m_end && IsSpace(static_cast<unsigned char>(*m_p))) ++m_p;
    }

    const char* m_p;
    const char* m_end;
};

// A record that is not the last takes at least its number, LF, one LF per
// line field and the 0x02; this bounds what a count can make us reserve.
constexpr size_t kMinRecordBytes = 2 + kLineFields + 1;

}  // namespace

std::string Serialize(const std::vector<CharacterRecord>& records, bool master, bool locked,
                      const std::string& password) {
    const int lastLineField = master ? static_cast<int>(RecordField::Id) : kLineFields - 1;

    // Size the buffer exactly first, so the bytes are written in one pass.
    size_t size = NumberSize(static_cast<int64_t>(records.size())) + 2;
    for (const CharacterRecord& r : records) {
        size += NumberSize(r.GetNumber()) + 2;
        for (int f = 0; f <= lastLineField; ++f) size += ScrambledSize(r.Field(static_cast<RecordField>(f))) + 2;
        size += ScrambledSize(r.Field(RecordField::Notes)) + 3;
    }
    const std::string_view lockText = locked ? std::string_view(password) : std::string_view(kMasterPassword);
    const bool lockLine = locked || master;
    size += lockLine ? 3 + ScrambledSize(lockText) : 3;

    std::string out(size, '\0');
    char* d = out.data();
    d = PutLineBreak(PutNumber(d, static_cast<int64_t>(records.size())));
    for (const CharacterRecord& r : records) {
        d = PutLineBreak(PutNumber(d, r.GetNumber()));
        for (int f = 0; f <= lastLineField; ++f) d = PutLineBreak(PutScrambled(d, r.Field(static_cast<RecordField>(f))));
        d = PutScrambled(d, r.Field(RecordField::Notes));
        *d++ = '\x02';
        d = PutLineBreak(d);
    }
    if (lockLine) {
        *d++ = '\x01';
        d = PutLineBreak(d);
        d = PutScrambled(d, lockText);  // the file ends without a line break
    } else {
        *d++ = '0';
        d = PutLineBreak(d);
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return out;
}

Contents Parse(std::string_view bytes, bool master) {
    Contents result;
    size_t size = bytes.size();
    if (const void* eof = std::memchr(bytes.data(), '\x1a', size)) {
        size = static_cast<size_t>(static_cast<const char*>(eof) - bytes.data());
    }
    Reader in(bytes.data(), bytes.data() + size);

    // An unreadable count reads as 0; a count of 0 or less reads no records.
    int32_t count = 0;
    if (!in.ReadInt(count)) count = 0;
    if (count > 0) result.records.reserve(std::min<size_t>(static_cast<size_t>(count), size / kMinRecordBytes + 1));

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
        CharacterRecord& r = result.records.emplace_back();
        r.SetNumber(number);
        if (!in.ReadLine(r.Field(RecordField::FirstName))) {
            result.records.pop_back();
            break;
        }
        bool complete = true;
        for (int f = 1; complete && f < kLineFields; ++f) complete = in.ReadLine(r.Field(static_cast<RecordField>(f)));
        if (complete && master) complete = in.ReadLine(r.Field(RecordField::Id));
        if (complete) complete = in.ReadNotes(r.Field(RecordField::Notes));
        if (!complete) break;
    }

    // The trailer is read where the records ended, so a lock survives a
    // count that is off.
    if (in.ReadMarker() == 0x01) {
        result.locked = true;
        in.SkipLine();
        in.ReadLine(result.password);  // no line: an empty password
    } else if (master) {
        result.locked = true;
        result.password = kMasterPassword;
    } else {
        result.locked = false;
        result.password = kOpenPassword;
    }
    return result;
}

}  // namespace rosterfile
