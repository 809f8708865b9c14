// The window on screens smaller than the form: shorter, the form gives up
// height from Notes and the list; smaller still, it scrolls, and every control
// can be brought into view. A size or place remembered from a larger screen is
// brought back onto this one. The real small screens (1366 x 736, 800 x 600,
// and 1600 x 1200 at double scale) are checked by running this program again
// on a virtual display of that size, with a window manager, maximised.
#include <unistd.h>

#include <climits>

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "FormLayout.h"
#include "ViewTestSupport.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

class ScreenSizeTest : public ViewTest {
protected:
    wxScrolledWindow& Scroller() { return *Frame().GetFormScroller(); }

    // `control`'s rectangle in the scroller's visible area.
    wxRect InScroller(wxWindow& control) {
        const wxPoint view = View().GetPosition();
        return wxRect(control.GetPosition() + view, control.GetSize());
    }

    // Scrolls so that `control`'s top left is as near the top left of the
    // visible area as the form allows.
    void ScrollTo(wxWindow& control) {
        int unitX = 0, unitY = 0;
        Scroller().GetScrollPixelsPerUnit(&unitX, &unitY);
        const wxPoint at = Scroller().CalcUnscrolledPosition(InScroller(control).GetPosition());
        Scroller().Scroll(unitX ? at.x / unitX : 0, unitY ? at.y / unitY : 0);
        ProcessPendingEvents();
    }

    // Every control of the form lies in the visible area, at once or after
    // scrolling to it; the visible area lies in the frame's client area.
    void ExpectEveryControlReachable(bool scrolling) {
        ProcessPendingEvents();
        const wxRect visible(Scroller().GetClientSize());
        EXPECT_TRUE(wxRect(Frame().GetClientSize()).Contains(Scroller().GetRect()));
        for (wxWindow* c : View().GetChildren()) {
            // A group box frames others and may be taller than a small window.
            if (!c->IsShown() || (scrolling && wxDynamicCast(c, wxStaticBox))) continue;
            SCOPED_TRACE((wxString(c->GetClassInfo()->GetClassName()) + " \"" + c->GetLabel() + "\"").utf8_str());
            if (scrolling) ScrollTo(*c);
            EXPECT_TRUE(visible.Contains(InScroller(*c))) << InScroller(*c).y << " " << visible.height;
        }
    }

    void ResizeClient(const wxSize& size) {
        Frame().SetClientSize(size);
        WaitUntil([&] { return Frame().GetClientSize() == size; });
        ProcessPendingEvents();
    }
};

// Down to the least form, Notes and the list give up height and the buttons
// below them move up: everything is in view without scrolling.
TEST_F(ScreenSizeTest, ShorterWindowKeepsEveryControlInView) {
    const wxRect notes = Field(IDC_NOTES)->GetRect(), list = List()->GetRect();
    const wxRect edit = Button(IDC_EDIT_BUTTON)->GetRect(), first = Field(IDC_FIRST_NAME)->GetRect();
    const wxSize least = View().GetMinFormSize();
    ASSERT_LT(least.y, View().GetFormSize().y);
    const int shorter = View().GetFormSize().y - least.y;

    // The form lays itself out on its own size event, which a busy window
    // manager may send after the frame's: the layout is waited for.
    const wxRect shorterNotes(notes.x, notes.y, notes.width, notes.height - shorter);
    ResizeClient(least);
    WaitUntil([&] { return Field(IDC_NOTES)->GetRect() == shorterNotes; });
    EXPECT_EQ(View().GetClientSize(), least);
    EXPECT_EQ(Field(IDC_NOTES)->GetRect(), shorterNotes);
    EXPECT_EQ(List()->GetRect(), wxRect(list.x, list.y, list.width, list.height - shorter));
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetRect(), wxRect(edit.x, edit.y - shorter, edit.width, edit.height));
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetRect(), first);
    // Notes keeps room for a few lines.
    EXPECT_GE(Field(IDC_NOTES)->GetSize().y, 4 * Field(IDC_NOTES)->GetCharHeight());
    ExpectEveryControlReachable(false);

    // Back at the template's size, the form is as the template has it.
    ResizeClient(View().GetFormSize());
    WaitUntil([&] { return Field(IDC_NOTES)->GetRect() == notes; });
    EXPECT_EQ(Field(IDC_NOTES)->GetRect(), notes);
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetRect(), edit);
}

// Below the least form (a small screen lets the window be that small), the
// form scrolls and every control can be scrolled into view.
TEST_F(ScreenSizeTest, SmallerWindowScrollsToEveryControl) {
    Frame().SetMinSize(wxDefaultSize);  // as on a screen of 640 x 480
    ResizeClient(wxSize(600, 460));
    EXPECT_EQ(View().GetSize(), View().GetMinFormSize());
    ExpectEveryControlReachable(true);
    SaveScreenshot(Frame(), "form-scrolled");
}

// The least window holds the least form, and never more than the screen.
TEST_F(ScreenSizeTest, MinimumSizeFitsTheScreen) {
    const wxSize min = Frame().GetMinSize();
    const wxRect area = wxDisplay(&Frame()).GetClientArea();
    EXPECT_LE(min.x, area.width);
    EXPECT_LE(min.y, area.height);
    const wxSize chrome = Frame().GetSize() - Frame().GetClientSize();
    EXPECT_EQ(min, View().GetMinFormSize() + chrome);
}

// A size and place kept from a larger screen, or from one no longer there,
// come back on this screen.
TEST_F(ScreenSizeTest, RememberedPlaceOffTheScreenComesBack) {
    CloseMainWindow();
    wxFileConfig* settings = &UseSettingsFile();
    StartMainWindow();
    CloseMainWindow();  // keeps its place
    const wxString group = "/Persistent_Options/Window/MainWindow/";
    ASSERT_TRUE(settings->HasEntry(group + "x"));
    const struct {
        int x, y, w, h;
    } kept[] = {{5000, 4000, 900, 700}, {-3000, 20, 900, 700}, {10, 10, 4000, 3000}, {1500, 1100, 900, 700}};
    for (const auto& k : kept) {
        SCOPED_TRACE(wxString::Format("%d,%d %dx%d", k.x, k.y, k.w, k.h).utf8_str());
        settings->Write(group + "x", k.x);
        settings->Write(group + "y", k.y);
        settings->Write(group + "w", k.w);
        settings->Write(group + "h", k.h);
        StartMainWindow();
        const wxRect area = wxDisplay(&Frame()).GetClientArea();
        WaitUntil([&] { return area.Contains(Frame().GetRect()); });
        EXPECT_TRUE(area.Contains(Frame().GetRect()));
        EXPECT_GE(Frame().GetSize().x, Frame().GetMinSize().x);
        CloseMainWindow();
    }
    delete wxConfigBase::Set(nullptr);
}

// ---------------------------------------------------------------------------
// The real small screens, each in a program of its own on a virtual display.

// Runs in that program only: the window maximised on its screen.
TEST_F(ScreenSizeTest, ProbeMaximisedOnThisScreen) {
    wxString mode;
    if (!wxGetEnv("TVKR_SCREEN_PROBE", &mode)) GTEST_SKIP() << "runs on a screen of its own";
    Frame().Maximize();
    ASSERT_TRUE(WaitUntil([&] { return Frame().IsMaximized(); }, 5000));
    WaitUntil([] { return false; }, 1000);  // the window manager's last resize
    const wxRect area = wxDisplay(&Frame()).GetClientArea();
    const wxRect client(Frame().ClientToScreen(wxPoint(0, 0)), Frame().GetClientSize());
    EXPECT_TRUE(area.Contains(client)) << client.x << "," << client.y << " " << client.width << "x" << client.height;
    EXPECT_LE(Frame().GetMinSize().x, area.width);
    EXPECT_LE(Frame().GetMinSize().y, area.height);
    wxString name;
    wxGetEnv("TVKR_SCREEN_NAME", &name);
    if (mode == "fits") {
        ExpectEveryControlReachable(false);
        SaveScreenshot(Frame(), name);
    } else {
        ScrollTo(*Button(IDC_EDIT_BUTTON));
        SaveScreenshot(Frame(), name);
        ExpectEveryControlReachable(true);
    }
}

std::string SelfPath() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// 1366 x 736 is a 1366 x 768 laptop screen less a panel: the whole form fits,
// maximised. 800 x 600, and 1600 x 1200 at double scale (800 x 600 for the
// program), scroll.
TEST_F(ScreenSizeTest, EveryControlReachableOnSmallScreens) {
    if (wxGetEnv("TVKR_SCREEN_PROBE", nullptr)) GTEST_SKIP() << "the probe itself";
    if (wxExecute("sh -c 'command -v xvfb-run && command -v openbox'", wxEXEC_SYNC | wxEXEC_NODISABLE) != 0)
        GTEST_SKIP() << "needs xvfb-run and openbox (scripts/deps.sh pictures)";
    const struct {
        const char* screen;
        const char* scale;
        const char* mode;
        const char* name;
    } cases[] = {
        {"1366x736", "1", "fits", "screen-1366x736"},
        {"800x600", "1", "scrolls", "screen-800x600"},
        {"1600x1200", "2", "scrolls", "screen-1600x1200-scale2"},
    };
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env.erase("DISPLAY");
        env.env["GDK_SCALE"] = c.scale;
        env.env["TVKR_SCREEN_PROBE"] = c.mode;
        env.env["TVKR_SCREEN_NAME"] = c.name;
        const std::string server = std::string("-screen 0 ") + c.screen + "x24";
        const std::string logPath(TempFile(wxString(c.name) + ".log").utf8_str());
        const char* argv[] = {"xvfb-run", "-a", "-s", server.c_str(), "sh", "-c",
                              "openbox >/dev/null 2>&1 & wm=$!; sleep 1; \"$0\" "
                              "--gtest_filter=ScreenSizeTest.ProbeMaximisedOnThisScreen >\"$1\" 2>&1; "
                              "s=$?; kill $wm; exit $s",
                              self.c_str(), logPath.c_str(), nullptr};
        const long status = wxExecute(argv, wxEXEC_SYNC | wxEXEC_NODISABLE, nullptr, &env);
        const wxString log = wxString::FromUTF8(ReadBytes(TempFile(wxString(c.name) + ".log")));
        EXPECT_EQ(status, 0) << log.utf8_str();
        EXPECT_TRUE(log.Contains("[  PASSED  ] 1 test")) << log.utf8_str();
    }
}

}  // namespace
