// How the form looks and what it says on the real window: the theme's
// colours in the fields and on the toolbar, fields that look as read-only as
// they are while a character is shown, and the status bar after each write.
// Run under a dark theme (GTK_THEME=Adwaita:dark) as well as the default.
#include <cmath>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Art.h"
#include "DialogExpectations.h"
#include "FormLayout.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines
// define them: 1 for the same colour, 21 for black on white.
double Luminance(const wxColour& c) {
    const auto channel = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
}

double Contrast(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of an icon's outline (its visible pixels next to clear ones)
// that stands out from `background` as large text must (3:1): where the
// outline shows, so does the shape, whatever is drawn inside it.
double LegibleOutline(const wxBitmap& icon, const wxColour& background) {
    const wxImage image = icon.ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    const auto shown = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && (!image.HasAlpha() || image.GetAlpha(x, y) >= 128);
    };
    size_t outline = 0, legible = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!shown(x, y) || (shown(x - 1, y) && shown(x + 1, y) && shown(x, y - 1) && shown(x, y + 1))) continue;
            ++outline;
            const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            if (Contrast(pixel, background) >= 3.0) ++legible;
        }
    }
    return outline == 0 ? 0.0 : static_cast<double>(legible) / outline;
}

wxBitmap Square(const wxColour& ink, bool twoColours) {
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool second = twoColours && x >= 8;
            image.SetRGB(x, y, second ? 0xF5 : ink.Red(), second ? 0xC2 : ink.Green(), second ? 0x11 : ink.Blue());
            image.SetAlpha(x, y, (x + y) % 3 == 0 ? 0 : 255);
        }
    }
    return wxBitmap(image);
}

class LooksTest : public ViewTest {
protected:
    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }
    std::vector<wxTextCtrl*> Fields() {
        std::vector<wxTextCtrl*> fields;
        for (const form::FieldSpec& f : form::kFields) fields.push_back(Field(f.id));
        return fields;
    }
    // A key as the keyboard sends it to `field`, which has the focus.
    void KeyIn(wxTextCtrl* field, int key, int modifiers = wxMOD_NONE) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_uniChar = key < WXK_START ? static_cast<wxChar>(key) : static_cast<wxChar>(WXK_NONE);
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetEventObject(field);
        field->HandleWindowEvent(event);
    }
};

}  // namespace

// The status bar says what each write did: the roster saved with its count
// (and, the first time, that the file as it was went to the backups), the
// export and the text dump written with their paths. A failed write keeps
// its message box and does not claim success.
TEST_F(LooksTest, TheStatusBarSaysWhatEachWriteDid) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Dee");
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(Status(), wxString("Saved three.tvkr: 4 characters") + txt::kStatusBackupKept);

    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK));
    EXPECT_EQ(Status(), "Saved three.tvkr: 3 characters");

    OpenFile("one.tvkr", RosterBytes({kThree[0]}));
    Click(IDC_EDIT_BUTTON);
    Type(IDC_NICK_NAME, "!");
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(Status(), wxString("Saved one.tvkr: 1 character") + txt::kStatusBackupKept);
    SaveScreenshot(Frame(), "looks-saved");

    // Export: the path written.
    const wxString exported = TempFile("list.txt");
    {
        TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
        const wxExpectModal<ExportingOptions> options;
        const wxExpectModal<wxFileDialog> name(exported);
        hook.AddExpectation(options);
        hook.AddExpectation(name);
        SendMenuCommand(Frame(), ID_FILE_EXPORT);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(Status(), wxString::Format(txt::kStatusExportedFormat, exported));

    // Text dump: a home of the test's own, without a desktop folder, takes it.
    {
        const wxString home = TempFile("home");
        ASSERT_TRUE(wxMkdir(home));
        wxString oldHome, oldConfig;
        const bool hadHome = wxGetEnv("HOME", &oldHome), hadConfig = wxGetEnv("XDG_CONFIG_HOME", &oldConfig);
        wxSetEnv("HOME", home);
        wxSetEnv("XDG_CONFIG_HOME", home + "/.config");
        SendMenuCommand(Frame(), ID_TEXT_DUMP);
        hadHome ? wxSetEnv("HOME", oldHome) : wxUnsetEnv("HOME");
        hadConfig ? wxSetEnv("XDG_CONFIG_HOME", oldConfig) : wxUnsetEnv("XDG_CONFIG_HOME");
        EXPECT_EQ(Status(), wxString::Format(txt::kStatusTextDumpFormat, home + "/" + txt::kTextDumpFileName));
    }

    // A write that fails: its message, and the status bar claims nothing.
    Frame().SetStatusText("", CMainFrame::kPaneMessage);
    const wxString folder = TempFile("gone");
    ASSERT_TRUE(wxMkdir(folder));
    WriteBytes(folder + "/two.tvkr", RosterBytes({kThree[0], kThree[1]}));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(folder + "/two.tvkr"));
    ASSERT_TRUE(wxRemoveFile(folder + "/two.tvkr") && wxRmdir(folder));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Eve");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), ExpectMessage(txt::kSaveFailed, txt::kSaveCaption));
    EXPECT_EQ(Status(), "");
}

// The fields and the search box take the theme's colours: whatever the
// theme, their text stands out from their background, in a character shown
// and in one being added.
TEST_F(LooksTest, FieldsUseTheThemesColours) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const auto legible = [](wxTextCtrl* t) { return Contrast(t->GetForegroundColour(), t->GetBackgroundColour()); };
    const wxColour themeField = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    for (bool adding : {false, true}) {
        if (adding) Click(IDC_ADD_BUTTON);
        for (wxTextCtrl* field : Fields()) {
            EXPECT_GE(legible(field), 4.5) << field->GetId() << (adding ? " adding" : " viewing");
            EXPECT_NE(field->GetForegroundColour(), field->GetBackgroundColour());
        }
        SaveScreenshot(Frame(), adding ? "looks-adding" : "looks-viewing");
    }
    wxTextCtrl* search = Field(IDC_SEARCH_TEXT);
    EXPECT_FALSE(search->UseBgCol() || search->UseForegroundColour()) << "the search box is the theme's own";
    EXPECT_GE(legible(search), 4.5);
    // No fixed white under a theme whose fields are not white.
    for (wxTextCtrl* field : Fields()) EXPECT_EQ(field->GetBackgroundColour(), themeField) << field->GetId();
}

// Every tool's icon stands out from the toolbar, under the theme the tests
// run with.
TEST_F(LooksTest, ToolIconsStandOutFromTheToolbar) {
    wxToolBar* bar = Frame().GetToolBar();
    ASSERT_NE(bar, nullptr);
    const wxColour background = bar->GetBackgroundColour();
    for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_EXPORT, ID_LOCK_FILE, ID_UNLOCK_FILE,
                   ID_DOCUMENTED_STORIES, ID_HELP_CONTENTS}) {
        const wxToolBarToolBase* tool = bar->FindById(id);
        ASSERT_NE(tool, nullptr) << id;
        const wxBitmap icon = tool->GetNormalBitmap();
        ASSERT_TRUE(icon.IsOk()) << id;
        EXPECT_GE(LegibleOutline(icon, background), 0.5) << "tool " << id;
    }
}

// A symbolic icon, one colour shaded by its alpha, takes the ink it is given
// (the theme's text colour), at both scales; a coloured icon stays as it was.
TEST_F(LooksTest, SymbolicIconsTakeTheInk) {
    const wxColour symbolic(0x2E, 0x34, 0x36), light(0xEE, 0xEE, 0xEC), dark(0x35, 0x35, 0x35);
    const wxBitmapBundle plain = wxBitmapBundle::FromBitmap(Square(symbolic, false));
    const wxBitmapBundle coloured = wxBitmapBundle::FromBitmap(Square(symbolic, true));
    ASSERT_LT(LegibleOutline(plain.GetBitmap(wxSize(16, 16)), dark), 0.1) << "the case to mend";

    const wxBitmapBundle inked = InkedIfMonochrome(plain, light, wxSize(16, 16));
    for (int scale : {1, 2}) {
        const wxImage image = inked.GetBitmap(wxSize(16, 16) * scale).ConvertToImage();
        ASSERT_EQ(image.GetWidth(), 16 * scale);
        // (1, 0) of the square is drawn, (0, 0) is clear.
        EXPECT_EQ(wxColour(image.GetRed(scale, 0), image.GetGreen(scale, 0), image.GetBlue(scale, 0)), light)
            << scale;
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(scale, 0), 255) << "the shape is kept, at " << scale;
        EXPECT_EQ(image.GetAlpha(0, 0), 0) << "the shape is kept, at " << scale;
    }
    EXPECT_GE(LegibleOutline(inked.GetBitmap(wxSize(16, 16)), dark), 0.99);

    const wxImage kept = InkedIfMonochrome(coloured, light, wxSize(16, 16)).GetBitmap(wxSize(16, 16)).ConvertToImage();
    EXPECT_EQ(wxColour(kept.GetRed(1, 0), kept.GetGreen(1, 0), kept.GetBlue(1, 0)), symbolic);
    EXPECT_EQ(wxColour(kept.GetRed(9, 0), kept.GetGreen(9, 0), kept.GetBlue(9, 0)), wxColour(0xF5, 0xC2, 0x11));
}

// While a character is shown the fields look as read-only as they are: the
// window's own background, not the theme's field. Adding and editing bring
// the theme's field back; viewing again takes it away.
TEST_F(LooksTest, ReadOnlyFieldsLookReadOnly) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const wxColour window = View().GetBackgroundColour();
    const wxColour themeField = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const auto expectLook = [&](bool editable, const char* when) {
        for (wxTextCtrl* field : Fields()) {
            EXPECT_EQ(field->IsEditable(), editable) << when << " " << field->GetId();
            EXPECT_EQ(field->GetBackgroundColour(), editable ? themeField : window) << when << " " << field->GetId();
        }
    };
    expectLook(false, "viewing");
    Click(IDC_EDIT_BUTTON);
    expectLook(true, "editing");
    Click(IDC_BACK_BUTTON);
    expectLook(false, "back");
    Click(IDC_ADD_BUTTON);
    expectLook(true, "adding");
    Click(IDC_BACK_BUTTON);
    expectLook(false, "back again");

    // A locked file is shown read-only as well.
    OpenFile("locked.tvkr", RosterBytes(kThree, LockedTrailer("pw")));
    expectLook(false, "locked");
}

// A key that would type, pressed in a field while a character is shown, says
// in the status bar how to change it; keys that select, copy or move do not,
// and the field keeps its text.
TEST_F(LooksTest, TypingIntoAShownCharacterSaysHowToChangeIt) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTextCtrl* first = Field(IDC_FIRST_NAME);
    wxTextCtrl* notes = Field(IDC_NOTES);
    const struct {
        wxTextCtrl* field;
        int key, modifiers;
        bool hint;
    } cases[] = {
        {first, 'x', wxMOD_NONE, true},          {first, 'X', wxMOD_SHIFT, true},
        {first, ' ', wxMOD_NONE, true},          {first, '7', wxMOD_NONE, true},
        {first, WXK_BACK, wxMOD_NONE, true},     {first, WXK_DELETE, wxMOD_NONE, true},
        {notes, WXK_RETURN, wxMOD_NONE, true},   {first, WXK_RETURN, wxMOD_NONE, false},
        {first, 'c', wxMOD_CONTROL, false},      {first, 'a', wxMOD_CONTROL, false},
        {first, WXK_LEFT, wxMOD_NONE, false},    {first, WXK_END, wxMOD_SHIFT, false},
        {first, WXK_TAB, wxMOD_NONE, false},     {first, WXK_F1, wxMOD_NONE, false},
        {first, WXK_ESCAPE, wxMOD_NONE, false},  {first, 'f', wxMOD_ALT, false},
    };
    for (const auto& c : cases) {
        Frame().SetStatusText("", CMainFrame::kPaneMessage);
        KeyIn(c.field, c.key, c.modifiers);
        EXPECT_EQ(Status(), c.hint ? wxString(txt::kStatusViewingHint) : wxString())
            << "key " << c.key << " modifiers " << c.modifiers;
    }
    EXPECT_EQ(first->GetValue(), "Ann");

    // Adding: the same keys type, with no hint.
    Click(IDC_ADD_BUTTON);
    Frame().SetStatusText("", CMainFrame::kPaneMessage);
    KeyIn(first, 'x');
    EXPECT_EQ(Status(), "");
    Click(IDC_BACK_BUTTON);

    // Where neither Edit nor Add can be pressed (a locked file) the hint
    // would send the user to buttons that are not there.
    OpenFile("locked.tvkr", RosterBytes(kThree, LockedTrailer("pw")));
    Frame().SetStatusText("", CMainFrame::kPaneMessage);
    KeyIn(Field(IDC_FIRST_NAME), 'x');
    EXPECT_EQ(Status(), "");
}

// The same through the keyboard itself, into the focused field.
TEST_F(LooksTest, ARealKeyInAShownCharacterGivesTheHint) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTextCtrl* last = Field(IDC_LAST_NAME);
    last->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == last; }));
    Frame().SetStatusText("", CMainFrame::kPaneMessage);
    wxUIActionSimulator keyboard;
    keyboard.MouseMove(last->GetScreenRect().GetPosition() + wxPoint(5, 5));
    keyboard.Char('q');
    EXPECT_TRUE(WaitUntil([&] { return Status() == txt::kStatusViewingHint; }));
    EXPECT_EQ(last->GetValue(), "Lee");
    SaveScreenshot(Frame(), "looks-viewing-hint");
}
