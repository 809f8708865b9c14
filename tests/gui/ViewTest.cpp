// The main form driven as a user drives it: typing into the real fields,
// pressing the real buttons and menu commands, answering every dialog, and
// checking the list, the fields, the title and the bytes on disk.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CharacterRecord.h"
#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "dialogs/CTovikLockPack.h"
#include "dialogs/documentedStories.h"
#include "resource.h"
#include "view/CBRAXView.h"
#include "view/CharacterListBox.h"
#include "view/StepArrows.h"

#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

// ---------------------------------------------------------------------------

TEST_F(ViewTest, StartsWithAnEmptyUntitledRoster) {
    // A fresh window holds an unnamed, unlocked roster, so the caption says "Untitled - File
    // Unlocked" and the count label reads zero with no list lines.
    EXPECT_EQ(Caption(), CaptionOf("Untitled - File Unlocked"));
    EXPECT_EQ(Count(), "0");
    EXPECT_TRUE(Lines().empty());
    // With nothing listed, only Add can be pressed. Edit, Delete and Clear stay disabled, and Back
    // stays hidden until an add or edit begins.
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_DELETE_BUTTON)->IsEnabled());
    EXPECT_TRUE(Button(IDC_ADD_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_CLEAR_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_BACK_BUTTON)->IsShown());
    // FieldsEditable samples the first name, last name and notes fields; all three are read-only
    // until Add or Edit.
    EXPECT_FALSE(FieldsEditable());
    // The five Search By entries are, in order, First Name, Last Name, Nick Name, Story and Any
    // Field, as the wheel test below traces. Last Name is the default.
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
    EXPECT_EQ(SearchBy()->GetCount(), 5u);
    EXPECT_EQ(SearchBy()->GetString(0), "First Name");
    EXPECT_EQ(SearchBy()->GetString(3), "Story");
    EXPECT_EQ(SearchBy()->GetString(4), "Any Field");
}

// Add turns the Add button into Save and shows Back. Clear becomes pressable while Edit and Delete
// are locked out, so only the new record can be committed.
TEST_F(ViewTest, AddWritesTheCharacterAndOffersToNameTheFile) {
    Click(IDC_ADD_BUTTON);
    EXPECT_EQ(Button(IDC_ADD_BUTTON)->GetLabel(), "Save");
    EXPECT_TRUE(Button(IDC_BACK_BUTTON)->IsShown());
    EXPECT_TRUE(Button(IDC_CLEAR_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_DELETE_BUTTON)->IsEnabled());
    // A new character starts with the story "Default Story", and that value is written to the file
    // unless it is changed.
    EXPECT_EQ(Field(IDC_ORIGINAL_STORY)->GetValue(), "Default Story");
    EXPECT_TRUE(FieldsEditable());

    // Type appends one character at a time, so each keystroke fires its own change event, as real
    // typing does.
    Type(IDC_FIRST_NAME, "Ann");
    Type(IDC_LAST_NAME, "Lee");
    Type(IDC_NOTES, "one\ntwo");
    // The roster has no name yet, so saving asks for one; cancelling keeps
    // the character in the working file.
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));

    // Cancelling the file dialog still ends adding: the button reads Add again, Back hides and the
    // fields turn read-only.
    EXPECT_EQ(Button(IDC_ADD_BUTTON)->GetLabel(), "Add");
    EXPECT_FALSE(Button(IDC_BACK_BUTTON)->IsShown());
    EXPECT_FALSE(FieldsEditable());
    // In Last Name mode each list line reads "Last, First".
    EXPECT_EQ(Lines(), std::vector<std::string>{"Lee, Ann"});
    EXPECT_EQ(Count(), "1");
    EXPECT_TRUE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    // The notes were typed with a bare newline but are stored with CR LF. The field still shows
    // the bare newline afterwards.
    Ch ann{"Ann", "", "Lee", "", "", "", "", "", "Default Story", "", "", "", "", "one\r\ntwo"};
    // With the dialog cancelled, the roster is written to the working file save.tvkr in the temp
    // folder.
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), RosterBytes({ann}));
    EXPECT_EQ(Field(IDC_NOTES)->GetValue(), "one\ntwo");
}

// Picking a name in the save dialog writes the roster there instead. The caption then shows only
// that file name, without the lock state that opening a file adds.
TEST_F(ViewTest, AddThenSaveAsNamesTheFile) {
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Ann");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectModal<wxFileDialog>(TempFile("cast.tvkr")));
    Ch ann{"Ann", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("cast.tvkr")), RosterBytes({ann}));
    EXPECT_EQ(Caption(), CaptionOf("cast.tvkr"));
    // m_hasFile records that the roster now has a file of its own, so later saves need no dialog.
    EXPECT_TRUE(Doc().m_hasFile);
}

TEST_F(ViewTest, EditReplacesTheCharacterAndSearchesForIt) {
    // OpenFile writes the bytes to the temp folder, then drives File Open with the dialog answered
    // with that path.
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Unlocked"));
    // The list is sorted by last name while the file order is Ann, Bo, Smita. List line numbers
    // therefore differ from record numbers.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita", "Smith, Bo"}));
    SelectLine(2);
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bo");
    EXPECT_EQ(Field(IDC_NOTES)->GetValue(), "line one\nline two");

    // Unlike Add, Edit keeps the selected record's contents in the fields.
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetLabel(), "Save");
    EXPECT_FALSE(Button(IDC_ADD_BUTTON)->IsEnabled());
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bo");  // contents stay
    // Type appends, so "Bo" becomes "Bob".
    Type(IDC_FIRST_NAME, "b");
    Click(IDC_EDIT_BUTTON);

    // The rewritten file keeps the original order, and only the second record differs.
    std::vector<Ch> expected = kThree;
    expected[1].first = "Bob";
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(expected));
    // Saving an edit fills the search box with the record's "Last, First" text. This narrows the
    // list to that one line and keeps its record shown.
    EXPECT_EQ(Field(IDC_SEARCH_TEXT)->GetValue(), "Smith, Bob");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Smith, Bob"});
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bob");
    EXPECT_FALSE(FieldsEditable());
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetLabel(), "Edit");
    EXPECT_TRUE(Button(IDC_DELETE_BUTTON)->IsEnabled());
}

// Clear empties the fields without saving. Back then restores the stored values of the selected
// record, discarding both the typed text and the clearing.
TEST_F(ViewTest, BackDropsWhatWasTypedAndClearEmptiesTheFields) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    Type(IDC_AGE, "99");
    Click(IDC_CLEAR_BUTTON);
    EXPECT_TRUE(Field(IDC_FIRST_NAME)->IsEmpty());
    EXPECT_TRUE(Field(IDC_NOTES)->IsEmpty());
    Click(IDC_BACK_BUTTON);
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Ann");
    // Typing "99" appended to Ann's stored "30", but Back brings back the stored "30".
    EXPECT_EQ(Field(IDC_AGE)->GetValue(), "30");
    EXPECT_FALSE(FieldsEditable());
    EXPECT_FALSE(Button(IDC_BACK_BUTTON)->IsShown());
    EXPECT_FALSE(Button(IDC_CLEAR_BUTTON)->IsEnabled());
    // Neither Clear nor Back writes anything; the file bytes are still the originals.
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
}

// Back during an add on an empty roster leaves every field blank, including the default story, and
// creates no working file.
TEST_F(ViewTest, BackOnAnEmptyRosterEmptiesTheFields) {
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Ann");
    Click(IDC_BACK_BUTTON);
    EXPECT_TRUE(Field(IDC_FIRST_NAME)->IsEmpty());
    EXPECT_TRUE(Field(IDC_ORIGINAL_STORY)->IsEmpty());
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    EXPECT_FALSE(wxFileExists(TempFile("save.tvkr")));
}

TEST_F(ViewTest, DeleteAsksAndCancelChangesNothing) {
    std::vector<Ch> chars = kThree;
    // A first name containing a percent sequence checks that the confirmation shows the name
    // literally.
    chars[0].first = "100%s";  // shown as it is, never taken as a format
    OpenFile("three.tvkr", RosterBytes(chars));
    SelectLine(0);
    // Answering Cancel keeps all three lines and leaves the file untouched.
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON),
                  ExpectMessage("Are you sure you want to delete Lee, 100%s?", "Delete", wxID_CANCEL));
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(chars));

    // Answering OK removes the line and rewrites the file with the other two records, renumbered
    // from 1 as RosterBytes numbers them. Search By stays on Last Name.
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON),
                  ExpectMessage("Are you sure you want to delete Lee, 100%s?", "Delete", wxID_OK));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(Count(), "2");
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes({chars[1], chars[2]}));
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
}

TEST_F(ViewTest, DeletingTheLastCharacterEmptiesTheForm) {
    // No line is picked by hand here, so Delete acts on the selection left in place after the file
    // was opened.
    OpenFile("one.tvkr", RosterBytes({kThree[0]}));
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectMessage("Are you sure you want to delete Lee, Ann?", "Delete"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Count(), "0");
    EXPECT_TRUE(Field(IDC_FIRST_NAME)->IsEmpty());
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    EXPECT_FALSE(Button(IDC_DELETE_BUTTON)->IsEnabled());
    // An empty roster is written as a zero count followed by the same "0\r\n" trailer that
    // RosterBytes appends; these are the bytes RosterBytes({}) would give.
    EXPECT_EQ(ReadBytes(TempFile("one.tvkr")), "0\r\n0\r\n");
}

// Two characters listed under the same text each lead to their own record.
TEST_F(ViewTest, SameDisplayTextStillReachesEachCharacter) {
    // The two records differ only in age, so their list lines are identical and only the age field
    // tells which record a line reached.
    Ch older = kThree[0], younger = kThree[0];
    older.age = "60";
    younger.age = "6";
    OpenFile("twins.tvkr", RosterBytes({older, younger}));
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Lee, Ann"}));
    SelectLine(1);
    EXPECT_EQ(Field(IDC_AGE)->GetValue(), "6");
    SelectLine(0);
    EXPECT_EQ(Field(IDC_AGE)->GetValue(), "60");

    SelectLine(1);
    Click(IDC_EDIT_BUTTON);
    // Type appends "5" to "6", giving "65".
    Type(IDC_AGE, "5");
    Click(IDC_EDIT_BUTTON);
    younger.age = "65";
    EXPECT_EQ(ReadBytes(TempFile("twins.tvkr")), RosterBytes({older, younger}));

    ChooseSearchBy(kSearchLastName);
    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectMessage("Are you sure you want to delete Lee, Ann?", "Delete"));
    EXPECT_EQ(ReadBytes(TempFile("twins.tvkr")), RosterBytes({younger}));
}

TEST_F(ViewTest, SearchAsYouType) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // "smi" matches Smith's last name and, for Rao, the first name Smita. The lines stay in
    // last-first form.
    Type(IDC_SEARCH_TEXT, "smi");
    // Last name Smith, first name Smita, nick name Smiley: last-first form.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(Count(), "2");
    // The first matching line is selected and its record fills the fields.
    EXPECT_EQ(SelectedLine(), "Rao, Smita");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Smita");

    EraseAll(IDC_SEARCH_TEXT);
    // Spaces and commas in the search text are ignored, and only "Smith, Bo" still matches.
    Type(IDC_SEARCH_TEXT, "bo, smi th");  // spaces and commas disappear
    EXPECT_EQ(Lines(), std::vector<std::string>{"Smith, Bo"});

    EraseAll(IDC_SEARCH_TEXT);
    // Emptying the box one backspace at a time brings back all three lines without changing the
    // mode.
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");

    // First Name mode lists "First, Last" sorted by first name.
    ChooseSearchBy(kSearchFirstName);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ann, Lee", "Bo, Smith", "Smita, Rao"}));
    // When nothing matches, the list shows everyone in last-first form, yet the mode itself stays
    // First Name.
    Type(IDC_SEARCH_TEXT, "zz");  // nobody: everyone, in the last-first form
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(SearchBy()->GetStringSelection(), "First Name");

    // Bo's nick name "n/a" is listed as his first name. Switching mode also leaves the search box
    // empty.
    ChooseSearchBy(kSearchNickName);  // "n/a" falls back to the first name
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Annie, Lee", "Bo, Smith", "Smiley, Rao"}));
    EXPECT_TRUE(Field(IDC_SEARCH_TEXT)->IsEmpty());

    Type(IDC_SEARCH_TEXT, "a");
    // Reset empties the box, returns to Last Name and lists everyone again.
    Click(IDC_RESET);
    EXPECT_TRUE(Field(IDC_SEARCH_TEXT)->IsEmpty());
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
    EXPECT_EQ(Lines().size(), 3u);
}

// "Search By" is one line high; the wheel steps through its entries.
TEST_F(ViewTest, WheelStepsThroughSearchBy) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // The helper sends one notch of the wheel (a rotation of ±120 over a delta of 120) straight to
    // the Search By list.
    auto wheel = [this](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        SearchBy()->HandleWindowEvent(event);
    };
    // Trace: from Last Name (index 1), one downward notch moves to Nick Name (index 2) and
    // re-lists by nick name. Two upward notches go back through Last Name to First Name (index 0).
    // One more upward notch stays at index 0.
    wheel(-120);
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Nick Name");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Annie, Lee", "Bo, Smith", "Smiley, Rao"}));
    wheel(120);
    wheel(120);
    EXPECT_EQ(SearchBy()->GetStringSelection(), "First Name");
    wheel(120);  // nothing above the first entry
    EXPECT_EQ(SearchBy()->GetStringSelection(), "First Name");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ann, Lee", "Bo, Smith", "Smita, Rao"}));
}

TEST_F(ViewTest, KeysInTheListJumpToALineAndShowIt) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // The helper sends a character event to the character list, with the key code and Unicode
    // character set to the same key.
    auto press = [this](wxChar key) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = key;
        event.m_uniChar = key;
        List()->HandleWindowEvent(event);
    };
    // A letter jumps to the line starting with it, and that selection loads the record's fields.
    press('S');
    EXPECT_EQ(SelectedLine(), "Smith, Bo");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bo");
    // The lower-case 'r' still reaches "Rao", so the jump ignores case.
    press('r');
    EXPECT_EQ(SelectedLine(), "Rao, Smita");
    // 'l' moves back up to Lee, so the jump is not limited to lines after the current one.
    press('l');
    EXPECT_EQ(SelectedLine(), "Lee, Ann");
}

TEST_F(ViewTest, StoryChooserWithOneStory) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    std::vector<std::string> offered;
    // Seen collects the story names the chooser offers. Selecting one sets the mode to Story and
    // puts that name in the search box.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_DOCUMENTED_STORIES),
                  wxExpectModal<documentedStories>::Selecting({"Dragon Tale"}).Seen(&offered));
    // Stories differing only in case are offered once, as first spelt.
    EXPECT_EQ(offered, (std::vector<std::string>{"Dragon Tale", "Sea Song"}));
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Story");
    EXPECT_EQ(Field(IDC_SEARCH_TEXT)->GetValue(), "Dragon Tale");
    // Smita's story is spelt "dragon tale", yet she matches "Dragon Tale", so story matching
    // ignores case.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita"}));
    EXPECT_EQ(Count(), "2");
}

TEST_F(ViewTest, StoryChooserWithSeveralStoriesAndCancel) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_DOCUMENTED_STORIES),
                  wxExpectModal<documentedStories>::Selecting({"Sea Song", "Dragon Tale"}));
    // The chosen stories are joined in the order offered, each followed by a comma, whatever order
    // they were picked in. Every character has one of them, so all three are listed.
    EXPECT_EQ(Field(IDC_SEARCH_TEXT)->GetValue(), "Dragon Tale,Sea Song,");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Lee, Ann", "Rao, Smita", "Smith, Bo"}));
    EXPECT_EQ(Count(), "3");

    // Text put into the box in Story mode filters by it, split at commas.
    Field(IDC_SEARCH_TEXT)->SetValue("sea song,");
    // SetValue fires a text change event, so the filter runs on "sea song," and leaves only Bo.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Smith, Bo"});

    // Choosing "Story" again with an empty box opens the chooser; Cancel
    // goes back to every character by last name.
    Field(IDC_SEARCH_TEXT)->ChangeValue(wxString());
    wxTEST_DIALOG(ChooseSearchBy(kSearchStory), wxExpectModal<documentedStories>(wxID_CANCEL));
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(ViewTest, StoryChooserWithNoStories) {
    // The list is seeded with a name, so finding it empty shows that Seen really recorded an empty
    // offer.
    std::vector<std::string> offered{"x"};
    // OK on an empty list does nothing; the user can only cancel.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_DOCUMENTED_STORIES),
                  wxExpectModal<documentedStories>().StaysOpen().Seen(&offered));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(SearchBy()->GetStringSelection(), "Last Name");
}

TEST_F(ViewTest, OpenMasterFileLocksIt) {
    Ch withId = kThree[0];
    // A one-character roster is built by hand so that an extra scrambled line can be placed inside
    // the record.
    std::string bytes = "1\r\n" + Block(1, withId);
    // The offset backs up over the 3 bytes "\x02\r\n" and over Ann's scrambled notes (none here).
    // The marker line therefore lands just before the notes line.
    bytes.insert(bytes.size() - 3 - Scramble(withId.notes).size(), Scramble("TOVIK1") + "\r\n");
    // A .qmnp file holding that record opens locked. Add, Edit and Delete are hidden, Lock is
    // disabled and Unlock is enabled.
    OpenFile("clan.qmnp", bytes + "0\r\n");
    EXPECT_EQ(Caption(), CaptionOf("clan.qmnp - File Locked"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Lee, Ann"});
    EXPECT_FALSE(Button(IDC_ADD_BUTTON)->IsShown());
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsShown());
    EXPECT_FALSE(Button(IDC_DELETE_BUTTON)->IsShown());
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_LOCK_FILE));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_UNLOCK_FILE));
    // Save and Save As leave a master file alone.
    EXPECT_TRUE(SendMenuCommand(Frame(), ID_FILE_SAVE_AS));
    EXPECT_EQ(ReadBytes(TempFile("clan.qmnp")), bytes + "0\r\n");

    // The same name in capitals is an ordinary roster.
    OpenFile("CLAN.QMNP", RosterBytes({kThree[0]}));
    EXPECT_EQ(Caption(), CaptionOf("CLAN.QMNP - File Unlocked"));
    EXPECT_TRUE(Button(IDC_ADD_BUTTON)->IsShown());
}

TEST_F(ViewTest, LockAndUnlockWithTheNewPassword) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_LOCK_FILE));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_UNLOCK_FILE));
    // Answering the password dialog rewrites the file with LockedTrailer in place of the plain
    // "0\r\n" trailer and hides the editing buttons.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), wxExpectModal<CTovikLockPack>("s3cret"));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree, LockedTrailer("s3cret")));
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Locked"));
    EXPECT_FALSE(Button(IDC_EDIT_BUTTON)->IsShown());
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_LOCK_FILE));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_UNLOCK_FILE));

    // Neither a wrong word nor the word the file was opened with unlocks it.
    for (const char* wrong : {"S3cret", "Vell", ""}) {
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_UNLOCK_FILE), wxExpectModal<CTovikLockPack>(wrong),
                      ExpectMessage("Invalid Password!", "Notice..."));
        EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Locked"));
    }
    // The word used when locking unlocks it, and the file is rewritten with the plain trailer.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_UNLOCK_FILE), wxExpectModal<CTovikLockPack>("s3cret"));
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Unlocked"));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
    EXPECT_TRUE(Button(IDC_EDIT_BUTTON)->IsShown());
    EXPECT_TRUE(Button(IDC_EDIT_BUTTON)->IsEnabled());
}

TEST_F(ViewTest, LockedFileOpensLockedAndUnlocksWithItsPassword) {
    // A file already carrying a locked trailer opens locked, and the word stored in its trailer
    // unlocks it.
    OpenFile("locked.tvkr", RosterBytes(kThree, LockedTrailer("")));
    EXPECT_EQ(Caption(), CaptionOf("locked.tvkr - File Locked"));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_UNLOCK_FILE), wxExpectModal<CTovikLockPack>(""));
    EXPECT_EQ(Caption(), CaptionOf("locked.tvkr - File Unlocked"));
}

TEST_F(ViewTest, LockNeedsASavedFile) {
    // With no saved file, Lock shows a notice instead of asking for a password, and the roster's
    // m_locked flag stays false.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE),
                  ExpectMessage(txt::kNoFileToLock, txt::kNoFileToLockCaption));
    EXPECT_FALSE(Doc().m_roster.m_locked);
}

// After New the roster writes to the working file, never to the file that
// was open before.
TEST_F(ViewTest, NewStartsAnUntitledRosterInTheWorkingFile) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // New gives the caption "Untitled.tvkr" without a lock state, clears the list and fields, and
    // sets m_hasFile to false.
    SendMenuCommand(Frame(), ID_FILE_NEW);
    EXPECT_EQ(Caption(), CaptionOf("Untitled.tvkr"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Field(IDC_FIRST_NAME)->IsEmpty());
    EXPECT_FALSE(Doc().m_hasFile);

    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Cy");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    // Cancelling the save dialog after New writes the working file and leaves the previously open
    // file untouched.
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
    Ch cy{"Cy", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), RosterBytes({cy}));
}

// The working file an earlier run left behind is kept, not written over.
TEST_F(ViewTest, EarlierWorkingFileIsKept) {
    // A working file from before is copied aside. The first write moves it to save.tvkr.bak, and
    // the second write in the same run leaves that backup alone.
    WriteBytes(TempFile("save.tvkr"), RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Cy");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Di");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    Ch cy{"Cy", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""}, di = cy;
    di.first = "Di";
    // The working file holds only Cy and Di, so the earlier working file's records were never
    // loaded into the roster.
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), RosterBytes({cy, di}));
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr.bak")), RosterBytes(kThree));
}

// New, Open, Lock and Unlock first leave adding or editing, so a later Save
// press cannot commit half-typed fields into another file.
// A command that leaves adding or editing names a character with typed text
// and lets the user keep it; an untouched one is left without a word.
TEST_F(ViewTest, FileCommandsLeaveAddingFirst) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Half");
    // The question names the typed first name, formatted into kUnsavedAddFormat.
    const wxString question = wxString::Format(txt::kUnsavedAddFormat, "Half");
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_NEW),
                  ExpectMessage(question, txt::kUnsavedCaption, wxID_CANCEL));
    EXPECT_TRUE(Doc().m_editing);
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Half");
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Unlocked"));

    // Answering No drops the half-typed character without writing it, and the form leaves adding.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_NEW), ExpectMessage(question, txt::kUnsavedCaption, wxID_NO));
    EXPECT_FALSE(Doc().m_editing);
    EXPECT_EQ(Button(IDC_ADD_BUTTON)->GetLabel(), "Add");
    EXPECT_FALSE(FieldsEditable());
    EXPECT_FALSE(Button(IDC_BACK_BUTTON)->IsShown());
    EXPECT_FALSE(wxFileExists(TempFile("save.tvkr")));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));

    OpenFile("three.tvkr", RosterBytes(kThree));
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    // With untouched fields in Edit, Lock asks no question. It leaves editing and writes the
    // locked trailer with the records unchanged.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), wxExpectModal<CTovikLockPack>("pw"));
    EXPECT_FALSE(Doc().m_editing);
    EXPECT_EQ(Button(IDC_EDIT_BUTTON)->GetLabel(), "Edit");
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree, LockedTrailer("pw")));
}

TEST_F(ViewTest, FailedWriteIsToldAndNothingIsLost) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // The file's folder disappears under the program.
    const wxString folder = TempFile("gone"), file = folder + "/r.tvkr";
    ASSERT_TRUE(wxMkdir(folder));
    WriteBytes(file, RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(file));
    ASSERT_TRUE(wxRemoveFile(file));
    ASSERT_TRUE(wxRmdir(folder));

    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Dee");
    // No file dialog appears because the roster has a file. The write fails with a notice, yet the
    // new character stays in the list and in the roster.
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), ExpectMessage("Character File did not save", "Save Characters"));
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Doc().m_roster.RecordCount(), 4u);

    // Save tries again, and tells again.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE),
                  ExpectMessage("Character File did not save", "Save Characters"));
    // Once the folder exists again, Save succeeds and the file's count line reads 4.
    ASSERT_TRUE(wxMkdir(folder));
    SendMenuCommand(Frame(), ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(file).substr(0, 3), "4\r\n");
}

TEST_F(ViewTest, OpenOfAnUnreadableFileKeepsTheRoster) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // Opening a missing file shows a load notice. The previous roster, caption and file path all
    // stay as they were.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(TempFile("missing.tvkr")),
                  ExpectMessage("Character File did not load", "Load Characters"));
    EXPECT_EQ(Caption(), CaptionOf("three.tvkr - File Unlocked"));
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Doc().m_roster.GetFilePath(), std::string(TempFile("three.tvkr").fn_str()));
}

TEST_F(ViewTest, FieldsStoreOnlyWhatTheFileCanCarry) {
    Click(IDC_ADD_BUTTON);
    // The file stores ë as the single byte 0xEB, while the field keeps showing the UTF-8 form.
    Type(IDC_FIRST_NAME, wxString::FromUTF8("Zo\xC3\xAB"));           // ë is in the code page
    // The control characters 0x08 and 0x18 are dropped, leaving "Abc".
    Type(IDC_LAST_NAME, wxString("Ab") + wxUniChar(0x08) + "c\x18");  // invisible controls go
    // The tab and CR LF survive in the notes, while the trailing NUL is dropped.
    Type(IDC_NOTES, wxString("x\ty\r\nz") + wxUniChar(0));
    Type(IDC_RACE, wxString::FromUTF8("\xE2\x9C\xA8"));  // ✨ is not
    // The save is refused with a notice naming the field "Race/Species" and the quoted character.
    // The form stays in adding and no file is written.
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON),
                  ExpectMessage(wxString::Format(txt::kUnsupportedCharsFormat, "Race/Species",
                                                 wxString::FromUTF8("\"\xE2\x9C\xA8\"")),
                                txt::kUnsupportedCharsCaption));
    EXPECT_TRUE(Doc().m_editing);
    EXPECT_EQ(Button(IDC_ADD_BUTTON)->GetLabel(), "Save");
    EXPECT_FALSE(wxFileExists(TempFile("save.tvkr")));

    // ChangeValue swaps in a storable race, and the same Save press then goes ahead.
    Field(IDC_RACE)->ChangeValue("Elf");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    Ch zoe{"Zo\xEB", "", "Abc", "", "", "", "", "", "Default Story", "", "", "", "Elf", "x\ty\r\nz"};
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), RosterBytes({zoe}));
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), wxString::FromUTF8("Zo\xC3\xAB"));
}

TEST_F(ViewTest, SaveWritesANamedFile) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    ASSERT_TRUE(wxRemoveFile(TempFile("three.tvkr")));
    // Save rewrites the named file even after it was deleted from disk, with no dialog.
    SendMenuCommand(Frame(), ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));

    // A name given without an extension is saved with ".tvkr" added, and both the caption and the
    // roster's path follow it.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE_AS), wxExpectModal<wxFileDialog>(TempFile("copy")));
    EXPECT_EQ(ReadBytes(TempFile("copy.tvkr")), RosterBytes(kThree));
    EXPECT_EQ(Caption(), CaptionOf("copy.tvkr"));
    EXPECT_EQ(Doc().m_roster.GetFilePath(), std::string(TempFile("copy.tvkr").fn_str()));
}

TEST_F(ViewTest, CommandLineFileOpensThroughTheView) {
    WriteBytes(TempFile("start.tvkr"), RosterBytes(kThree));
    // A path passed at start-up is opened like Open from the menu. The first line is selected and
    // its record is shown read-only.
    StartMainWindow(TempFile("start.tvkr"));
    EXPECT_EQ(Caption(), CaptionOf("start.tvkr - File Unlocked"));
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(SelectedLine(), "Lee, Ann");
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Ann");
    EXPECT_TRUE(Button(IDC_EDIT_BUTTON)->IsEnabled());
    EXPECT_FALSE(FieldsEditable());
}

TEST_F(ViewTest, CommandsAreEnabled) {
    // These commands are enabled with no file open. The failing id is streamed into the message.
    for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_EXPORT,
                                             ID_DOCUMENTED_STORIES, ID_HELP_CONTENTS}) {
        EXPECT_TRUE(IsMenuItemEnabled(Frame(), id)) << id;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout

namespace {

// Every control other than the group boxes gets at least its natural size,
// lies inside the form and overlaps no other control; each also lies inside
// one group box.
void ExpectFormLaidOut(CBRAXView& view) {
    // Shown children are split into group boxes and other controls. Hidden ones are skipped, so
    // each state is checked as it appears.
    std::vector<wxWindow*> boxes, controls;
    for (wxWindow* child : view.GetChildren()) {
        if (!child->IsShown()) continue;
        (wxDynamicCast(child, wxStaticBox) ? boxes : controls).push_back(child);
    }
    // The form rectangle starts at the origin with the client size, matching the coordinates of
    // the children's rectangles.
    const wxRect form(view.GetClientSize());
    for (size_t i = 0; i < controls.size(); ++i) {
        wxWindow& c = *controls[i];
        const wxRect rect = c.GetRect();
        // The trace names the class, label and id of the control being checked, so a failure says
        // which one.
        SCOPED_TRACE((wxString(c.GetClassInfo()->GetClassName()) + " \"" + c.GetLabel() + "\" id " +
                      wxString::Format("%d", c.GetId()))
                         .utf8_str());
        // Room for the text a control shows, plus a little frame. GTK's
        // natural sizes carry more padding than the form's grid allows, so
        // they are not the measure here.
        // The arrows beside "Search By" show no text.
        const wxSize text = dynamic_cast<StepArrows*>(&c)
                                ? wxSize(8, 8)
                                : c.GetTextExtent(c.GetLabel().empty() ? wxString("Wg") : c.GetLabel());
        // An empty label is measured as "Wg" to get a full line's height. Static texts need only
        // their text size; other controls need 8 more pixels of width and 6 of height. For
        // example, a 40×15 button label needs at least 48×21.
        EXPECT_GE(rect.width, text.x + (wxDynamicCast(&c, wxStaticText) ? 0 : 8));
        EXPECT_GE(rect.height, text.y + (wxDynamicCast(&c, wxStaticText) ? 0 : 6));
        EXPECT_TRUE(form.Contains(rect));
        // Each control must sit wholly inside at least one shown group box.
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](wxWindow* b) { return b->GetRect().Contains(rect); }));
        // Starting j after i checks each pair of controls once.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(rect.Intersects(controls[j]->GetRect())) << "overlaps " << controls[j]->GetLabel();
        }
    }
}

}  // namespace

// The layout is checked with a roster listed, while adding, and when locked. Back is pressed first
// because Lock would otherwise leave adding. The last screenshot, after New, is only saved and not
// checked.
TEST_F(ViewTest, FormIsLaidOutInEveryState) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    SaveScreenshot(Frame(), "form-roster");
    ExpectFormLaidOut(View());
    Click(IDC_ADD_BUTTON);
    SaveScreenshot(Frame(), "form-adding");
    ExpectFormLaidOut(View());
    Click(IDC_BACK_BUTTON);
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_LOCK_FILE), wxExpectModal<CTovikLockPack>("pw"));
    SaveScreenshot(Frame(), "form-locked");
    ExpectFormLaidOut(View());
    SendMenuCommand(Frame(), ID_FILE_NEW);
    SaveScreenshot(Frame(), "form-empty");
}
