// The roster as it keeps its records: Load reading in place, the name index
// of search as you type, the lists of everyone brought up to date from
// build to build, and the read-back of an edit done in memory.
#include <gtest/gtest.h>

#include <random>

#include "CodePage.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterFile.h"
#include "RosterScan.h"
#include "TestUtil.h"

using testutil::Describe;
using testutil::Rec;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Field text with the bytes that make a layout interesting: ones that
// scramble to CR, LF, 0x02 or 0x1A where the file can carry them,
// apostrophes, accents, and the notes' CR LF.
std::string RandomText(std::mt19937& rng, size_t maxLength, bool notes) {
    static const std::string pieces[] = {"a", "B", "zoe", "'", "\xc9", "\xe9", " ", "n/a", "N/A", "\x0b", "\x0d\x0a",
                                         "\x0a", "\x1a", "\x1c", "\x02"};
    std::string text;
    const size_t length = rng() % (maxLength + 1);
    while (text.size() < length) {
        text += pieces[rng() % std::size(pieces)];
        // 0x08 (LF) and 0x00 (0x02) only where the file keeps them.
        if (rng() % 16 == 0) text += notes ? '\x08' : '\x00';
    }
    return text;
}

CharacterRecord RandomRecord(std::mt19937& rng, int32_t number) {
    CharacterRecord r;
    for (int f = 0; f < kRecordFieldCount; ++f) {
        const RecordField field = static_cast<RecordField>(f);
        r.Field(field) = RandomText(rng, field == RecordField::Notes ? 40 : 6, field == RecordField::Notes);
    }
    r.SetNumber(number);
    return r;
}

std::vector<std::string> DisplayNames(const Roster& r) {
    std::vector<std::string> names;
    for (const RecordRef record : r.Records()) names.push_back(record.GetDisplayName());
    return names;
}

TEST(RosterStore, AdoptingTheWrittenFileIsReadingItBack) {
    TempDir dir;
    std::mt19937 rng(5);
    for (const char* name : {"a.tvkr", "a.qmnp"}) {
        for (bool locked : {false, true}) {
            const std::string path = dir.File(name);
            Roster written;
            written.SetFilePath(path);
            // Numbers as a careless caller leaves them, and IDs (an ordinary
            // file does not keep them).
            for (int32_t number : {7, 7, 0, -3, 2}) {
                CharacterRecord r = RandomRecord(rng, number);
                r.SetId(written.m_identity.NextId());
                written.AppendRecord(r);
            }
            written.BuildLastFirst();
            written.ReplaceRecord(RandomRecord(rng, 9), 1);
            written.m_locked = locked;
            written.m_savePassword = "pass\x0b";
            written.m_loadedPassword = "old";
            ASSERT_EQ(written.Save(), SaveResult::Ok) << name;
            written.AdoptWrittenFile();

            Roster read;
            read.SetFilePath(path);
            ASSERT_EQ(read.Load(), LoadResult::Ok);
            const std::string what = std::string(name) + (locked ? " locked" : "");
            EXPECT_EQ(Describe(written.Records()), Describe(read.Records())) << what;
            EXPECT_EQ(DisplayNames(written), DisplayNames(read)) << what;
            EXPECT_EQ(written.m_locked, read.m_locked) << what;
            EXPECT_EQ(written.m_loadedPassword, read.m_loadedPassword) << what;
            EXPECT_EQ(written.m_identity.GetName(), read.m_identity.GetName());
            EXPECT_EQ(written.m_identity.GetNumber(), read.m_identity.GetNumber());
            EXPECT_TRUE(written.DiskStamp() == fileio::StampOf(path)) << what;
            // The next save takes the file for its own.
            EXPECT_EQ(written.Save(), SaveResult::Ok) << what;
        }
    }
}

// The store knows without looking whether every number is its record's
// place, through every kind of change, on copies too; a read file's records
// are numbered in order.
TEST(RosterStore, KnowsWhetherNumbersAreInOrder) {
    std::mt19937 rng(8);
    const auto inOrder = [](const RecordStore& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s.Number(i) != static_cast<int32_t>(i + 1)) return false;
        }
        return true;
    };
    RecordStore store;
    std::vector<RecordStore> copies;
    for (int step = 0; step < 2000; ++step) {
        const size_t n = store.size();
        // Mostly the number a record should have, now and then one off.
        const auto number = [&](size_t place) { return static_cast<int32_t>(place + 1) + (rng() % 4 ? 0 : 1); };
        switch (rng() % 6) {
            case 0:
            case 1: store.Append(Rec(number(n), {"A"})); break;
            case 2:
                if (n) {
                    const size_t i = rng() % n;
                    store.Replace(i, Rec(number(i), {"B"}));
                }
                break;
            case 3:
                if (n) {
                    const size_t i = rng() % n;
                    store.SetNumber(i, number(i));
                }
                break;
            case 4:
                if (n) store.Erase(rng() % n);
                break;
            default:
                if (rng() % 20 == 0) store.Clear();
                if (rng() % 4 == 0) copies.push_back(store);
                break;
        }
        ASSERT_EQ(store.NumbersInOrder(), inOrder(store)) << "step " << step;
    }
    for (const RecordStore& copy : copies) EXPECT_EQ(copy.NumbersInOrder(), inOrder(copy));

    TempDir dir;
    Roster written;
    written.SetFilePath(dir.File("n.tvkr"));
    for (int32_t number : {5, 5, 0}) written.AppendRecord(Rec(number, {"C"}));
    EXPECT_FALSE(written.Store().NumbersInOrder());
    ASSERT_EQ(written.Save(), SaveResult::Ok);
    written.AdoptWrittenFile();
    EXPECT_TRUE(written.Store().NumbersInOrder());
    Roster read;
    read.SetFilePath(dir.File("n.tvkr"));
    ASSERT_EQ(read.Load(), LoadResult::Ok);
    EXPECT_TRUE(read.Store().NumbersInOrder());
    EXPECT_EQ(Describe(read.Records()), Describe(written.Records()));
}

// Up to `most` random records, some blank, written and then damaged: bytes changed, cut
// short, line breaks and ends of data where they do not belong, a count that
// is off, a record's number made long.
std::string DamagedFile(std::mt19937& rng, int most, bool master, bool locked) {
    std::vector<CharacterRecord> records;
    const int count = static_cast<int>(rng() % (most + 1));
    for (int i = 0; i < count; ++i) {
        // Some blank: lines of nothing but their line breaks.
        records.push_back(rng() % 4 ? RandomRecord(rng, i + 1) : Rec(i + 1, {}));
    }
    std::string bytes = rosterfile::Serialize(records, master, locked, "pw");
    for (int k = static_cast<int>(rng() % 4); k > 0 && !bytes.empty(); --k) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 6) {
            case 5: {
                // Where a record starts, after the 0x02 and line break of the
                // one before.
                const size_t start = bytes.find("\x02\r\n", at);
                if (start != std::string::npos) bytes.insert(start + 3, std::string(7 + rng() % 4, '9'));
                break;
            }
            case 0: bytes[at] = static_cast<char>(rng()); break;
            case 1: bytes.resize(at); break;
            case 2: bytes.insert(at, rng() % 2 ? "\r\n" : "\n"); break;
            case 3: bytes.insert(at, 1, rng() % 2 ? '\x1a' : '\x02'); break;
            case 4: bytes.replace(0, bytes.find('\r'), std::to_string(rng() % 9)); break;
        }
    }
    return bytes;
}

// Load keeps records where it read them; Parse makes records of their own.
// Both must see the same file, whatever it holds.
TEST(RosterStore, LoadReadsWhatParseReads) {
    TempDir dir;
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        const bool master = round % 3 == 0;
        const std::string bytes = DamagedFile(rng, 5, master, round % 4 == 0);
        if (!rosterfile::StartsWithCount(bytes)) continue;
        const std::string path = dir.File(master ? "f.qmnp" : "f.tvkr");
        WriteFile(path, bytes);
        Roster loaded;
        loaded.SetFilePath(path);
        ASSERT_EQ(loaded.Load(), LoadResult::Ok) << round;

        rosterfile::Contents parsed = rosterfile::Parse(bytes, master);
        for (size_t i = 0; i < parsed.records.size(); ++i) parsed.records[i].SetNumber(static_cast<int32_t>(i + 1));
        ASSERT_EQ(Describe(loaded.Records()), Describe(parsed.records)) << "round " << round;
        EXPECT_EQ(loaded.m_locked, parsed.locked) << round;
        EXPECT_EQ(loaded.m_loadedPassword, parsed.password) << round;
    }
}

// The reader scans a file a piece at a time, takes records laid out as files
// are written from its lists, and reads the others the careful way. Whatever
// the file, with the processor's widest instructions or without, the records
// are those of the careful way with the whole file scanned at once.
TEST(RosterFile, ShortcutsAndPiecesReadWhatCarefulReadingReads) {
    std::mt19937 rng(23);
    for (int round = 0; round < 300; ++round) {
        const bool master = round % 3 == 0;
        // Some larger than the pieces the reader takes at a time.
        const std::string bytes = DamagedFile(rng, round % 30 ? 30 : 4000, master, round % 4 == 0);
        using rosterfile::detail::ReaderMode;
        rosterfile::detail::SetReaderMode(ReaderMode::kCareful);
        const rosterfile::Contents careful = rosterfile::Parse(bytes, master);
        for (ReaderMode mode : {ReaderMode::kPlainCode, ReaderMode::kFastest}) {
            rosterfile::detail::SetReaderMode(mode);
            const rosterfile::Contents listed = rosterfile::Parse(bytes, master);
            ASSERT_EQ(Describe(listed.records), Describe(careful.records)) << "round " << round;
            EXPECT_EQ(listed.locked, careful.locked) << round;
            EXPECT_EQ(listed.password, careful.password) << round;
        }
    }
}

// A roster whose line breaks were changed to LF alone reads as the file it
// came from, also the careful way (which once took time that grew with the
// square of the size: the speed is roster_bench's to watch).
TEST(RosterStore, LineFeedsAloneReadLikeCrLf) {
    TempDir dir;
    std::vector<CharacterRecord> records;
    for (int i = 0; i < 200000; ++i) {
        // 0x08 is what the file writes as a line break in the notes.
        records.push_back(Rec(i + 1, {"Ann", "", "Lee" + std::to_string(i)}, "a\x08" "b"));
    }
    const std::string crlf = rosterfile::Serialize(records, false, true, "pw");
    std::string lf;
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) lf += crlf[i];
    }
    const std::vector<std::string> expected = Describe(rosterfile::Parse(crlf, false).records);
    using rosterfile::detail::ReaderMode;
    for (ReaderMode mode : {ReaderMode::kCareful, ReaderMode::kFastest}) {
        rosterfile::detail::SetReaderMode(mode);
        const rosterfile::Contents read = rosterfile::Parse(lf, false);
        ASSERT_EQ(Describe(read.records), expected);
        EXPECT_TRUE(read.locked);
        EXPECT_EQ(read.password, "pw");
    }

    const std::string path = dir.File("lf.tvkr");
    WriteFile(path, lf);
    Roster loaded;
    loaded.SetFilePath(path);
    ASSERT_EQ(loaded.Load(), LoadResult::Ok);
    EXPECT_EQ(Describe(loaded.Records()), expected);
}

// Load reads a file a piece at a time and tells a roster by its first line,
// however long that line is.
TEST(RosterStore, FirstLineTellsARoster) {
    TempDir dir;
    const std::string path = dir.File("f.tvkr");
    WriteFile(path, "Dear diary,\n" + std::string(3u << 20, 'x'));
    Roster diary;
    diary.SetFilePath(path);
    EXPECT_EQ(diary.Load(), LoadResult::NotARoster);
    EXPECT_EQ(diary.RecordCount(), 0u);

    // A count with 10,000 blanks before it, more than the first piece holds.
    const std::string bytes = rosterfile::Serialize({Rec(1, {"Ann", "", "Lee"}, "n")}, false, false, "");
    WriteFile(path, std::string(10000, ' ') + bytes);
    Roster roster;
    roster.SetFilePath(path);
    ASSERT_EQ(roster.Load(), LoadResult::Ok);
    ASSERT_EQ(roster.RecordCount(), 1u);
    EXPECT_EQ(roster.GetRecord(0).GetLastName(), "Lee");
}

// A field longer than the store's short offsets reach.
TEST(RosterStore, HugeFieldsComeBackWhole) {
    TempDir dir;
    const std::string path = dir.File("big.tvkr");
    Roster r;
    r.SetFilePath(path);
    r.AppendRecord(Rec(1, {"Ann", "", "Lee"}, "short"));
    r.AppendRecord(Rec(2, {std::string(70000, 'F'), "", "Kim"}, std::string(140000, 'n') + "\r\nend"));
    r.AppendRecord(Rec(3, {"Bo", "", "Orr"}, ""));
    ASSERT_EQ(r.Save(), SaveResult::Ok);

    Roster loaded;
    loaded.SetFilePath(path);
    ASSERT_EQ(loaded.Load(), LoadResult::Ok);
    EXPECT_EQ(Describe(loaded.Records()), Describe(r.Records()));
    loaded.SearchByName("ffff");
    ASSERT_EQ(loaded.DisplayList().size(), 1u);
    EXPECT_EQ(loaded.DisplayList()[0].m_number, 2);
    // Replaced and removed, the others stay as they were.
    loaded.ReplaceRecord(Rec(2, {"Cy", "", "Kim"}, std::string(90000, 'm')), 1);
    ASSERT_EQ(loaded.RemoveRecord(0), SaveResult::Ok);
    ASSERT_EQ(loaded.RecordCount(), 2u);
    EXPECT_EQ(loaded.GetRecord(0).GetNotes(), std::string(90000, 'm'));
    EXPECT_EQ(loaded.GetRecord(1).GetFirstName(), "Bo");
}

// Search as you type, done the plain way over every record.
std::vector<std::string> SearchedThePlainWay(const Roster& r, const std::string& text) {
    std::string key;
    for (char c : cp1252::Lower(text)) {
        if (c != ' ' && c != ',') key += c;
    }
    const auto starts = [&key](const std::string& a, const std::string& b) {
        return cp1252::Lower(a + b).compare(0, key.size(), key) == 0 && (a + b).size() >= key.size();
    };
    const auto isNa = [](const std::string& s) { return s == "n/a" || s == "N/A"; };
    std::vector<std::string> found;
    for (size_t i = 0; i < r.RecordCount(); ++i) {
        const CharacterRecord c = r.GetRecord(i);
        const std::string first = c.GetFirstName(), last = c.GetLastName(), nick = c.GetNickName();
        if (starts(first, last) || starts(last, first) || (!isNa(nick + last) && starts(nick, last)) ||
            (!isNa(last + nick) && starts(last, nick))) {
            found.push_back(last + ", " + first);
        }
    }
    return found;
}

TEST(RosterStore, SearchFindsWhatAPlainSearchFinds) {
    std::mt19937 rng(3);
    const std::string names[] = {"", "A", "an", "Ann", "ANNA", "n/a", "N/A", "N/a", "n", "/a", "O'Neil", "\xc9mile",
                                 "\xe9m", "Zo\xeb"};
    Roster r;
    for (int i = 0; i < 300; ++i) {
        r.AppendRecord(Rec(i + 1, {names[rng() % std::size(names)], "", names[rng() % std::size(names)],
                                   names[rng() % std::size(names)]}));
    }
    // Keys of one to six letters: the index compares up to four itself.
    const std::string keys[] = {"a",   "an",  "AnnA", "n/",    "n/a", "na", "o'",   "\xe9",  "\xc9M", "annn/a",
                                "z",   "q",   "n,/a", "ann",   "ana", "aa", "annan", "o'n",  "o'ne",  "O'Neia",
                                "\xe9mi", "n/an", "zo\xeb", "zo\xeb" "a", "aan"};
    for (const std::string& key : keys) {
        r.SearchByName(key);
        std::vector<std::string> shown;
        for (const DisplayEntry& e : r.DisplayList()) shown.push_back(e.m_text);
        std::vector<std::string> expected = SearchedThePlainWay(r, key);
        if (expected.empty()) {
            for (size_t i = 0; i < r.RecordCount(); ++i) {
                expected.push_back(r.GetRecord(i).GetLastName() + ", " + r.GetRecord(i).GetFirstName());
            }
        }
        EXPECT_EQ(shown, expected) << key;
    }
}

// The list of everyone, built from scratch.
std::vector<DisplayEntry> BuiltAfresh(const Roster& r, int32_t form) {
    Roster fresh;
    for (size_t i = 0; i < r.RecordCount(); ++i) fresh.AppendRecord(r.GetRecord(i));
    if (form == kSearchFirstName) fresh.BuildFirstLast();
    if (form == kSearchLastName) fresh.BuildLastFirst();
    if (form == kSearchNickName) fresh.BuildNickLast();
    return fresh.DisplayList().Entries();
}

std::vector<std::string> Texts(const std::vector<DisplayEntry>& entries) {
    std::vector<std::string> texts;
    for (const DisplayEntry& e : entries) texts.push_back(std::to_string(e.m_number) + " " + e.m_text);
    return texts;
}

// Whatever happens to the records between builds, a list of everyone is
// what building it afresh gives, and a list it once was, brought up to date
// with the entries it says changed, is that list too.
TEST(RosterStore, ListsOfEveryoneFollowEveryChange) {
    std::mt19937 rng(17);
    const std::string names[] = {"Ann", "Bo", "n/a", "", "Cy", "O'Neil"};
    auto person = [&](int32_t number) {
        return Rec(number, {names[rng() % 6], "", names[rng() % 6], names[rng() % 6], std::to_string(rng() % 90)});
    };
    Roster r;
    struct Seen {
        uint64_t version = 0;
        std::vector<DisplayEntry> entries;
    } seen[3];
    for (int step = 0; step < 600; ++step) {
        const size_t n = r.RecordCount();
        switch (rng() % 9) {
            case 0:
            case 1: r.AppendRecord(person(static_cast<int32_t>(n + 1))); break;
            case 2:
                if (n) r.ReplaceRecord(person(static_cast<int32_t>(rng() % n + 1)), rng() % n);  // names or number
                break;
            case 3:
                if (n) {  // only a field no line shows
                    const size_t i = rng() % n;
                    CharacterRecord c = r.GetRecord(i);
                    c.SetAge("x" + c.GetAge());
                    r.ReplaceRecord(c, i);
                }
                break;
            case 4:
                if (n) r.RemoveRecord(rng() % n);
                break;
            case 5: r.SearchByName(names[rng() % 6]); break;
            case 6: {  // another roster's history, then back
                Roster other = r;
                other.AppendRecord(person(static_cast<int32_t>(n + 1)));
                other.BuildLastFirst();
                if (rng() % 2) r = other;
                break;
            }
            case 7:
                if (rng() % 8 == 0) r.ClearRecords();
                break;
            default: break;
        }
        const int32_t form = static_cast<int32_t>(rng() % 3);
        if (form == kSearchFirstName) r.BuildFirstLast();
        if (form == kSearchLastName) r.BuildLastFirst();
        if (form == kSearchNickName) r.BuildNickLast();
        const DisplayList& list = r.DisplayList();
        ASSERT_TRUE(list.Complete());
        ASSERT_EQ(Texts(list.Entries()), Texts(BuiltAfresh(r, form))) << "step " << step;

        std::vector<uint32_t> changed;
        Seen& was = seen[form];
        if (list.ChangedSince(was.version, changed)) {
            was.entries.resize(list.size());
            for (uint32_t c : changed) was.entries[c] = list[c];
            ASSERT_EQ(Texts(was.entries), Texts(list.Entries())) << "step " << step;
        }
        was = {list.Version(), list.Entries()};
    }
}

}  // namespace
