// The about box: what it shows and that nothing in it is cut off.
#include <wx/button.h>
#include <wx/stattext.h>

#include "GuiTestSupport.h"
#include "Texts.h"
#include "app/CAboutBox.h"
#include "resource.h"

// RunAboutBox is called inside wxTEST_DIALOG, so its modal box is caught and the lambda reads the
// version label, the caption and the OK button while the box is still open. The value the box
// returns must then be wxID_OK.
TEST(AboutBoxTest, ShowsTheVersionUnderItsCaption) {
    wxString version, caption;
    bool okHasPicture = false;
    int result = 0;
    wxTEST_DIALOG(result = RunAboutBox(nullptr), ExpectDialog<CAboutBox>([&](CAboutBox& box) {
                      version = box.FindWindow(IDC_ABOUT_VERSION)->GetLabel();
                      caption = box.GetTitle();
                      auto* ok = wxDynamicCast(box.FindWindow(wxID_OK), wxButton);
                      // ok is null when the window with id wxID_OK is not a wxButton, so in that
                      // case okHasPicture stays false and nothing is dereferenced.
                      okHasPicture = ok && ok->GetBitmap().IsOk();
                  }));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(version, "2.1.1.1");
    EXPECT_EQ(caption, txt::kAboutCaption);
    EXPECT_TRUE(okHasPicture);
}

TEST(AboutBoxTest, NothingIsCutOffOrOverlapping) {
    auto* box = new CAboutBox(nullptr, txt::kVersion);
    // The box is shown modeless with Show rather than run modally, so the test can measure it once
    // it is laid out. WaitUntil holds the test until the box is really on screen.
    box->Show();
    WaitUntil([&] { return box->IsShownOnScreen(); });

    const wxSize client = box->GetClientSize();
    // 250x54 is in dialog units and is turned into pixels through the box's own font. The minimum
    // client size therefore grows with the font.
    const wxSize templateSize = box->ConvertDialogToPixels(wxSize(250, 54));
    EXPECT_GE(client.x, templateSize.x);
    EXPECT_GE(client.y, templateSize.y);

    const wxRect inside(client);
    const wxWindowList& children = box->GetChildren();
    for (const wxWindow* child : children) {
        const wxRect r = child->GetRect();
        // Each child must lie wholly inside the client area and be no smaller than its best size
        // in either direction. The class name labels any failure.
        EXPECT_TRUE(inside.Contains(r)) << child->GetClassInfo()->GetClassName();
        EXPECT_GE(r.width, child->GetBestSize().x) << child->GetClassInfo()->GetClassName();
        EXPECT_GE(r.height, child->GetBestSize().y) << child->GetClassInfo()->GetClassName();
        // Every pair of children is checked in both orders, so a single overlap reports two
        // failures.
        for (const wxWindow* other : children) {
            if (other != child) {
                EXPECT_FALSE(r.Intersects(other->GetRect()));
            }
        }
    }
    SaveScreenshot(*box, "about-box");
    // Destroy only schedules deletion. RunIdle lets the deletion happen before the next test
    // starts.
    box->Destroy();
    RunIdle();
}
