// Reading roster files: one reader, which fills either records or a
// RecordStore (see RosterFile.h for the layout). Its first pass is in
// RosterScan.cpp.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "RecordStore.h"
#include "RosterBytes.h"
#include "RosterFile.h"
#include "RosterScan.h"

namespace rosterfile {

using namespace detail;

namespace {

inline bool IsSpace(char shifted) {
    const unsigned char c = static_cast<unsigned char>(shifted + 2);
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline int DigitValue(char shifted) { return static_cast<unsigned char>(shifted + 2) - '0'; }
inline bool IsDigit(char shifted) { return static_cast<unsigned>(DigitValue(shifted)) <= 9; }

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
        if (lf < End() && end > p && AfterCr(lf)) --end;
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

    // The line feed at `lf` follows a CR. (Notes that lost their CRs lie
    // before any line feed this is asked about.)
    bool AfterCr(size_t lf) const { return lf > 0 && m_data[lf - 1] == kCr; }

    // Everything up to the next 0x02 (consumed), with CR LF turned back into
    // LF where it stands. Without a 0x02 it is the rest of the data.
    bool ReadNotes(size_t& begin, size_t& end) {
        if (AtEnd()) return false;
        const size_t stop = Next(m_in.NotesEnds(), m_p);
        begin = m_p;
        end = stop;
        // The first CR LF inside; one at `begin` would be the line's before.
        // The search ends with the notes: a file without CR LFs must not be
        // searched to its end for every record. The bytes it looks at are
        // past those moved so far.
        const auto nextCrLf = [&](size_t from) {
            const size_t words = std::min(m_in.Words(), stop / 64 + 1);
            size_t lf = NextBit(m_in.Lf(), words, End(), from);
            while (lf < stop && !AfterCr(lf)) lf = NextBit(m_in.Lf(), words, End(), lf + 1);
            return lf;
        };
        size_t lf = nextCrLf(m_p + 1);
        if (lf < stop) {
            // Drops the CR of each CR LF, moving what follows it down.
            size_t write = m_p, read = m_p;
            for (; lf < stop; lf = nextCrLf(lf + 1)) {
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

    // Only white space is left.
    bool OnlySpaceLeft() {
        SkipSpace();
        return AtEnd();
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

// How many records ahead the first bytes of a record are asked for.
constexpr uint32_t kReadAhead = 8;

// Reads records for as long as each is laid out the way files are written:
// CR LF (or LF), a number of 1 to 9 digits and its line, `lines` lines each
// ended by a line feed, and notes ended by a 0x02. Such a record is found in
// the lists of line feeds and 0x02s in a few steps that do not depend on the
// data. The first record that is not (or that the lists cannot settle yet)
// is left where it starts for the careful reading of ParseWith, which takes
// the same record the same way. Returns how many were read, at most `limit`.
template <class Sink>
int32_t ReadPlainRecords(const char* data, Reader& in, const Structure& st, size_t lines, int32_t limit, Sink& sink) {
    // The n-th line feed and 0x02; the lists hold those at and after the
    // position the reading has come to.
    const uint32_t* const lfList = st.LfList();
    const uint32_t lfBase = st.LfBase();
    const auto lfs = [lfList, lfBase](uint32_t n) -> size_t { return lfList[n - lfBase]; };
    const uint32_t lfCount = st.LfCount();
    const uint32_t* const notesEndList = st.NotesEndList();
    const uint32_t notesEndBase = st.NotesEndBase();
    const auto notesEnds = [notesEndList, notesEndBase](uint32_t n) -> size_t { return notesEndList[n - notesEndBase]; };
    const uint32_t notesEndCount = st.NotesEndCount();
    const size_t size = st.Size();
    size_t p = in.Position();
    if (p >= size) return 0;
    // Each record takes the next 0x02, so that where a record starts does
    // not wait for the record before it to be read.
    uint32_t e = st.NotesEndsBefore(p);
    int32_t done = 0;
    for (; done < limit && e < notesEndCount; ++done, ++e) {
        if (done) p = notesEnds(e - 1) + 1;
        // The records a few ahead, whose first bytes are read next.
        if (e + kReadAhead < notesEndCount) __builtin_prefetch(data + notesEnds(e + kReadAhead));
        // The line break before the number: CR LF, or LF alone in a file
        // whose line breaks were changed.
        const size_t digits = p + 1 < size && data[p] == kCr && data[p + 1] == kLf ? p + 2 : p + 1;
        if (digits >= size || data[digits - 1] != kLf || !IsDigit(data[digits])) break;
        const uint32_t r = st.LfsBefore(digits - 1);  // that line feed
        if (r + 1 + lines >= lfCount) break;
        const size_t numberEnd = lfs(r + 1);
        if (numberEnd - digits > 9) break;  // more digits might not fit
        const size_t notesAt = lfs(r + 1 + lines) + 1;
        size_t notes[2] = {notesAt, notesEnds(e)};
        if (notes[1] < notesAt) break;  // a 0x02 in a line
        if (r + 2 + lines < lfCount && lfs(r + 2 + lines) < notes[1]) {
            // Line breaks in the notes, whose CRs are dropped.
            in.MoveTo(notesAt);
            in.ReadNotes(notes[0], notes[1]);
        }
        int32_t number = 0;
        if (Sink::kNeedsNumber) {
            for (size_t q = digits; q < numberEnd && IsDigit(data[q]); ++q) number = number * 10 + DigitValue(data[q]);
        }
        size_t feeds[kNameLines];
        for (size_t k = 0; k < kNameLines; ++k) feeds[k] = lfs(r + 2 + k);
        sink.Record(in, number, numberEnd + 1, lines, feeds, notes);
    }
    if (done) in.MoveTo(notesEnds(e - 1) + 1);
    return done;
}

// Scans the data a piece at a time, so that each piece's records are read
// while its bytes are still in the cache; with `fill`, reads each piece in
// first, which brings it into the cache.
class Scanner {
public:
    Scanner(Structure& structure, const FillFn* fill) : m_structure(structure), m_fill(fill) {}

    // Scans the next piece; false once everything is scanned.
    bool More() {
        if (m_structure.Complete()) return false;
        const size_t piece = m_structure.Mode() == ReaderMode::kCareful ? m_structure.Capacity() : kPiece;
        size_t upTo = std::min(m_structure.Capacity(), m_structure.Size() + piece);
        bool all = upTo == m_structure.Capacity();
        if (m_fill) {
            bool ended = false;
            const size_t in = (*m_fill)(upTo, ended);
            if (ended || in < upTo) {
                upTo = std::min(in, upTo);
                all = true;
            }
        }
        m_structure.Scan(upTo, all);
        return true;
    }

private:
    static constexpr size_t kPiece = 256 * 1024;
    Structure& m_structure;
    const FillFn* m_fill;
};

// Reads `data` in place and hands each record to `sink`:
// Record(in, number, at, lines, feeds, notes) with the number the file gives
// it, where its first line starts, how many of its lines there are (at least
// one) and, for a record that is complete, the line feeds that end its first
// kNameLines lines and its notes [begin, end) (else null).
template <class Sink>
LockState ParseWith(char* data, Structure& structure, const FillFn* fill, bool master, Sink& sink) {
    Scanner scanner(structure, fill);
    scanner.More();
    Reader in(data, structure);

    // An unreadable count reads as 0; a count of 0 or less reads no records.
    // It is read again while it runs into what is not scanned yet.
    int32_t count = 0;
    bool counted = false;
    do {
        in.MoveTo(0);
        counted = in.ReadInt(count);
    } while (in.Position() >= structure.Size() && scanner.More());
    if (!counted) count = 0;
    if (count > 0) {
        sink.Reserve(std::min<size_t>(static_cast<size_t>(count), structure.Capacity() / kMinRecordBytes + 1));
    }

    // The count is a claim, not a promise: records are read while the data
    // lasts. A record whose number cannot be read ends the list (nothing
    // after it is trusted to be aligned). A record whose number is read but
    // whose first name line is missing is not a record either: that is what a
    // count larger than the file looks like when the trailer "0" is taken for
    // a number. A record cut short after its first name is kept with the
    // fields that are there (the rest empty), since it holds the user's data,
    // and it is the last one.
    const size_t lines = master ? kIdField + 1 : kLineFields;
    const bool lists = structure.Listed() && structure.Mode() != ReaderMode::kCareful;
    for (int32_t i = 0; i < count; ++i) {
        if (lists) i += ReadPlainRecords(data, in, structure, lines, count - i, sink);
        if (i == count) break;
        // A record the lists did not settle: more of the data may settle it,
        // and the careful reading below needs all of it. Nothing before this
        // record is read again.
        if (lists) structure.ForgetBefore(in.Position());
        if (scanner.More()) {
            --i;  // the same record again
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
    lock.announced = std::max(count, 0);
    char marker = 0;
    const bool marked = in.ReadMarker(marker);
    if (marked && marker == kLockMark) {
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
    // The trailer of an open file is a "0" line; the records the count
    // announced end the data but for it.
    const bool trailer = !marked || marker == kLockMark || marker == Shifted('0');
    const size_t afterEnd = structure.Size() < structure.Capacity() ? structure.Capacity() - structure.Size() - 1 : 0;
    lock.leftOver = !trailer || !in.OnlySpaceLeft() || afterEnd > 0;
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

LockState ParseAppend(std::string& bytes, bool master, std::vector<CharacterRecord>& records,
                      bool numberByPosition) {
    Structure structure(bytes.data(), bytes.size());
    RecordSink sink(bytes.data(), records, numberByPosition);
    return ParseWith(bytes.data(), structure, nullptr, master, sink);
}

LockState ParseInto(const std::shared_ptr<char[]>& bytes, size_t size, bool master, RecordStore& store,
                    const FillFn& fill) {
    Structure structure(bytes.get(), size);
    StoreSink sink(store, store.AddShared(bytes, structure.SharedLf()), bytes.get(), master);
    return ParseWith(bytes.get(), structure, fill ? &fill : nullptr, master, sink);
}

Contents Parse(std::string_view bytes, bool master) {
    std::string copy(bytes);
    Contents result;
    LockState lock = ParseAppend(copy, master, result.records);
    result.locked = lock.locked;
    result.password = std::move(lock.password);
    return result;
}

namespace {

// White space as the reader's count skips it (blank lines included).
bool IsCountSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where the data the reader sees ends: at the first 0x1A.
std::string_view ReadableData(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1a')); }

}  // namespace

bool CountLineComplete(std::string_view bytes) {
    if (bytes.find('\x1a') != std::string_view::npos) return true;
    size_t p = 0;
    while (p < bytes.size() && IsCountSpace(bytes[p])) ++p;
    return bytes.find('\n', p) != std::string_view::npos;
}

bool StartsWithCount(std::string_view bytes) {
    bytes = ReadableData(bytes);
    if (bytes.empty()) return true;
    // The count as the reader takes it: white space, an optional '+', digits
    // that fit 32 bits; then only white space up to the end of its line.
    size_t p = 0;
    while (p < bytes.size() && IsCountSpace(bytes[p])) ++p;
    if (p < bytes.size() && bytes[p] == '+') ++p;
    const size_t digits = p;
    int64_t count = 0;
    for (; p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9'; ++p) {
        count = count * 10 + (bytes[p] - '0');
        if (count > INT32_MAX) return false;
    }
    if (p == digits) return false;
    for (; p < bytes.size() && bytes[p] != '\n'; ++p) {
        if (!IsCountSpace(bytes[p])) return false;
    }
    return true;
}

}  // namespace rosterfile
