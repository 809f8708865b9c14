// The modal dialogs, driven through their real controls and buttons.
#include <optional>
#include <string>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "Roster.h"
#include "dialogs/CWebSearch.h"
#include "Texts.h"

namespace {

using Stories = std::vector<std::string>;
using ExpectStories = wxExpectModal<documentedStories>;
using Checks = wxExpectModal<ExportingOptions>::Checks;

// Sorted: apples, Apple's Orchard, dragon tale, Zebra, Etoile with an acute E.
const Stories kStories = {"Zebra", "dragon tale", "apples", "Apple's Orchard", "\xC9toile"};
// The same with a blank and an empty story, which sort first: "", " ".
const Stories kStoriesWithBlanks = {"Zebra", " ", "dragon tale", "", "apples"};

// Presses OK on a dialog shown modelessly and returns the code it ended with; wxID_NONE means OK
// left the dialog open.
int PressOK(wxDialog& dialog) { return TvkrExpectation<documentedStories>::Press(dialog, wxID_OK); }

// Builds a wxString from UTF-8 bytes, so the tests can write non-ASCII typed or shown text as
// UTF-8 whatever the locale.
wxString FromUtf8(const char* s) { return wxString::FromUTF8(s); }

// ---------------------------------------------------------------------------
// Story chooser

struct StoryCase {
    const char* what;
    // Points at one of the two shared lists rather than copying it into every case.
    const Stories* names;
    // The scripted user: which lines end up selected and which button ends the dialog.
    ExpectStories user;
    int result;
    // The stored result: one name alone, or several each followed by a comma, in list order.
    std::string chosen;
    // Set only when more than one usable line was taken, so a single selection leaves it false.
    bool multiple;
};

TEST(StoryChooser, ResultFollowsTheSelection) {
    // Worked example: the list sorts to apples, Apple's Orchard, dragon tale, Zebra, so selecting
    // Zebra and dragon tale stores "dragon tale,Zebra,". A blank story is dropped, but an empty
    // one is kept as an empty entry, so empty plus blank gives ",". Plain OK keeps the first line,
    // apples, selected by default.
    const StoryCase cases[] = {
        {"OK at once", &kStories, ExpectStories(), wxID_OK, "apples", false},
        {"two stories", &kStories, ExpectStories::Selecting({"Zebra", "dragon tale"}), wxID_OK,
         "dragon tale,Zebra,", true},
        {"nothing selected", &kStories, ExpectStories::Selecting({}), wxID_OK, "", true},
        {"default line given up for another", &kStories, ExpectStories::Selecting({"Zebra"}), wxID_OK, "Zebra",
         false},
        {"bytes kept", &kStories, ExpectStories::Selecting({"\xC9toile"}), wxID_OK, "\xC9toile", false},
        {"blank among several is left out", &kStoriesWithBlanks, ExpectStories::Selecting({" ", "Zebra"}),
         wxID_OK, "Zebra,", true},
        {"empty among several is kept", &kStoriesWithBlanks, ExpectStories::Selecting({"", "Zebra"}), wxID_OK,
         ",Zebra,", true},
        {"only the blank ones", &kStoriesWithBlanks, ExpectStories::Selecting({"", " "}), wxID_OK, ",", true},
        {"cancel", &kStories, ExpectStories::Selecting({"Zebra", "apples"}, wxID_CANCEL), wxID_CANCEL, "",
         false},
    };
    for (const StoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        documentedStories dialog;
        // The names go in before ShowModal, which the dialog lists from.
        dialog.m_storyNames = *c.names;
        int result = 0;
        // wxTEST_DIALOG runs the expression and lets the expectation drive the modal dialog once
        // it opens.
        wxTEST_DIALOG(result = dialog.ShowModal(), c.user);
        EXPECT_EQ(result, c.result);
        // Cancel must leave the chosen text empty, not partly filled from the selection.
        EXPECT_EQ(dialog.m_chosen, c.chosen);
        EXPECT_EQ(dialog.m_multiple, c.multiple);
    }
}

TEST(StoryChooser, OKStaysOpenWithoutAStoryToFilterBy) {
    struct Case {
        const char* what;
        Stories names;
        std::vector<int> lines;
    } const cases[] = {
        {"empty list", {}, {}},
        {"only the empty story", kStoriesWithBlanks, {0}},
        {"only the blank story", kStoriesWithBlanks, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        documentedStories dialog;
        dialog.m_storyNames = c.names;
        dialog.Show();
        auto* list = wxDynamicCast(dialog.FindWindow(IDC_STORY_LIST), wxListBox);
        ASSERT_NE(list, nullptr);
        // Clears the default selection of the first line so that only the lines of the case stay
        // selected.
        list->DeselectAll();
        for (int line : c.lines) list->SetSelection(line);

        // wxID_NONE together with IsShown shows OK was refused rather than ending the dialog.
        EXPECT_EQ(PressOK(dialog), wxID_NONE);
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_FALSE(dialog.m_multiple);
    }
}

// The owner's order does not matter: case (also of accented letters) and
// apostrophes are ignored, equal keys keep the owner's order, and every byte
// is shown as the character it stands for.
TEST(StoryChooser, ListsTheNamesSorted) {
    documentedStories dialog;
    dialog.m_storyNames = {"zebra", "apples", "\xC9" "clair", "Apple's", "Banana", "\xE9t\xE9", " ", "", "\x81odd"};
    Stories seen;
    int result = 0;
    // Cancel at once; Seen records the lines in the order the list shows them.
    wxTEST_DIALOG(result = dialog.ShowModal(), ExpectStories(wxID_CANCEL).Seen(&seen));
    // Worked example: "apples" and "Apple's" both have the key apples once case and apostrophe are
    // ignored, so the owner's order keeps "apples" first. The empty and blank names come before
    // every other name.
    const Stories expected = {"", " ", "apples", "Apple's", "Banana", "zebra", "\x81odd", "\xC9" "clair", "\xE9t\xE9"};
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(seen, expected);
}

// Real mouse clicks: each click toggles its line instead of replacing the
// selection, as the toolkit's list would.
TEST(StoryChooser, EachClickTogglesItsLine) {
    documentedStories dialog;
    dialog.m_storyNames = kStories;
    dialog.Show();
    auto* list = wxDynamicCast(dialog.FindWindow(IDC_STORY_LIST), wxListBox);
    ASSERT_NE(list, nullptr);
    // Waits until the list is on screen and its first row is laid out at the top, or the hit tests
    // below would find nothing.
    ASSERT_TRUE(WaitUntil([&] { return list->IsShownOnScreen() && list->HitTest(wxPoint(8, 8)) == 0; }));

    auto clickLine = [&](int line) {
        // Scans the client area for the first pixel row belonging to the line, then clicks three
        // pixels lower so the click lands inside the row and not on its edge.
        for (int y = 0; y < list->GetClientSize().y; ++y) {
            if (list->HitTest(wxPoint(8, y)) == line) {
                wxUIActionSimulator mouse;
                mouse.MouseMove(list->ClientToScreen(wxPoint(8, y + 3)));
                mouse.MouseClick();
                return;
            }
        }
        // FAIL returns only from this lambda, so the test goes on and the checks after it fail as
        // well.
        FAIL() << "line " << line << " is not visible";
    };
    auto selection = [&] {
        wxArrayInt lines;
        list->GetSelections(lines);
        return std::vector<int>(lines.begin(), lines.end());
    };

    clickLine(2);
    EXPECT_TRUE(WaitUntil([&] { return selection() == std::vector<int>{0, 2}; }));
    clickLine(0);
    EXPECT_TRUE(WaitUntil([&] { return selection() == std::vector<int>{2}; }));

    EXPECT_EQ(PressOK(dialog), wxID_OK);
    EXPECT_EQ(dialog.m_chosen, "dragon tale");
    EXPECT_FALSE(dialog.m_multiple);
}

// ---------------------------------------------------------------------------
// File password

TEST(LockPack, ReturnsTheTextExactlyAsTyped) {
    const struct {
        wxString typed;
        std::string stored;
    } cases[] = {
        {"secret", "secret"},
        {"  two blanks  ", "  two blanks  "},
        {"", ""},
        {FromUtf8("Caf\xC3\xA9 \xE2\x82\xAC" "5"), "Caf\xE9 \x80" "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CTovikLockPack dialog;
        // A preset value shows that what is typed replaces it rather than being appended.
        dialog.m_password = "old";
        int result = 0;
        // Worked example for the last case: the typed text is stored one byte per character in the
        // file's encoding, so the five characters after "Caf" become the bytes shown in the
        // expected value.
        wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<CTovikLockPack>(c.typed));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.m_password, c.stored);
    }
}

TEST(LockPack, StartsWithThePasswordAndCancelKeepsIt) {
    CTovikLockPack dialog;
    // The stored byte above 0x7F must appear in the field as the character it stands for, which
    // Seen compares as UTF-8.
    dialog.m_password = " abc\xE9";
    wxString seen;
    int result = 0;
    wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<CTovikLockPack>().Seen(&seen));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(seen, FromUtf8(" abc\xC3\xA9"));
    EXPECT_EQ(dialog.m_password, " abc\xE9");

    // The same dialog object is shown a second time; Cancel must not take the typed text.
    wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<CTovikLockPack>("typed", wxID_CANCEL));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.m_password, " abc\xE9");
}

// A password the roster file cannot hold would lock the file for good; the
// dialog says so and stays open.
TEST(LockPack, RefusesTextTheFileCannotHold) {
    // Three typed texts, each refused with the same message box.
    const wxString cases[] = {FromUtf8("\xD0\xB6\xD0\xB0\xD0\xB1\xD0\xB0"), wxString("a\x08" "b"),
                              wxString("tab\there")};
    for (const wxString& typed : cases) {
        SCOPED_TRACE(typed.utf8_str());
        CTovikLockPack dialog;
        dialog.m_password = "old";
        wxString message;
        int result = 0;
        // The expectations run in order: OK is pressed and the dialog stays open, then the message
        // box is read and dismissed. After that the dialog ends with Cancel, keeping "old".
        wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<CTovikLockPack>(typed).StaysOpen(),
                      ExpectDialog<wxMessageDialog>([&](wxMessageDialog& box) { message = box.GetMessage(); }));
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(dialog.m_password, "old");
        EXPECT_EQ(message, FromUtf8(txt::kPasswordCharsMessage));
    }
}

// ---------------------------------------------------------------------------
// Author access code

TEST(UnlockPassword, ShowsTheCodeUnlessItIsTheResetCode) {
    const struct {
        std::string preset;
        // What the field shows when the dialog opens.
        wxString shown;
    } cases[] = {
        {kResetAccessCode, ""},
        {"KM2069431857", "KM2069431857"},
        {std::string(kResetAccessCode) + " ", wxString(kResetAccessCode) + " "},
        {"KM518027493", "KM518027493"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        UnlockPassword dialog;
        dialog.m_code = c.preset;
        wxString seen;
        int result = 0;
        wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<UnlockPassword>().Seen(&seen));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(dialog.m_code, std::string(c.shown.utf8_str()));  // OK alone returns what was shown
    }
}

TEST(UnlockPassword, OKTakesTheTypedCodeAndCancelKeepsTheOld) {
    UnlockPassword dialog;
    // Starts from the reset code, so Cancel must keep it even though the field showed nothing.
    dialog.m_code = kResetAccessCode;
    int result = 0;
    wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<UnlockPassword>("other", wxID_CANCEL));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.m_code, kResetAccessCode);

    // Leading and trailing blanks are stored as typed, with no trimming.
    wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<UnlockPassword>(" KM2069431857 "));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.m_code, " KM2069431857 ");
}

// ---------------------------------------------------------------------------
// Export options

TEST(ExportingOptions, BoxesShowTheFlagsAndOnlyExportTakesChanges) {
    const Checks initial = {true, false, false, true, true, false, true, false, false, false, true, true};
    // Value-initialized, so every flag is false.
    const Checks none{};
    const Checks firstAndLast = {true, false, false, false, false, false, false, false, false, false, false, true};
    const struct {
        const char* what;
        wxExpectModal<ExportingOptions> user;
        int result;
        Checks fields;
    } cases[] = {
        {"export unchanged", wxExpectModal<ExportingOptions>(), wxID_OK, initial},
        {"export with every box unchecked", wxExpectModal<ExportingOptions>::Checking(none), wxID_OK, none},
        {"export a new choice", wxExpectModal<ExportingOptions>::Checking(firstAndLast), wxID_OK, firstAndLast},
        {"cancel after changes", wxExpectModal<ExportingOptions>::Checking(none, wxID_CANCEL), wxID_CANCEL,
         initial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportingOptions dialog;
        dialog.m_fields = initial;
        // Filled by the expectation with the box states as the dialog first showed them, before
        // any change.
        Checks seen{};
        int result = 0;
        wxTEST_DIALOG(result = dialog.ShowModal(), c.user.Seen(&seen));
        // Every case, Cancel included, must open with the boxes showing the preset flags.
        EXPECT_EQ(seen, initial);
        EXPECT_EQ(result, c.result);
        // Only Export (OK) copies the boxes back; Cancel leaves the fields at their preset values.
        EXPECT_EQ(dialog.m_fields, c.fields);
    }
}

// ---------------------------------------------------------------------------
// Layout: every control gets at least its natural size, lies inside its
// parent and overlaps none of its siblings.

void ExpectNothingClipped(wxWindow& parent) {
    const wxWindowList& children = parent.GetChildren();
    // Each pair of siblings is compared once, since the inner loop starts after a; the call then
    // recurses into the child's own children.
    for (auto a = children.begin(); a != children.end(); ++a) {
        wxWindow& child = **a;
        const wxRect rect = child.GetRect();
        // Class name and label, so a failure names the control.
        const wxString name = wxString(child.GetClassInfo()->GetClassName()) + " \"" + child.GetLabel() + "\"";
        SCOPED_TRACE(name.utf8_str());
        EXPECT_GE(rect.width, child.GetBestSize().x);
        EXPECT_GE(rect.height, child.GetBestSize().y);
        // Child rectangles are relative to the parent's client area, so that area placed at the
        // origin is the bound.
        EXPECT_TRUE(wxRect(parent.GetClientSize()).Contains(rect));
        for (auto b = std::next(a); b != children.end(); ++b) EXPECT_FALSE(rect.Intersects((*b)->GetRect()));
        ExpectNothingClipped(child);
    }
}

TEST(Dialogs, NothingIsClipped) {
    auto check = [](wxDialog& dialog) {
        SCOPED_TRACE(dialog.GetTitle().utf8_str());
        dialog.Show();
        // The result is not checked; the layout checks run even if the dialog never reports being
        // on screen.
        WaitUntil([&] { return dialog.IsShownOnScreen(); });
        ExpectNothingClipped(dialog);
        // The screenshot is named after the dialog's class.
        SaveScreenshot(dialog, dialog.GetClassInfo()->GetClassName());
    };
    {
        documentedStories stories;
        stories.m_storyNames = kStories;
        check(stories);
    }
    {
        CTovikLockPack lock;
        lock.m_password = "secret";
        check(lock);
    }
    {
        UnlockPassword unlock;
        check(unlock);
    }
    {
        ExportingOptions exporting;
        check(exporting);
    }
    {
        AuthorID author;
        check(author);
    }
    {
        MemberIDDisplay members;
        members.m_lines = {"TOVIK1 - Ann Lee", "TOVIK2 - Bo Smith"};
        check(members);
    }
    {
        CWebSearch search;
        check(search);
    }
}

// OK and Cancel side by side stand in the platform's order: on GTK the
// affirmative button is on the right. A column keeps OK on top.
TEST(Dialogs, ButtonsStandInThePlatformsOrder) {
    // column is true for dialogs whose buttons are stacked vertically, where only OK above Cancel
    // is required.
    auto check = [](wxDialog& dialog, bool column) {
        SCOPED_TRACE(dialog.GetTitle().utf8_str());
        dialog.Show();
        WaitUntil([&] { return dialog.IsShownOnScreen(); });
        const wxRect ok = dialog.FindWindow(wxID_OK)->GetRect();
        const wxRect cancel = dialog.FindWindow(wxID_CANCEL)->GetRect();
        if (column) {
            EXPECT_LT(ok.GetBottom(), cancel.GetTop());
        } else {
            // Side by side, the buttons share one row; their left-to-right order is checked only
            // on GTK.
            EXPECT_EQ(ok.y, cancel.y);
#ifdef __WXGTK__
            EXPECT_LT(cancel.GetRight(), ok.GetLeft());
#endif
        }
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK)) << "OK is the default";
    };
    documentedStories stories;
    check(stories, false);
    CTovikLockPack lock;
    check(lock, false);
    UnlockPassword unlock;
    check(unlock, false);
    ExportingOptions exporting;
    check(exporting, false);
    CWebSearch search;
    check(search, false);
    AuthorID author;
    // Only AuthorID has its buttons in a column.
    check(author, true);
}

}  // namespace
