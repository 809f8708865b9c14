// Writes in the background as the window shows them: a change shows at once,
// the status bar says a write is under way until it has ended, a write that
// fails is told by the same message once it has, and Exit waits for it.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "DialogExpectations.h"
#include "ViewTestSupport.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

class BackgroundWriteTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        FormModel::AwaitEachWrite(false);
    }
    void TearDown() override {
        FormModel::AwaitEachWrite(true);
        ViewTest::TearDown();
    }

    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }
    // Runs the window's events until the write under way has ended and the
    // form has shown how.
    void UntilWritten() {
        for (int i = 0; i < 5000 && Doc().WriteUnderWay(); ++i) {
            wxMilliSleep(2);
            ProcessPendingEvents();
        }
        ProcessPendingEvents();
    }
    void AddCharacter(const wxString& first) {
        Click(IDC_ADD_BUTTON);
        Type(IDC_FIRST_NAME, first);
        Click(IDC_ADD_BUTTON);
    }
};

TEST_F(BackgroundWriteTest, AChangeShowsAtOnceAndTheStatusBarFollowsItsWrite) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    AddCharacter("Eve");
    // The form has the character before the window has heard of the write.
    EXPECT_EQ(Doc().m_roster.RecordCount(), 4u);
    EXPECT_FALSE(Doc().m_editing);
    EXPECT_EQ(Status(), wxString::Format(txt::kStatusWritingFormat, "three.tvkr"));
    UntilWritten();
    EXPECT_FALSE(Doc().WriteUnderWay());
    EXPECT_EQ(Status(), wxString::Format(txt::kStatusSavedFormat, "three.tvkr", 4ull) + txt::kStatusBackupKept);
    Roster onDisk;
    onDisk.SetFilePath(TempFile("three.tvkr").utf8_string());
    ASSERT_EQ(onDisk.Load(), LoadResult::Ok);
    EXPECT_EQ(onDisk.RecordCount(), 4u);
}

TEST_F(BackgroundWriteTest, AFailedWriteIsToldOnceItHasEndedAndExitAsks) {
    const wxString folder = TempFile("gone");
    ASSERT_TRUE(wxMkdir(folder));
    WriteBytes(folder + "/two.tvkr", RosterBytes({kThree[0], kThree[1]}));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(folder + "/two.tvkr"));
    ASSERT_TRUE(wxRenameFile(folder, TempFile("away")));
    AddCharacter("Eve");
    EXPECT_EQ(Doc().m_roster.RecordCount(), 3u);
    wxTEST_DIALOG(UntilWritten(), ExpectMessage(txt::kSaveFailed, txt::kSaveCaption));
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Doc().SaveArmed());
    EXPECT_EQ(Doc().m_roster.RecordCount(), 3u);  // nothing typed is lost
    const wxString unwritten = wxString::Format(txt::kUnwrittenFormat, "two.tvkr");
    wxTEST_DIALOG(EXPECT_FALSE(View().ConfirmExit()), ExpectMessage(unwritten, txt::kUnwrittenCaption, wxID_CANCEL));
}

// Exit while a write of a large roster runs waits for it.
TEST_F(BackgroundWriteTest, ExitWaitsForTheWriteUnderWay) {
    std::vector<Ch> many;
    for (int i = 0; i < 20000; ++i) many.push_back({"N" + std::to_string(i), "", "L", "", "", "", "", "", "", "", "",
                                                    "", "", std::string(1000, 'x')});
    OpenFile("many.tvkr", RosterBytes(many));
    AddCharacter("Eve");
    EXPECT_TRUE(View().ConfirmExit());
    EXPECT_FALSE(Doc().WriteUnderWay());
    Roster onDisk;
    onDisk.SetFilePath(TempFile("many.tvkr").utf8_string());
    ASSERT_EQ(onDisk.Load(), LoadResult::Ok);
    EXPECT_EQ(onDisk.RecordCount(), 20001u);
    EXPECT_TRUE(onDisk.LastLoad().Whole());
}

}  // namespace
