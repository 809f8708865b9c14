// File > Print Preview..., Print... and Page Setup... on the real form: the
// choice of characters, and the pages the preview renders.
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/prntbase.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

wxPreviewFrame* OpenPreview() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* frame = wxDynamicCast(window, wxPreviewFrame);
        if (frame && !frame->IsBeingDeleted()) return frame;
    }
    return nullptr;
}

// How much ink the first page holds: the dark pixels within the page (the
// white part of what the preview paints).
struct Ink {
    long dark = 0;     // pixels of text
    long page = 0;     // pixels of the page
};

Ink InkOfFirstPage(wxPrintPreviewBase& preview, const wxString& saveAs) {
    wxPreviewCanvas* canvas = preview.GetCanvas();
    preview.SetCurrentPage(1);
    EXPECT_TRUE(preview.RenderPage(1));
    wxBitmap bitmap(canvas->GetVirtualSize());
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(128, 128, 160)));
        dc.Clear();
        EXPECT_TRUE(preview.PaintPage(canvas, dc));
    }
    const wxImage image = bitmap.ConvertToImage();
    if (!saveAs.empty()) image.SaveFile(saveAs, wxBITMAP_TYPE_PNG);
    // The page's box: the rows and columns holding white.
    int left = image.GetWidth(), right = -1, top = image.GetHeight(), bottom = -1;
    const auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c = at(x, y);
            if (c.Red() > 240 && c.Green() > 240 && c.Blue() > 240) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    Ink ink;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const wxColour c = at(x, y);
            ++ink.page;
            if (c.Red() < 110 && c.Green() < 110 && c.Blue() < 110) ++ink.dark;
        }
    }
    return ink;
}

class PrintTest : public ViewTest {
protected:
    void TearDown() override {
        while (wxPreviewFrame* frame = OpenPreview()) {
            frame->Destroy();
            ProcessPendingEvents();
        }
        ViewTest::TearDown();
    }

    static Msg ExpectWhich(size_t listed, int answer) {
        return ExpectMessage(wxString::Format(txt::kPrintWhichQuestion, listed), txt::kPrintWhichCaption, answer);
    }
};

// The character shown, or every character listed, as the user answers; the
// preview's page carries text on white where the sheets are.
TEST_F(PrintTest, PreviewRendersTheChosenCharacters) {
    const std::vector<Ch> three = {
        {"Ann", "", "Lee", "Annie", "30", "1 May", "grey", "red", "Dragon Tale", "Bo", "f", "m", "elf",
         "tall\r\nquiet"},
        {"Bo", "", "Smith", "Bobby", "41", "2 June", "blue", "black", "Sea Song", "Ann", "m", "f", "human",
         "loud"},
        {"Cy", "", "Sato", "Cee", "19", "3 July", "brown", "white", "Sea Song", "", "m", "f", "dwarf", "small"},
    };
    OpenFile("three.tvkr", RosterBytes(three));
    SelectLine(0);

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_PRINT_PREVIEW), ExpectWhich(3, wxID_YES));
    wxPreviewFrame* frame = OpenPreview();
    ASSERT_NE(frame, nullptr) << "no preview opened";
    wxPrintPreviewBase* preview = frame->GetControlBar()->GetPrintPreview();
    ASSERT_TRUE(preview && preview->IsOk());
    EXPECT_GE(preview->GetMaxPage(), 1);
    wxString dir;
    const bool keep = wxGetEnv("TVKR_SCREENSHOT_DIR", &dir) && !dir.empty();
    const Ink one = InkOfFirstPage(*preview, keep ? dir + "/print-preview-page.png" : wxString());
    EXPECT_GT(one.page, 10000) << "no white page was painted";
    EXPECT_GT(one.dark, 200) << "the page holds no text";
    SaveScreenshot(*frame, "print-preview");
    frame->Destroy();
    ProcessPendingEvents();

    // All three listed: more text on the first page than one sheet has.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_PRINT_PREVIEW), ExpectWhich(3, wxID_NO));
    frame = OpenPreview();
    ASSERT_NE(frame, nullptr);
    const Ink all = InkOfFirstPage(*frame->GetControlBar()->GetPrintPreview(), wxString());
    EXPECT_GT(all.dark, one.dark * 3 / 2);
    frame->Destroy();
    ProcessPendingEvents();

    // Cancel prints nothing.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_PRINT_PREVIEW), ExpectWhich(3, wxID_CANCEL));
    EXPECT_EQ(OpenPreview(), nullptr);
}

// Nothing selected, the list's characters are printed without a question;
// an empty list prints nothing, and the commands are not offered.
TEST_F(PrintTest, WithoutASelectionTheListIsPrinted) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    List()->SetSelection(wxNOT_FOUND);
    SendMenuCommand(Frame(), ID_FILE_PRINT_PREVIEW);  // no dialog expected
    ASSERT_NE(OpenPreview(), nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_PRINT));

    OpenFile("empty.tvkr", RosterBytes({}));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_PRINT));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_PAGE_SETUP));
}

}  // namespace
