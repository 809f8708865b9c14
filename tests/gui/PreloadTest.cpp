// The roster named on the command line is read while the window is built;
// the window must then show exactly what opening the file by hand shows.
// What the read itself gives is checked in the form's tests.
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

class PreloadTest : public ViewTest {
protected:
    void TearDown() override {
        preload::Discard();
        ViewTest::TearDown();
    }
};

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
