// The roster file byte for byte: records in, exact bytes out; raw bytes in,
// records and lock state out; and every byte each kind of field can carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RosterFile.h"
#include "TestUtil.h"

using testutil::Describe;
using testutil::Rec;

namespace {

// n CR LF pairs: n empty lines, or the ends of n lines.
std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

struct WriteCase {
    const char* name;
    std::vector<CharacterRecord> records;
    bool master;
    bool locked;
    std::string password;
    std::string bytes;
};

TEST(RosterFileWrite, ExactBytes) {
    // One record numbered 1 with every field empty: its number line, 13 empty field lines, then
    // the notes terminator 0x02 and CR LF.
    const std::string emptyBlock = "1\r\n" + Lines(13) + "\x02\r\n";
    // Layout: the record count, then for each record its number, the one-line fields (13, or 14
    // with the ID in a master file) and the notes ending in 0x02. Then comes the trailer: "0" when
    // unlocked, or 0x01 followed by the scrambled password with no line end. Each field byte is
    // scrambled by adding 2, so "abc" is written "cde". An unlocked master file writes 0x01 and a
    // fixed scrambled string.
    const WriteCase cases[] = {
        {"empty roster", {}, false, false, "", "0\r\n0\r\n"},
        {"empty roster locked, empty password", {}, false, true, "", std::string("0\r\n\x01\r\n")},
        {"locked with a password, no line break at the end", {}, false, true, "pw", "0\r\n\x01\r\nry"},
        {"master, not locked", {}, true, false, "", "0\r\n\x01\r\nM\\RD"},
        {"master, locked", {}, true, true, "abc", "0\r\n\x01\r\ncde"},
        {"all fields empty", {Rec(1, {})}, false, false, "", "1\r\n" + emptyBlock + "0\r\n"},
        {"all fields empty, master has the ID line", {Rec(1, {})}, true, false, "",
         "1\r\n1\r\n" + Lines(14) + "\x02\r\n\x01\r\nM\\RD"},
        {"fields in file order, scrambled",
         {Rec(7, {"abc", "m", "l", "n", "1", "2", "e", "h", "s", "p", "g", "r", "x"}, "notes")},
         false, false, "",
         "1\r\n7\r\ncde\r\no\r\nn\r\np\r\n3\r\n4\r\ng\r\nj\r\nu\r\nr\r\ni\r\nt\r\nz\r\npqvgu\x02\r\n0\r\n"},
        {"ID written only in master files", {Rec(1, {"a"}, "", "ID1")}, false, false, "",
         "1\r\n1\r\nc" + Lines(13) + "\x02\r\n0\r\n"},
        {"notes line breaks become 0x0F 0x0C", {Rec(1, {}, "a\r\nb")}, false, false, "",
         "1\r\n1\r\n" + Lines(13) + "c\x0f\x0c" "d\x02\r\n0\r\n"},
        {"a byte that scrambles to LF is written CR LF", {Rec(1, {}, "\x08")}, false, false, "",
         "1\r\n1\r\n" + Lines(13) + "\r\n\x02\r\n0\r\n"},
        {"0xFE and 0xFF wrap to 0x00 and 0x01, 0x0B to a lone CR", {Rec(1, {"\xfe\xff\x0b"})}, false, false, "",
         std::string("1\r\n1\r\n\x00\x01\r", 9) + Lines(13) + "\x02\r\n0\r\n"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(rosterfile::Serialize(c.records, c.master, c.locked, c.password), c.bytes) << c.name;
    }
}

// The writer against the plainest possible one, on a roster large enough to
// be written in several pieces.
std::string PlainWrite(const std::vector<CharacterRecord>& records, bool master, bool locked, const std::string& pw) {
    // The text is built with LF line ends, and each LF is turned into CR LF at the end. This also
    // covers LF bytes that scrambling makes from 0x08.
    std::string text = std::to_string(records.size()) + "\n";
    auto scrambled = [](const std::string& s) {
        std::string out;
        // Adds 2 to each byte, wrapping 0xFE and 0xFF to 0x00 and 0x01.
        for (unsigned char c : s) out += static_cast<char>(c + 2);
        return out;
    };
    for (const CharacterRecord& r : records) {
        text += std::to_string(r.GetNumber()) + "\n";
        // 14 fields in master files (the ID included) and 13 otherwise, in RecordField order.
        for (int f = 0; f < (master ? 14 : 13); ++f) text += scrambled(r.Field(static_cast<RecordField>(f))) + "\n";
        text += scrambled(r.GetNotes()) + "\x02\n";
    }
    // The trailer is the password when locked, a fixed string for an unlocked master file, and "0"
    // otherwise.
    text += locked ? "\x01\n" + scrambled(pw) : master ? "\x01\n" + scrambled("KZPB") : "0\n";
    std::string bytes;
    for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return bytes;
}

// Where two large byte strings first differ (npos when equal), so a failure
// names a place instead of printing megabytes.
size_t FirstDifference(const std::string& a, const std::string& b) {
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // npos comes only when both strings end together with no mismatch. A string that is a prefix
    // of the other gives its own length.
    return diff.first == a.end() && diff.second == b.end() ? std::string::npos
                                                            : static_cast<size_t>(diff.first - a.begin());
}

TEST(RosterFileWrite, SameAsPlainWriterInEveryPiece) {
    std::mt19937 rng(3);
    std::vector<CharacterRecord> records;
    // 3000 records, numbered from -963 upward in steps of 37, so both negative and positive
    // numbers are written.
    for (int i = 1; i <= 3000; ++i) {
        CharacterRecord r;
        r.SetNumber(i * 37 - 1000);
        for (int f = 0; f < kRecordFieldCount; ++f) {
            // Random lowercase fields under 12 bytes and notes under 300, so the output is long.
            std::string v(rng() % (f == static_cast<int>(RecordField::Notes) ? 300 : 12), 'x');
            for (char& c : v) c = static_cast<char>('a' + rng() % 26);
            r.Field(static_cast<RecordField>(f)) = v;
        }
        records.push_back(r);
    }
    for (const bool master : {false, true}) {
        // Compared unlocked, for both ordinary and master files.
        EXPECT_EQ(FirstDifference(rosterfile::Serialize(records, master, false, ""), PlainWrite(records, master, false, "")),
                  std::string::npos)
            << master;
    }
    // Bytes that become LF (notes) and 0x02 (other fields), once early and
    // once in a later piece.
    records[5].SetNotes("a\x08" "b\x0b\x08");
    records[2900].SetNotes("\x08");
    records[2900].SetFirstName(std::string("\x00", 1));
    records[7].SetLastName(std::string("a\x00", 2));
    // This time the roster is locked, so the password trailer is compared too.
    EXPECT_EQ(FirstDifference(rosterfile::Serialize(records, false, true, "pw"), PlainWrite(records, false, true, "pw")),
              std::string::npos);
}

// Bytes the file cannot give back are refused, wherever they are, rather
// than written to lose the rest of the file on reading.
TEST(RosterFileWrite, RefusesBytesTheFileCannotGiveBack) {
    struct Case {
        const char* name;
        RecordField field;
        std::string value;
        bool master;
    };
    // 0x08 scrambles to LF and would split a one-line field. 0x00 scrambles to the 0x02 notes
    // terminator. 0x18 scrambles to 0x1A, which ends the data on reading.
    const Case cases[] = {
        {"0x08 in a one-line field", RecordField::LastName, "a\x08", false},
        {"0x08 in the ID", RecordField::Id, "\x08", true},
        {"0x00 in the notes", RecordField::Notes, std::string("a\x00", 2), false},
        {"0x18 in a one-line field", RecordField::Race, "\x18", false},
        {"0x18 in the notes", RecordField::Notes, "x\x18", false},
    };
    for (const Case& c : cases) {
        // Long notes, so that the last record is in a later piece.
        std::vector<CharacterRecord> records(2000, Rec(1, {"Ann", "", "Lee"}, std::string(200, 'n')));
        for (const size_t at : {size_t{0}, size_t{1999}}) {
            std::vector<CharacterRecord> bad = records;
            bad[at].Field(c.field) = c.value;
            // A refused roster gives an empty string, not a partial file.
            EXPECT_EQ(rosterfile::Serialize(bad, c.master, false, ""), "") << c.name << " at " << at;
        }
    }
    // The password is written scrambled as well, and is held to the same byte rule.
    EXPECT_EQ(rosterfile::Serialize({}, false, true, "p\x08w"), "");
    EXPECT_EQ(rosterfile::Serialize({}, false, true, "p\x18w"), "");
    // The ID of an ordinary file is not written, so it cannot spoil it.
    EXPECT_NE(rosterfile::Serialize({Rec(1, {"a"}, "", "\x08")}, false, false, ""), "");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    bool master;
    std::vector<CharacterRecord> records;
    bool locked;
    std::string password;
};

TEST(RosterFileRead, RecordsAndLockState) {
    const std::string block = "1\r\ncde\r\n" + Lines(12) + "pqvgu\x02\r\n";  // abc / notes
    // One record numbered 1, with first name "abc" stored as "cde", 12 empty fields and the notes
    // "notes".
    const CharacterRecord abc = Rec(1, {"abc"}, "notes");
    // Unlocked reads report a fixed default password, and an empty master file, or one without a
    // lock line, opens locked with its own fixed one. A lone LF also ends a line. Blank lines and
    // text after a number are skipped. A lone CR is data, and 0x1A ends the data. Bad counts never
    // invent records: a negative, non-numeric or over-32-bit count reads none, a cut-short record
    // keeps its fields, and the trailer "0" is not taken for a record number.
    const ReadCase cases[] = {
        {"empty file", "", false, {}, false, "Vell"},
        {"empty master file opens locked", "", true, {}, true, "KZPB"},
        {"empty roster", "0\r\n0\r\n", false, {}, false, "Vell"},
        {"master without lock line", "0\r\n0\r\n", true, {}, true, "KZPB"},
        {"locked, empty password", std::string("0\r\n\x01\r\n"), false, {}, true, ""},
        {"locked with password at end of file", "0\r\n\x01\r\nry", false, {}, true, "pw"},
        {"one record", "1\r\n" + block + "0\r\n", false, {abc}, false, "Vell"},
        {"master record with ID", "1\r\n1\r\ncde\r\n" + Lines(12) + "KF3\r\npqvgu\x02\r\n\x01\r\nM\\RD", true,
         {Rec(1, {"abc"}, "notes", "ID1")}, true, "KZPB"},
        {"LF alone also ends a line", "1\n1\ncde\n" + std::string(12, '\n') + "pqvgu\x02\n0\n", false, {abc}, false,
         "Vell"},
        {"blank lines and junk after the numbers", " \r\n 1\r\n\r\n 1 junk\r\ncde\r\n" + Lines(12) + "pqvgu\x02\r\n0\r\n",
         false, {abc}, false, "Vell"},
        {"lone CR is data; CR CR LF is CR then line end", "1\r\n1\r\nc\rd\r\r\n" + Lines(12) + "c\r\r\n\x02\r\n0\r\n",
         false, {Rec(1, {"a\x0b" "b\x0b"}, "a\x0b\x08")}, false, "Vell"},
        {"0x1A ends the data", "1\r\n1\r\ncd\x1a" "e\r\n" + Lines(12) + "\x02\r\n\x01\r\nry", false,
         {Rec(1, {"ab"})}, false, "Vell"},
        // Malformed files: never more records than the data holds.
        {"count of two billion over three lines", "2000000000\r\n1\r\ncde\r\n", false, {Rec(1, {"abc"})}, false,
         "Vell"},
        {"negative count reads no records", "-3\r\n" + block + "0\r\n", false, {}, false, "Vell"},
        {"count that is no number", "abc\r\n" + block, false, {}, false, "Vell"},
        {"count beyond 32 bits", "99999999999\r\n" + block, false, {}, false, "Vell"},
        {"count too high: trailer 0 is no record", "2\r\n" + block + "0\r\n", false, {abc}, false, "Vell"},
        {"count too high keeps the lock", "2\r\n" + block + "\x01\r\nry", false, {abc}, true, "pw"},
        {"count too low: the rest is no lock", "1\r\n" + block + block + "\x01\r\nry", false, {abc}, false, "Vell"},
        {"record cut short keeps what is there", "3\r\n" + block + "2\r\ncde\r\nfgh", false,
         {abc, Rec(2, {"abc", "def"})}, false, "Vell"},
        {"notes without terminator run to the end", "1\r\n1\r\n" + Lines(13) + "pqv", false, {Rec(1, {}, "not")},
         false, "Vell"},
        {"number without fields is dropped", "1\r\n1\r\n", false, {}, false, "Vell"},
        {"unreadable number ends the records", "2\r\n" + block + "x\r\n" + block, false, {abc}, false, "Vell"},
        {"numbers are read as the file has them", "1\r\n-7\r\ncde\r\n" + Lines(12) + "pqvgu\x02\r\n0\r\n", false,
         {Rec(-7, {"abc"}, "notes")}, false, "Vell"},
    };
    for (const ReadCase& c : cases) {
        // Parse takes the raw bytes and whether the file is a master file. Records, lock state and
        // password are all compared.
        const rosterfile::Contents got = rosterfile::Parse(c.bytes, c.master);
        EXPECT_EQ(Describe(got.records), Describe(c.records)) << c.name;
        EXPECT_EQ(got.locked, c.locked) << c.name;
        EXPECT_EQ(got.password, c.password) << c.name;
    }
}

// Every byte value a field can hold comes back unchanged, also where
// scrambling turns it into CR or LF next to the line breaks of the file.
// Excluded are the bytes the format cannot carry: 0x08 in a one-line field
// splits the line, 0x00 in the notes is the terminator, 0x18 ends the data.
std::vector<std::string> Values(const std::string& excluded) {
    std::vector<std::string> values;
    std::string all, tricky;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (excluded.find(c) != std::string::npos) continue;
        // Each allowed byte is placed at the start, doubled in the middle and at the end, between
        // x and y: for 0x41 that is "AxAAyA".
        values.push_back(std::string(1, c) + "x" + c + c + "y" + c);
        all += c;
    }
    // All allowed bytes also go into one value, in ascending and in descending order.
    values.push_back(all);
    values.push_back(std::string(all.rbegin(), all.rend()));
    // Runs of 0x0B and 0x08, which scramble to CR and LF, placed next to real line breaks. Each
    // run is kept only if all of its bytes are allowed for this kind of field.
    for (const char* s : {"\x0b\x08", "\x0b\x0b\x08\x08", "\x08\x0b", "\x0b\r\n", "\r\r\n\n"}) {
        std::string v = s;
        bool carried = true;
        for (char c : v) carried = carried && excluded.find(c) == std::string::npos;
        if (carried) values.push_back(v);
    }
    return values;
}

TEST(RosterFileRoundTrip, EveryByteEachFieldKindCarries) {
    // Built with an explicit length, because one of the two bytes is zero.
    const std::string lineExcluded("\x08\x18", 2);
    const std::string notesExcluded("\x00\x18", 2);
    struct Kind {
        const char* name;
        RecordField field;
        bool master;
        std::string excluded;
    };
    const Kind kinds[] = {
        {"first name", RecordField::FirstName, false, lineExcluded},
        {"race, the last line field", RecordField::Race, false, lineExcluded},
        {"ID in a master file", RecordField::Id, true, lineExcluded},
        {"notes", RecordField::Notes, false, notesExcluded},
        {"notes in a master file", RecordField::Notes, true, notesExcluded},
    };
    for (const Kind& k : kinds) {
        std::vector<CharacterRecord> records;
        for (const std::string& v : Values(k.excluded)) {
            // Other fields and an ID are set, so the tested field sits among non-empty neighbours.
            CharacterRecord r = Rec(static_cast<int32_t>(records.size() + 1), {"a", "b"}, "n", "i");
            r.Field(k.field) = v;
            // Ordinary files do not store the ID, so it is cleared for the comparison.
            if (!k.master) r.SetId("");
            records.push_back(r);
        }
        const std::string bytes = rosterfile::Serialize(records, k.master, false, "");
        const rosterfile::Contents back = rosterfile::Parse(bytes, k.master);
        EXPECT_EQ(Describe(back.records), Describe(records)) << k.name;
    }
    // Passwords may hold the same bytes as one-line fields, and they must come back through a
    // locked file unchanged.
    for (const std::string& pw : Values(lineExcluded)) {
        const rosterfile::Contents back = rosterfile::Parse(rosterfile::Serialize({Rec(1, {"a"})}, false, true, pw), false);
        EXPECT_TRUE(back.locked);
        EXPECT_EQ(back.password, pw);
    }
}

}  // namespace
