// "Any Field" through the real form: the list of the characters a text is
// found in, the match selected in the field that holds it, Find Next and
// Find Previous across fields and characters, and what a search that finds
// nothing says.
#include <string>
#include <vector>

#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "Roster.h"
#include "Texts.h"
#include "app/CMainFrame.h"
#include "platform/Cp1252.h"
#include "resource.h"
#include "view/CBRAXView.h"

#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

// first, middle, last, nick, age, birth, eye, hair, story, partner, gender,
// preference, race, notes
const std::vector<Ch> kCast = {
    {"Ann", "", "Lee", "n/a", "30", "", "Grey", "Glassy blond", "Ashfall", "n/a", "", "", "Human",
     "Keeps a glass\r\neye on the shelf."},
    {"Bo", "", "Smith", "n/a", "41", "", "", "", "Sea Song", "Zo\xEB", "", "", "Elf",
     "line one\r\nline two\r\nbroke a Glass once"},
    {"Smita", "", "Rao", "n/a", "22", "", "Glass-grey", "", "Sea Song", "n/a", "", "", "Half-human", ""},
    {"Dan", "", "Voss", "n/a", "58", "", "", "", "Tides", "n/a", "", "", "Dwarf", "Fears  the\tsea."},
};

class AnyFieldTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        OpenFile("cast.tvkr", RosterBytes(kCast));
    }
    void TearDown() override {
        CBRAXView::SetBackgroundSearchFrom(50000);
        ViewTest::TearDown();
    }

    void Search(const wxString& text) {
        ChooseSearchBy(kSearchAnyField);
        EraseAll(IDC_SEARCH_TEXT);
        Type(IDC_SEARCH_TEXT, text);
    }
    wxString Status() { return Frame().GetStatusBar()->GetStatusText(CMainFrame::kPaneMessage); }

    // The field whose selection is not empty, and what it selects, as
    // "<id>:<from>-<to>"; "none" when no field selects anything.
    std::string Selected() {
        for (int id : {IDC_FIRST_NAME, IDC_MIDDLE_NAME, IDC_LAST_NAME, IDC_NICK_NAME, IDC_AGE, IDC_BIRTHDATE,
                       IDC_GENDER, IDC_PREFERENCE, IDC_EYE_COLOR, IDC_HAIR_COLOR, IDC_RACE, IDC_ORIGINAL_STORY,
                       IDC_PARTNER, IDC_NOTES}) {
            long from = 0, to = 0;
            Field(id)->GetSelection(&from, &to);
            if (from != to) return std::to_string(id) + ":" + std::to_string(from) + "-" + std::to_string(to);
        }
        return "none";
    }
    static std::string At(int id, long from, long to) {
        return std::to_string(id) + ":" + std::to_string(from) + "-" + std::to_string(to);
    }
};

TEST_F(AnyFieldTest, ListsTheCharactersThatMentionTheTextAndSelectsTheFirstMatch) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        std::string selected;  // in the first line's character
    };
    const Case cases[] = {
        // Hair Color comes before Notes in the form.
        {"glass", {"Lee, Ann", "Rao, Smita", "Smith, Bo"}, At(IDC_HAIR_COLOR, 0, 5)},
        {"human", {"Lee, Ann", "Rao, Smita"}, At(IDC_RACE, 0, 5)},
        // Across the notes' line break, which the field shows as one character.
        {"GLASS EYE", {"Lee, Ann"}, At(IDC_NOTES, 8, 17)},
        {"  fears the sea  ", {"Voss, Dan"}, At(IDC_NOTES, 0, 14)},
        {"zo\xEB", {"Smith, Bo"}, At(IDC_PARTNER, 0, 3)},
        {"zoe", {}, "none"},
        {"one  line", {"Smith, Bo"}, At(IDC_NOTES, 5, 13)},
    };
    for (const Case& c : cases) {
        Search(FromCp1252(c.text));
        EXPECT_EQ(Lines(), c.lines) << c.text;
        if (!c.lines.empty()) {
            EXPECT_EQ(SelectedLine(), c.lines.front()) << c.text;
        }
        EXPECT_EQ(Selected(), c.selected) << c.text;
        EXPECT_EQ(Count(), wxString::Format("%zu", c.lines.size())) << c.text;
    }
}

TEST_F(AnyFieldTest, FindNextAndPreviousGoAcrossFieldsAndCharacters) {
    Search("glass");
    const std::vector<std::pair<int, std::string>> steps = {
        {ID_FIND_NEXT, At(IDC_NOTES, 8, 13)},       // Ann: her notes after her hair
        {ID_FIND_NEXT, At(IDC_EYE_COLOR, 0, 5)},    // Smita
        {ID_FIND_NEXT, At(IDC_NOTES, 26, 31)},      // Bo, after two line breaks
        {ID_FIND_NEXT, At(IDC_HAIR_COLOR, 0, 5)},   // round to Ann
        {ID_FIND_PREVIOUS, At(IDC_NOTES, 26, 31)},  // back to Bo's last
        {ID_FIND_PREVIOUS, At(IDC_EYE_COLOR, 0, 5)},
    };
    const std::vector<std::string> owners = {"Lee, Ann", "Rao, Smita", "Smith, Bo", "Lee, Ann", "Smith, Bo",
                                             "Rao, Smita"};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(IsMenuItemEnabled(Frame(), steps[i].first));
        ASSERT_TRUE(SendMenuCommand(Frame(), steps[i].first));
        EXPECT_EQ(Selected(), steps[i].second) << "step " << i;
        EXPECT_EQ(SelectedLine(), owners[i]) << "step " << i;
    }
    // Clicking a character shows it with its first match.
    SelectLine(2);
    EXPECT_EQ(Selected(), At(IDC_NOTES, 26, 31));
}

TEST_F(AnyFieldTest, NothingFoundIsAnEmptyListAndSaidSo) {
    Search("dragon");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Count(), "0");
    EXPECT_TRUE(Field(IDC_FIRST_NAME)->IsEmpty());
    EXPECT_EQ(Status(), wxString::Format(wxString(txt::kStatusNoMentionFormat), "dragon"));
    SendMenuCommand(Frame(), ID_FIND_NEXT);  // nothing to go to: nothing happens
    EXPECT_EQ(Selected(), "none");

    // The note names the text of the last search; finding something takes it away.
    Backspace(IDC_SEARCH_TEXT);
    Type(IDC_SEARCH_TEXT, "e");
    EXPECT_EQ(Status(), wxString::Format(wxString(txt::kStatusNoMentionFormat), "dragoe"));
    EraseAll(IDC_SEARCH_TEXT);
    Type(IDC_SEARCH_TEXT, "dwarf");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Voss, Dan"});
    EXPECT_EQ(Status(), "");
}

TEST_F(AnyFieldTest, BackToANameFormSearchesNamesAsBefore) {
    // The list keeps the name form chosen before.
    ChooseSearchBy(kSearchFirstName);
    Search("glass");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ann, Lee", "Bo, Smith", "Smita, Rao"}));
    // An emptied box lists everyone and stays in "Any Field".
    EraseAll(IDC_SEARCH_TEXT);
    EXPECT_EQ(Lines().size(), kCast.size());
    EXPECT_EQ(SearchBy()->GetSelection(), kSearchAnyField);

    Search("dragon");
    ChooseSearchBy(kSearchLastName);
    EXPECT_TRUE(Field(IDC_SEARCH_TEXT)->IsEmpty());
    EXPECT_EQ(Lines().size(), kCast.size());
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Selected(), "none");
    // A name search that matches nothing shows everyone, as it always has.
    Type(IDC_SEARCH_TEXT, "glass");
    EXPECT_EQ(Lines().size(), kCast.size());
}

// The same through the search that runs on another thread: the results come
// as batches, and a search the next key replaced never shows.
TEST_F(AnyFieldTest, ABackgroundSearchShowsTheSameResults) {
    CBRAXView::SetBackgroundSearchFrom(1);
    Search("glas");
    Type(IDC_SEARCH_TEXT, "s");
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() == 3; }));
    ProcessPendingEvents();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(Selected(), At(IDC_HAIR_COLOR, 0, 5));

    Search("dragon");
    ASSERT_TRUE(WaitUntil([&] { return !Status().empty(); }));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Status(), wxString::Format(wxString(txt::kStatusNoMentionFormat), "dragon"));

    // A character changed while the search ran: the search runs again.
    Search("glass");
    CharacterRecord dan = Doc().m_roster.GetRecord(3);
    dan.SetNotes("Lost a glass eye.");
    Doc().m_roster.ReplaceRecord(dan, 3);
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() == 4; }));
    EXPECT_EQ(Lines().back(), "Voss, Dan");
    SelectLine(3);
    ProcessPendingEvents();
    SaveScreenshot(Frame(), "any-field-notes");
}

// A text that only adds to the last one is looked for among what that one
// found; a text shortened again, or a roster changed since, searches everyone.
TEST_F(AnyFieldTest, ALongerTextLooksAmongWhatTheShorterFound) {
    CBRAXView::SetBackgroundSearchFrom(1);
    const auto finished = [&] {
        const bool done = WaitUntil([&] { return Doc().AnyField().Done(); });
        ProcessPendingEvents();
        return done;
    };
    const auto noMention = [](const char* text) {
        return wxString::Format(wxString(txt::kStatusNoMentionFormat), text);
    };
    Search("gla");
    ASSERT_TRUE(finished());
    struct Step {
        const char* typed;
        std::vector<std::string> lines;
        wxString status;
    };
    const Step steps[] = {
        {"ss", {"Lee, Ann", "Rao, Smita", "Smith, Bo"}, ""},
        {" ", {"Lee, Ann", "Rao, Smita", "Smith, Bo"}, ""},
        {"E", {"Lee, Ann"}, ""},
        {"yx", {}, noMention("glass Eyx")},
        {"z", {}, noMention("glass Eyxz")},  // among nothing: nothing, said at once
    };
    for (const Step& step : steps) {
        Type(IDC_SEARCH_TEXT, step.typed);
        ASSERT_TRUE(finished()) << step.typed;
        EXPECT_EQ(Lines(), step.lines) << step.typed;
        EXPECT_EQ(Count(), wxString::Format("%zu", step.lines.size())) << step.typed;
        EXPECT_EQ(Status(), step.status) << step.typed;
    }
    for (int i = 0; i < 5; ++i) Backspace(IDC_SEARCH_TEXT);
    ASSERT_TRUE(finished());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(Status(), "");

    // Dan mentions it only after the search for "glass" ended.
    CharacterRecord dan = Doc().m_roster.GetRecord(3);
    dan.SetNotes("Lost a glass eye.");
    Doc().m_roster.ReplaceRecord(dan, 3);
    Type(IDC_SEARCH_TEXT, " e");
    ASSERT_TRUE(finished());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Voss, Dan"}));
    EXPECT_EQ(Selected(), At(IDC_NOTES, 8, 15));
}

}  // namespace
