// What the form tells the user on the real window: the count of characters,
// the characters a field holds that a roster file cannot store, and the
// status bar after author edit mode was refused.
#include <string>

#include <wx/statbox.h>
#include <wx/statusbr.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "app/CMainFrame.h"

using namespace viewtest;

namespace {

class FeedbackTest : public ViewTest {
protected:
    wxStaticText* CountBox() { return Ctrl<wxStaticText>(IDC_COUNT); }
    // The static text or box among the form's children that reads `label`.
    wxWindow* ChildLabelled(const wxString& label) {
        for (wxWindow* child : View().GetChildren())
            if (child->GetLabel() == label) return child;
        ADD_FAILURE() << "no control reads " << label;
        return nullptr;
    }
    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }
};

// A roster of `count` characters, each with a first name only, built quickly.
std::string ManyCharacters(size_t count) {
    const std::string block = Block(1, Ch{"Ann", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    const std::string rest = block.substr(block.find("\r\n") + 2);
    std::string bytes = std::to_string(count) + "\r\n";
    bytes.reserve(count * (rest.size() + 9));
    for (size_t i = 1; i <= count; ++i) bytes.append(std::to_string(i)).append("\r\n").append(rest);
    return bytes + "0\r\n";
}

// The count shows every digit of a large number, inside its group and
// clear of its label; a small number has the template's box again.
TEST_F(FeedbackTest, CountShowsAnyNumberWhole) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const wxRect small = CountBox()->GetRect();
    const wxRect labelAtFirst = ChildLabelled(txt::kLabelCount)->GetRect();

    OpenFile("million.tvkr", ManyCharacters(1000000));
    ASSERT_EQ(Count(), "1000000");
    const wxRect count = CountBox()->GetRect();
    EXPECT_GE(count.width, CountBox()->GetTextExtent("1000000").x);
    EXPECT_TRUE(ChildLabelled(txt::kGroupCharacterInfo)->GetRect().Contains(count));
    const wxRect label = ChildLabelled(txt::kLabelCount)->GetRect();
    EXPECT_LE(label.GetRight(), count.GetLeft());
    EXPECT_LE(Button(IDC_BACK_BUTTON)->GetRect().GetRight(), label.GetLeft());
    SaveScreenshot(Frame(), "count-million");

    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_EQ(CountBox()->GetRect(), small);
    EXPECT_EQ(ChildLabelled(txt::kLabelCount)->GetRect(), labelAtFirst);
}

// The message about a field the file cannot store names the characters:
// each once, in the order typed, those the file can store left out, and
// one that shows nothing on its own by its code.
TEST_F(FeedbackTest, RefusedCharactersAreNamed) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    const struct {
        const char* typed;  // UTF-8
        const char* named;  // UTF-8
    } cases[] = {
        {"\xE2\x9C\xA8", "\"\xE2\x9C\xA8\""},                                          // ✨
        {"a\xE2\x98\x83" "b\xE2\x98\x83\xE2\x82\xAC\xE2\x9C\xA8\xC3\xAB",              // a☃b☃€✨ë
         "\"\xE2\x98\x83\", \"\xE2\x9C\xA8\""},
        {"\xF0\x9F\x98\x80 Elf", "\"\xF0\x9F\x98\x80\""},                              // 😀, beyond 16 bits
        {"x\xE2\x80\x8By", "U+200B"},                                                  // zero-width space
        {"e\xCC\x81", "U+0301"},                                                       // combining acute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Field(IDC_RACE)->ChangeValue("");
        Type(IDC_RACE, wxString::FromUTF8(c.typed));
        wxTEST_DIALOG(Click(IDC_ADD_BUTTON),
                      ExpectMessage(wxString::Format(txt::kUnsupportedCharsFormat, "Race/Species",
                                                     wxString::FromUTF8(c.named)),
                                    txt::kUnsupportedCharsCaption));
        EXPECT_TRUE(Doc().m_editing);
    }
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
}

// A refused code tells the guest in the status bar, without a message box,
// until editing comes back with the next file; the dialog says what it asks.
TEST_F(FeedbackTest, GuestIsToldInTheStatusBar) {
    {
        UnlockPassword dialog;
        wxString prompt;
        for (wxWindow* child : dialog.GetChildren())
            if (wxDynamicCast(child, wxStaticText)) prompt = child->GetLabel();
        EXPECT_EQ(prompt, txt::kUnlockPasswordLabel);
    }
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_AUTHOR_EDIT_MODE), wxExpectModal<UnlockPassword>("guess"));
    EXPECT_EQ(Caption(), CaptionOf("Guest"));
    EXPECT_EQ(Status(), txt::kStatusGuest);

    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(Button(IDC_ADD_BUTTON)->IsShown());
    EXPECT_EQ(Status(), "");
}

}  // namespace
