// What Load refuses and what Save will not write over.
#include <gtest/gtest.h>

#include <filesystem>

#include "Backups.h"
#include "Roster.h"
#include "RosterFile.h"
#include "TestUtil.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

TEST(RosterGuard, OnlyAFileThatStartsWithACountIsARoster) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},                       // an empty file is an empty roster
        {"0\r\n0\r\n", true},
        {"12\r\n", true},
        {"  3  \r\nrest", true},
        {"7", true},
        {"\x1a" "anything", true},        // 0x1A ends the data at once
        {"2147483647\r\n", true},
        {"2147483648\r\n", false},        // does not fit
        {"-1\r\n", false},
        {"+1\r\n", true},                 // the reader takes a '+'
        {"\r\n3\r\n", true},              // and blank lines before the count
        {" \t\r\n\r\n  +42 \t\r\n", true},
        {"3\r\r\n", true},                // CR CR LF
        {"3\r\rx\r\n", false},
        {"\r\n\r\n", false},              // no count at all
        {"+\r\n", false},
        {"++1\r\n", false},
        {"+2147483648\r\n", false},
        {"\r\nDear diary,\r\n", false},
        {"1 2\r\n", false},
        {"Dear diary,\r\n", false},
        {"12 monkeys\r\n", false},
        {"\x89PNG\r\n\x1a\n", false},
        {"3x\r\n", false},
    };
    for (const auto& [bytes, roster] : cases) EXPECT_EQ(rosterfile::StartsWithCount(bytes), roster) << bytes;
}

// Rosters that other writers left with an unusual count line: Load takes
// them as the reader always did, instead of calling them not a roster.
TEST(RosterGuard, LoadOpensRostersWithAnUnusualCountLine) {
    TempDir dir;
    const std::string bytes =
        rosterfile::Serialize({Rec(1, {"Ann", "", "Lee"}, "n"), Rec(2, {"Bo", "", "Orr"}, "")}, false, false, "");
    const std::string rest = bytes.substr(bytes.find('\n') + 1);
    const std::string cases[] = {
        "\r\n\r\n  2\r\n" + rest,  // blank lines and spaces before the count
        "+2\r\n" + rest,
        "2\r\r\n" + rest,  // CR CR LF
    };
    for (const std::string& file : cases) {
        WriteFile(dir.File("r.tvkr"), file);
        Roster r;
        r.SetFilePath(dir.File("r.tvkr"));
        ASSERT_EQ(r.Load(), LoadResult::Ok) << file.substr(0, 8);
        ASSERT_EQ(r.RecordCount(), 2u) << file.substr(0, 8);
        EXPECT_EQ(r.GetRecord(0).GetLastName(), "Lee");
        EXPECT_EQ(r.GetRecord(1).GetFirstName(), "Bo");
        EXPECT_TRUE(r.LastLoad().Whole());
    }
}

TEST(RosterGuard, LoadRefusesWhatIsNotARosterAndKeepsTheRoster) {
    TempDir dir;
    WriteFile(dir.File("letter.tvkr"), "Dear diary,\r\ntoday\r\n");
    WriteFile(dir.File("empty.tvkr"), "");
    Roster r;
    r.AppendRecord(Rec(1, {"Kept"}));
    r.m_loadedPassword = "before";
    r.SetFilePath(dir.File("letter.tvkr"));
    EXPECT_EQ(r.Load(), LoadResult::NotARoster);
    EXPECT_EQ(r.RecordCount(), 1u);
    EXPECT_EQ(r.m_loadedPassword, "before");
    EXPECT_FALSE(r.DiskStamp().exists);

    r.SetFilePath(dir.File("empty.tvkr"));
    EXPECT_EQ(r.Load(), LoadResult::Ok);
    EXPECT_EQ(r.RecordCount(), 1u);  // appends nothing
    EXPECT_FALSE(r.m_locked);
}

// Two rosters on one file, as two windows would have: the second writer is
// told instead of writing over the first one's work.
TEST(RosterGuard, SaveDoesNotWriteOverAFileThatChangedOnDisk) {
    TempDir dir;
    const std::string path = dir.File("shared.tvkr");
    WriteFile(path, rosterfile::Serialize({Rec(1, {"Ann"})}, false, false, ""));
    Roster mine, theirs;
    for (Roster* r : {&mine, &theirs}) {
        r->SetFilePath(path);
        ASSERT_EQ(r->Load(), LoadResult::Ok);
    }
    theirs.AppendRecord(Rec(2, {"Bo"}));
    ASSERT_EQ(theirs.Save(), SaveResult::Ok);
    const std::string theirBytes = ReadFile(path);

    mine.AppendRecord(Rec(2, {"Cy"}));
    EXPECT_EQ(mine.Save(), SaveResult::ChangedOnDisk);
    EXPECT_EQ(ReadFile(path), theirBytes);
    // Their own writes go on: the file is still the one they wrote.
    theirs.AppendRecord(Rec(3, {"Di"}));
    EXPECT_EQ(theirs.Save(), SaveResult::Ok);

    // Read again, mine writes; a file that has gone is simply written again.
    mine.ClearRecords();
    ASSERT_EQ(mine.Load(), LoadResult::Ok);
    mine.AppendRecord(Rec(4, {"Cy"}));
    EXPECT_EQ(mine.Save(), SaveResult::Ok);
    ASSERT_TRUE(std::filesystem::remove(path));
    EXPECT_EQ(mine.Save(), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), rosterfile::Serialize(mine.Records(), false, false, ""));
}

// Before the first write of a run, the file as it was goes to the store.
TEST(RosterGuard, FirstSaveOfARunKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("cast.tvkr");
    const std::string before = rosterfile::Serialize({Rec(1, {"Ann"}), Rec(2, {"Bo"})}, false, false, "");
    WriteFile(path, before);
    fileio::BackupStore store(dir.File("backups"));
    Roster r;
    r.m_backups = &store;
    r.SetFilePath(path);
    ASSERT_EQ(r.Load(), LoadResult::Ok);
    ASSERT_EQ(r.RemoveRecord(0), SaveResult::Ok);
    ASSERT_EQ(r.RemoveRecord(0), SaveResult::Ok);
    const std::string newest = store.Newest(path);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(ReadFile(newest), before);
}

}  // namespace
