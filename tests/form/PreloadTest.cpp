// The roster named on the command line is read on a thread while the window
// is built: what it reads must be exactly what reading the file itself
// gives, and a file changed since, another file or a file that is no roster
// is never taken.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Roster.h"
#include "TestUtil.h"
#include "form/RosterPreload.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// The lines of `order` as the character list shows them.
std::vector<std::string> ShownLines(SortedLines& order, const Roster& roster) {
    order.Show(roster.DisplayList());
    std::vector<std::string> lines;
    for (size_t row = 0; row < order.RowCount(); ++row) {
        const uint32_t line = order.RowLine(row);
        lines.push_back(order.Lines()[line].text + "#" + std::to_string(order.Lines()[line].number));
    }
    return lines;
}

// Writes a roster of the first `count` of three characters at `path`.
void WriteRoster(const std::string& path, size_t count, const std::string& lockPassword = std::string()) {
    const std::vector<CharacterRecord> three = {
        Rec(1, {"Ann", "", "Lee", "Annie", "30", "", "", "", "Dragon Tale"}),
        Rec(2, {"Bo", "", "Smith", "n/a", "41", "", "", "", "Sea Song"}, "line one\r\nline two"),
        Rec(3, {"Smita", "", "Rao", "Smiley", "22", "", "", "", "dragon tale"}),
    };
    Roster r;
    r.SetFilePath(path);
    for (size_t i = 0; i < count; ++i) r.AppendRecord(three[i]);
    r.m_locked = !lockPassword.empty();
    r.m_savePassword = lockPassword;
    ASSERT_EQ(r.Save(), SaveResult::Ok) << path;
}

class PreloadTest : public ::testing::Test {
protected:
    void TearDown() override { preload::Discard(); }
    TempDir m_dir;
};

TEST_F(PreloadTest, WhatIsReadAheadIsWhatLoadReads) {
    const std::string path = m_dir.File("ahead.tvkr");
    WriteRoster(path, 3, "Secr3t!");
    preload::Start(path);
    std::unique_ptr<PreloadedRoster> read = preload::Take(path);
    ASSERT_TRUE(read);

    Roster loaded;
    loaded.SetFilePath(path);
    ASSERT_EQ(loaded.Load(), LoadResult::Ok);
    loaded.BuildLastFirst();
    ASSERT_EQ(read->roster.RecordCount(), loaded.RecordCount());
    for (size_t i = 0; i < loaded.RecordCount(); ++i) {
        for (size_t f = 0; f < kRecordFieldCount; ++f) {
            EXPECT_EQ(read->roster.Records()[i].Field(static_cast<RecordField>(f)),
                      loaded.Records()[i].Field(static_cast<RecordField>(f)));
        }
    }
    EXPECT_TRUE(read->roster.m_locked);
    EXPECT_EQ(read->roster.m_loadedPassword, "Secr3t!");
    EXPECT_EQ(read->roster.DiskStamp(), loaded.DiskStamp());
    SortedLines fresh;
    EXPECT_EQ(ShownLines(read->order, read->roster), ShownLines(fresh, loaded));
    EXPECT_FALSE(preload::Take(path)) << "taken once";
}

// The window takes the roster read ahead into a roster of its own and the
// order into its list, and the thread's roster goes: the order then shows
// and follows the window's roster, and search as you type finds by the
// names as they are now.
TEST_F(PreloadTest, TakenOrderFollowsTheWindowsRoster) {
    const std::string path = m_dir.File("ahead.tvkr");
    WriteRoster(path, 3);
    preload::Start(path);
    std::unique_ptr<PreloadedRoster> read = preload::Take(path);
    ASSERT_TRUE(read);
    Roster window;
    window.AdoptLoaded(std::move(read->roster));
    SortedLines order = std::move(read->order);
    read.reset();
    window.BuildLastFirst();
    EXPECT_EQ(ShownLines(order, window),
              (std::vector<std::string>{"Lee, Ann#1", "Rao, Smita#3", "Smith, Bo#2"}));

    CharacterRecord renamed = window.GetRecord(0);
    renamed.SetLastName("Zed");
    window.ReplaceRecord(renamed, 0);
    window.BuildLastFirst();
    EXPECT_EQ(ShownLines(order, window),
              (std::vector<std::string>{"Rao, Smita#3", "Smith, Bo#2", "Zed, Ann#1"}));

    window.SearchByName("sm");
    ASSERT_NE(window.FoundRecords().bits, nullptr);
    EXPECT_EQ(window.ListedCount(), 2u);  // Smith, Bo and Smita, Rao
}

// A file changed after it was read ahead, another file, or a file that is
// not a roster: the window reads for itself.
TEST_F(PreloadTest, NothingIsTakenButTheUnchangedFileItself) {
    const std::string path = m_dir.File("ahead.tvkr");
    WriteRoster(path, 3);
    preload::Start(path);
    preload::Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Written over in place, as another program would.
    WriteRoster(m_dir.File("one.tvkr"), 1);
    WriteFile(path, ReadFile(m_dir.File("one.tvkr")));
    EXPECT_FALSE(preload::Take(path));

    preload::Start(path);
    EXPECT_FALSE(preload::Take(m_dir.File("other.tvkr")));
    EXPECT_FALSE(preload::Take(path)) << "the read is over either way";

    const std::string text = m_dir.File("notes.tvkr");
    WriteFile(text, "Dear diary,\n");
    preload::Start(text);
    EXPECT_FALSE(preload::Take(text));
}

}  // namespace
