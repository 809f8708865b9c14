// The pictures of the user guide (res/help/images), taken from the real
// program with the sample roster. Not a test: scripts/help-pictures.sh runs it
// on a virtual display with a window manager, so that the pictures stay true
// to the form as it changes.
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

// Shows the dialog the command runs as the user sees it, and keeps a picture
// of it; then the command goes on as after `result`.
template <class T>
ExpectDialog<T> Picture(const char* name, std::function<void(T&)> fill = {}, int result = wxID_CANCEL) {
    return ExpectDialog<T>(
        [name, fill](T& dialog) {
            dialog.Show();
            if (fill) fill(dialog);
            SaveScreenshot(dialog, name);
            dialog.Hide();
        },
        result);
}

class GuidePictures : public ViewTest {
protected:
    void SetUp() override {
        if (!wxGetEnv("TVKR_SCREENSHOT_DIR", nullptr) || !wxGetEnv("TVKR_SAMPLE_ROSTER", &m_sample))
            GTEST_SKIP() << "run by scripts/help-pictures.sh";
        ViewTest::SetUp();
    }

    wxString m_sample;
};

TEST_F(GuidePictures, DISABLED_Take) {
    ASSERT_TRUE(wxCopyFile(m_sample, TempFile("Sample.tvkr")));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(TempFile("Sample.tvkr")));
    Frame().Raise();
    SaveScreenshot(Frame(), "form");

    // The Edit commands over a field, as the right button opens them.
    Field(IDC_FIRST_NAME)->SetFocus();
    Field(IDC_FIRST_NAME)->SelectAll();
    wxTimer picture;
    picture.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The menu runs a loop of its own: the picture is taken from here,
        // without letting events through, and the menu closed.
        const wxRect rect = Frame().GetScreenRect();
        const wxString crop = wxString::Format("%dx%d+%d+%d", rect.width, rect.height, rect.x, rect.y);
        wxString dir;
        wxGetEnv("TVKR_SCREENSHOT_DIR", &dir);
        const wxString path = wxFileName(dir, "context-menu.png").GetFullPath();
        const wxScopedCharBuffer cropArg = crop.utf8_str(), pathArg = path.utf8_str();
        const char* argv[] = {"import", "-window", "root", "-crop", cropArg.data(), pathArg.data(), nullptr};
        wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    picture.StartOnce(1500);
    wxUIActionSimulator mouse;
    mouse.MouseMove(Field(IDC_LAST_NAME)->GetScreenRect().GetPosition() + wxPoint(30, 8));
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    WaitUntil([&] { return !picture.IsRunning(); }, 5000);
    WaitUntil([] { return false; }, 500);

    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Wren");
    Type(IDC_LAST_NAME, "Halloway");
    Type(IDC_AGE, "24");
    Type(IDC_RACE, "Human");
    Type(IDC_NOTES, "Cartographer. Has never finished a map.");
    SaveScreenshot(Frame(), "adding");
    Click(IDC_BACK_BUTTON);

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_DOCUMENTED_STORIES),
                  Picture<documentedStories>("stories", [](documentedStories& d) {
                      auto* list = wxDynamicCast(d.FindWindow(IDC_STORY_LIST), wxListBox);
                      list->SetSelection(0);
                      list->SetSelection(2);
                  }));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_EXPORT), Picture<ExportingOptions>("export"));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), Picture<CTovikLockPack>("lock", [](CTovikLockPack& d) {
                      wxDynamicCast(d.FindWindow(IDC_PASSWORD_EDIT), wxTextCtrl)->SetValue("quill and ink");
                  }));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_ID_SETUP), Picture<AuthorID>("author-id", [](AuthorID& d) {
                      wxDynamicCast(d.FindWindow(IDC_AUTHOR_NAME), wxTextCtrl)->SetValue("Alexandra Quill");
                  }));

    // The IDs a master file keeps, for the member list.
    Roster& roster = Doc().m_roster;
    for (size_t i = 0; i < roster.RecordCount(); ++i) {
        CharacterRecord record = roster.GetRecord(i);
        record.SetId((i % 3 ? "TOVIK" : "ALEXA") + std::to_string(i + 1));
        roster.ReplaceRecord(record, i);
    }
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_MEMBER_ID_LIST), Picture<MemberIDDisplay>("member-ids", {}, wxID_OK));
}

}  // namespace
