// Help > Help...: the user guide opens in its own window, found first in the
// folder the program started in, then where it is installed or built.
#include <wx/filename.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "view/HelpCommands.h"

using namespace viewtest;

namespace {

wxHtmlHelpFrame* HelpFrame() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* frame = wxDynamicCast(w, wxHtmlHelpFrame); frame && !wxPendingDelete.Member(frame)) return frame;
    return nullptr;
}

class HelpTest : public ViewTest {
protected:
    void TearDown() override {
        SetHelpFolders(m_folders);
        ViewTest::TearDown();
    }
    // The folders looked in after the start-up folder, as the program has them.
    std::vector<wxString> m_folders = SetHelpFolders({});

    wxString BuiltBook() {
        SetHelpFolders(m_folders);
        const wxString book = FindHelpBook(std::string(TempFile("nowhere").fn_str()));
        SetHelpFolders({});
        return book;
    }
};

TEST_F(HelpTest, OpensTheGuideFoundInTheStartFolder) {
    const wxString built = BuiltBook();
    ASSERT_FALSE(built.empty()) << "the build makes the help book";
    ASSERT_TRUE(wxCopyFile(built, TempFile("TVKRHelp.htb")));

    SendMenuCommand(Frame(), ID_HELP_CONTENTS);
    wxHtmlHelpFrame* frame = HelpFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    wxHtmlWindow* page = frame->GetHelpWindow()->GetHtmlWindow();
    EXPECT_EQ(page->GetOpenedPage(), wxFileName::FileNameToURL(TempFile("TVKRHelp.htb")) + "#zip:index.html");
    EXPECT_EQ(page->GetOpenedPageTitle(), "Welcome");
    EXPECT_EQ(frame->GetTitle(), "TVKR Help - Welcome");

    // Asked again, the one window comes forward.
    SendMenuCommand(Frame(), ID_HELP_CONTENTS);
    EXPECT_EQ(HelpFrame(), frame);
}

TEST_F(HelpTest, StartFolderComesFirst) {
    const wxString built = BuiltBook();
    ASSERT_TRUE(wxMkdir(TempFile("installed")));
    ASSERT_TRUE(wxCopyFile(built, TempFile("installed/TVKRHelp.htb")));
    SetHelpFolders({TempFile("missing"), TempFile("installed")});
    const std::string start(m_cwd->Path().fn_str());
    EXPECT_EQ(FindHelpBook(start), TempFile("installed/TVKRHelp.htb"));
    ASSERT_TRUE(wxCopyFile(built, TempFile("TVKRHelp.htb")));
    EXPECT_EQ(FindHelpBook(start), TempFile("TVKRHelp.htb"));
}

TEST_F(HelpTest, MissingGuideIsTold) {
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_HELP_CONTENTS),
                  ExpectMessage("TVKR Help file not found.", "Missing Help File"));
    EXPECT_EQ(HelpFrame(), nullptr);

    // A file of that name that is no help book is as good as none.
    WriteBytes(TempFile("TVKRHelp.htb"), "not a zip archive");
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_HELP_CONTENTS),
                  ExpectMessage("TVKR Help file not found.", "Missing Help File"));
    EXPECT_EQ(HelpFrame(), nullptr);
}

}  // namespace
