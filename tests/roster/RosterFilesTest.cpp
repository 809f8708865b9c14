// Load and Save on disk: the file is replaced as a whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Roster.h"
#include "RosterFile.h"
#include "TestUtil.h"

using testutil::Describe;
using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

Roster MakeRoster(const std::string& path, int count) {
    Roster r;
    r.SetFilePath(path);
    for (int i = 1; i <= count; ++i) r.AppendRecord(Rec(i, {"First" + std::to_string(i), "", "Last"}, "line\r\nline"));
    return r;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(RosterFiles, SaveThenLoadGivesTheRosterBack) {
    TempDir dir;
    for (const char* name : {"a.tvkr", "a.qmnp", "a.QMNP"}) {
        Roster saved = MakeRoster(dir.File(name), 3);
        CharacterRecord withId = Rec(4, {"Id"}, "", "TOVIK9");
        saved.AppendRecord(withId);
        saved.m_locked = true;
        saved.m_savePassword = "secret";
        ASSERT_EQ(saved.Save(), SaveResult::Ok) << name;

        Roster loaded;
        loaded.SetFilePath(dir.File(name));
        ASSERT_EQ(loaded.Load(), LoadResult::Ok) << name;
        // Only files ending in "qmnp" (lower case) keep the IDs.
        if (!Roster::IsMasterPath(name)) withId.SetId("");
        std::vector<CharacterRecord> expected(saved.Records().begin(), saved.Records().end() - 1);
        expected.push_back(withId);
        EXPECT_EQ(Describe(loaded.Records()), Describe(expected)) << name;
        EXPECT_TRUE(loaded.m_locked);
        EXPECT_EQ(loaded.m_loadedPassword, "secret");
    }
}

TEST(RosterFiles, MasterKindIsDecidedByTheLastFourBytes) {
    const std::pair<const char*, bool> cases[] = {
        {"x.qmnp", true}, {"qmnp", true}, {"/a/b.tvkrqmnp", true}, {"x.QMNP", false},
        {"x.qmnP", false}, {"x.qmnp ", false}, {"mnp", false}, {"", false},
    };
    for (const auto& [path, master] : cases) EXPECT_EQ(Roster::IsMasterPath(path), master) << path;
}

TEST(RosterFiles, LoadAppendsRenumbersAndResetsIdentity) {
    TempDir dir;
    // Position numbers in the file that do not match the positions.
    WriteFile(dir.File("odd.tvkr"), rosterfile::Serialize({Rec(7, {"abc"}), Rec(7, {"def"})}, false, false, ""));
    Roster r;
    r.m_identity.SetName("Someone");
    r.SetFilePath(dir.File("odd.tvkr"));
    ASSERT_EQ(r.Load(), LoadResult::Ok);
    ASSERT_EQ(r.Load(), LoadResult::Ok);  // loading again appends
    ASSERT_EQ(r.RecordCount(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.Records()[i].GetNumber(), static_cast<int32_t>(i + 1));
    EXPECT_EQ(r.Records()[2].GetFirstName(), "abc");
    EXPECT_EQ(r.Records()[3].GetFirstName(), "def");
    EXPECT_EQ(r.m_identity.GetId(), "TOVIK0");
    EXPECT_EQ(r.m_identity.NextId(), "TOVIK1");
    EXPECT_EQ(r.m_identity.NextId(), "TOVIK2");
}

TEST(RosterFiles, LoadThatCannotOpenKeepsTheRoster) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder.tvkr"));
    for (const std::string& path : {dir.File("missing.tvkr"), dir.File("folder.tvkr")}) {
        Roster r = MakeRoster(path, 2);
        r.m_locked = true;
        r.m_loadedPassword = "before";
        EXPECT_EQ(r.Load(), LoadResult::CannotOpen) << path;
        EXPECT_EQ(r.RecordCount(), 2u);
        EXPECT_TRUE(r.m_locked);
        EXPECT_EQ(r.m_loadedPassword, "before");
        EXPECT_EQ(r.m_identity.GetId(), "TOVIK0");  // reset all the same
    }
}

// A failed save leaves the old file as it was and no temporary file behind.
TEST(RosterFiles, FailedSaveLeavesOldFileIntact) {
    TempDir dir;
    const std::string old = "old bytes";

    // The target is a folder: the final rename fails.
    std::filesystem::create_directory(dir.File("folder.tvkr"));
    EXPECT_EQ(MakeRoster(dir.File("folder.tvkr"), 1).Save(), SaveResult::Failed);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.tvkr")));

    // The folder does not exist: no temporary file can be made.
    EXPECT_EQ(MakeRoster(dir.File("none/a.tvkr"), 1).Save(), SaveResult::Failed);

    // The disk runs out in the middle of the write (a file size limit stands
    // in for a full disk; it holds for root too).
    WriteFile(dir.File("full.tvkr"), old);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveResult full = MakeRoster(dir.File("full.tvkr"), 50).Save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, SaveResult::Failed);
    EXPECT_EQ(ReadFile(dir.File("full.tvkr")), old);

    // A byte the file cannot give back.
    Roster unreadable = MakeRoster(dir.File("full.tvkr"), 3);
    CharacterRecord bad = unreadable.GetRecord(1);
    bad.SetNotes(std::string("\x00", 1));
    unreadable.ReplaceRecord(bad, 1);
    EXPECT_EQ(unreadable.Save(), SaveResult::Failed);
    EXPECT_EQ(ReadFile(dir.File("full.tvkr")), old);

    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.tvkr", "full.tvkr"}));
}

TEST(RosterFiles, SaveKeepsModeAndReplacesThroughLinks) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(MakeRoster(path, 1).Save(), SaveResult::Ok);
    EXPECT_EQ(ModeOf(path), 0640u);

    // A new file is created as any program creates one: 0666 less the umask.
    const mode_t oldMask = ::umask(027);
    const SaveResult created = MakeRoster(dir.File("new.tvkr"), 1).Save();
    ::umask(oldMask);
    ASSERT_EQ(created, SaveResult::Ok);
    EXPECT_EQ(ModeOf(dir.File("new.tvkr")), 0640u);

    std::filesystem::create_symlink(path, dir.File("link.tvkr"));
    Roster viaLink = MakeRoster(dir.File("link.tvkr"), 2);
    ASSERT_EQ(viaLink.Save(), SaveResult::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.tvkr")));
    EXPECT_EQ(ReadFile(path), rosterfile::Serialize(viaLink.Records(), false, false, ""));
}

TEST(RosterFiles, RemoveRecordRenumbersWritesAndRebuilds) {
    TempDir dir;
    Roster r = MakeRoster(dir.File("a.tvkr"), 3);
    r.m_displayMode = kSearchFirstName;
    ASSERT_EQ(r.RemoveRecord(0), SaveResult::Ok);
    ASSERT_EQ(r.RecordCount(), 2u);
    EXPECT_EQ(r.Records()[0].GetFirstName(), "First2");
    EXPECT_EQ(r.Records()[0].GetNumber(), 1);
    EXPECT_EQ(r.Records()[1].GetNumber(), 2);
    EXPECT_EQ(ReadFile(dir.File("a.tvkr")), rosterfile::Serialize(r.Records(), false, false, ""));
    ASSERT_EQ(r.DisplayList().size(), 2u);
    EXPECT_EQ(r.DisplayList()[0].m_text, "First2, Last");

    r.m_displayMode = kSearchStory;  // story mode leaves the list empty
    ASSERT_EQ(r.RemoveRecord(1), SaveResult::Ok);
    EXPECT_TRUE(r.DisplayList().empty());

    r.m_displayMode = kSearchLastName;
    ASSERT_EQ(r.RemoveRecord(0), SaveResult::Ok);
    EXPECT_EQ(r.RecordCount(), 0u);
    EXPECT_TRUE(r.DisplayList().empty());
    EXPECT_EQ(ReadFile(dir.File("a.tvkr")), "0\r\n0\r\n");

    Roster unwritable = MakeRoster(dir.File("none/a.tvkr"), 2);
    EXPECT_EQ(unwritable.RemoveRecord(0), SaveResult::Failed);
    EXPECT_EQ(unwritable.RecordCount(), 1u);
}

}  // namespace

// A file is whole when the reader took in everything it holds; anything less
// must not be written back over it. Files as rosters are written, an empty
// file and a bare count of 0 are whole.
TEST(RosterFiles, LoadTellsWhetherTheFileWasReadWhole) {
    TempDir dir;
    const auto written = [&](int count, bool locked, const std::string& name) {
        Roster r = MakeRoster(dir.File(name), count);
        r.m_locked = locked;
        r.m_savePassword = "pw";
        EXPECT_EQ(r.Save(), SaveResult::Ok);
        return ReadFile(dir.File(name));
    };
    const std::string eight = written(8, false, "eight.tvkr");
    const std::string lockedThree = written(3, true, "locked.tvkr");
    const std::string master = written(2, false, "m.qmnp");
    // A byte 0x1A inside the fourth record's first name: the data ends there,
    // and what came before it of that record is kept.
    std::string fourth = "First4";
    for (char& c : fourth) c = static_cast<char>(c + 2);
    std::string stray = eight;
    stray[eight.find(fourth) + 2] = '\x1a';
    std::string noise = "12\r\n";
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    std::string last = "First8";
    for (char& c : last) c = static_cast<char>(c + 2);
    std::string recordAfterCount = eight;  // the count says 7, 8 records follow
    recordAfterCount[0] = '7';  // the file's own digits are not scrambled

    struct Case {
        const char* what;
        std::string bytes;
        size_t read, announced;
        bool whole;
    };
    const Case cases[] = {
        {"as written", eight, 8, 8, true},
        {"locked, as written", lockedThree, 3, 3, true},
        {"master, as written", master, 2, 2, true},
        {"empty file", "", 0, 0, true},
        {"a count of 0", "0\r\n", 0, 0, true},
        {"a lone 0x1A at the end", eight + "\x1a", 8, 8, true},
        {"white space after the trailer", eight + "\r\n\r\n", 8, 8, true},
        {"a stray 0x1A", stray, 4, 8, false},
        {"a count, then noise", noise, 0, 12, false},
        {"a record more than the count", recordAfterCount, 7, 7, false},
        {"data after a final 0x1A", eight + "\x1a" + "more", 8, 8, false},
        {"cut in the last record's notes", eight.substr(0, eight.size() - 12), 8, 8, true},
        {"cut before the last record", eight.substr(0, eight.find(last) - 4), 7, 8, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.bytes == master ? "case.qmnp" : "case.tvkr";
        WriteFile(dir.File(name), c.bytes);
        Roster r;
        r.SetFilePath(dir.File(name));
        ASSERT_EQ(r.Load(), LoadResult::Ok) << c.what;
        EXPECT_EQ(r.LastLoad().read, c.read) << c.what;
        EXPECT_EQ(r.LastLoad().announced, c.announced) << c.what;
        EXPECT_EQ(r.LastLoad().Whole(), c.whole) << c.what;
    }
}
