// The roster named on the command line is read while the window is built;
// the window must then show exactly what reading the file itself shows, and
// never a file as it was before someone changed it.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Roster.h"
#include "ViewTestSupport.h"
#include "app/CBRAXDoc.h"
#include "form/RosterPreload.h"

using namespace viewtest;

namespace {

std::string FsPath(const wxString& path) { return std::string(path.fn_str()); }

// The lines of `order` as the character list shows them.
std::vector<std::string> ShownLines(SortedLines& order, const Roster& roster) {
    std::vector<uint32_t> rows;
    order.Show(roster.DisplayList(), rows);
    std::vector<std::string> lines;
    for (uint32_t row : rows) lines.push_back(order.Lines()[row].text + "#" + std::to_string(order.Lines()[row].number));
    return lines;
}

class PreloadTest : public ViewTest {
protected:
    void TearDown() override {
        preload::Discard();
        ViewTest::TearDown();
    }
};

TEST_F(PreloadTest, WhatIsReadAheadIsWhatLoadReads) {
    const wxString path = TempFile("ahead.tvkr");
    WriteBytes(path, RosterBytes(kThree, LockedTrailer("Secr3t!")));
    preload::Start(FsPath(path));
    std::unique_ptr<PreloadedRoster> read = preload::Take(FsPath(path));
    ASSERT_TRUE(read);

    Roster loaded;
    loaded.SetFilePath(FsPath(path));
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
    EXPECT_FALSE(preload::Take(FsPath(path))) << "taken once";
}

// A file changed after it was read ahead, another file, or a file that is
// not a roster: the window reads for itself.
TEST_F(PreloadTest, NothingIsTakenButTheUnchangedFileItself) {
    const wxString path = TempFile("ahead.tvkr");
    WriteBytes(path, RosterBytes(kThree));
    preload::Start(FsPath(path));
    preload::Wait();
    wxMilliSleep(20);
    WriteBytes(path, RosterBytes({kThree[0]}));
    EXPECT_FALSE(preload::Take(FsPath(path)));

    preload::Start(FsPath(path));
    EXPECT_FALSE(preload::Take(FsPath(TempFile("other.tvkr"))));
    EXPECT_FALSE(preload::Take(FsPath(path))) << "the read is over either way";

    const wxString text = TempFile("notes.tvkr");
    WriteBytes(text, "Dear diary,\n");
    preload::Start(FsPath(text));
    EXPECT_FALSE(preload::Take(FsPath(text)));
}

// Opened from the command line, the file is what opening it by hand shows,
// and a locked file keeps its password when saved.
TEST_F(PreloadTest, CommandLineFileShowsAsOpenedByHand) {
    const std::string bytes = RosterBytes(kThree, LockedTrailer("Secr3t!"));
    const wxString path = TempFile("locked.tvkr");
    WriteBytes(path, bytes);
    OpenFile("locked.tvkr", bytes);
    const std::vector<std::string> byHand = Lines();
    const std::string selected = SelectedLine();

    StartMainWindow(path);
    EXPECT_EQ(Lines(), byHand);
    EXPECT_EQ(SelectedLine(), selected);
    EXPECT_EQ(Caption(), CaptionOf("locked.tvkr - File Locked"));
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Ann");
    SendMenuCommand(Frame(), ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(Doc().m_backups.Newest(FsPath(path)).empty()) << "the first write keeps a backup";
}

// What the thread cannot read (a FIFO that nobody writes, a device, a
// folder) ends its read at once: the window says the file did not load and
// starts a new roster, as it did before there was a thread.
TEST_F(PreloadTest, CommandLineNamesThatAreNoFileAreRefusedWithoutWaiting) {
    ASSERT_TRUE(wxMkdir(TempFile("folder.tvkr")));
    ASSERT_EQ(::mkfifo(TempFile("fifo.tvkr").fn_str(), 0600), 0);
    for (const wxString& path : {TempFile("fifo.tvkr"), wxString("/dev/zero"), TempFile("folder.tvkr")}) {
        wxTEST_DIALOG(StartMainWindow(path), ExpectMessage(txt::kLoadFailed, txt::kLoadCaption));
        EXPECT_EQ(Caption(), CaptionOf("Untitled - File Unlocked")) << path;
        EXPECT_TRUE(Lines().empty()) << path;
    }
}

}  // namespace
