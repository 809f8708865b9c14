// The form never loses a character: locked files keep their password, a
// second window is told, a file changed on disk is not written over, failed
// opens change nothing, Exit and Save look after a character being typed,
// and untouched fields keep their bytes.
#include <sys/stat.h>

#include <filesystem>

#include <wx/filename.h>

#include "Backups.h"
#include "DialogExpectations.h"
#include "FileClaim.h"
#include "Roster.h"
#include "ViewTestSupport.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "dialogs/CTovikLockPack.h"

using namespace viewtest;

namespace {

class FileSafetyTest : public ViewTest {
protected:
    // What the form shows, to compare before and after a command.
    struct FormState {
        wxString caption;
        std::vector<std::string> lines;
        std::string selected;
        std::vector<wxString> fields;
        bool operator==(const FormState& o) const {
            return caption == o.caption && lines == o.lines && selected == o.selected && fields == o.fields;
        }
    };
    FormState State() {
        FormState s{Caption(), Lines(), SelectedLine(), {}};
        for (int id = IDC_NOTES; id <= IDC_PARTNER; ++id) s.fields.push_back(Field(id)->GetValue());
        return s;
    }

    // Opens `path` through the menu, answering the message it shows.
    void OpenPath(const wxString& path, const Msg& message) {
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(path), message);
    }

    // Another program writes these characters into the file.
    void ChangeOnDisk(const wxString& path, const std::vector<Ch>& chars) {
        // A later modification time than the program saw, whatever the
        // file system's clock resolution.
        wxMilliSleep(20);
        WriteBytes(path, RosterBytes(chars));
    }

    void CommitByMenu() { SendMenuCommand(Frame(), ID_FILE_SAVE); }

    Msg ExpectChanged(const wxString& name, int answer) {
        return ExpectMessage(wxString::Format(txt::kChangedOnDiskFormat, name), txt::kChangedOnDiskCaption, answer);
    }
};

const std::vector<Ch> kOther = {{"Zed", "", "Other", "", "", "", "", "", "Far", "", "", "", "", ""}};

// Save on a locked file writes the lock and the password the file has, also
// after New and after another locked file set a password in this run.
TEST_F(FileSafetyTest, SaveKeepsTheLockAndPasswordOfTheOpenedFile) {
    OpenFile("other.tvkr", RosterBytes(kOther, LockedTrailer("other")));
    SendMenuCommand(Frame(), ID_FILE_NEW);
    const std::string locked = RosterBytes(kThree, LockedTrailer("Secr3t!"));
    OpenFile("locked.tvkr", locked);
    SendMenuCommand(Frame(), ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(TempFile("locked.tvkr")), locked);
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_UNLOCK_FILE), wxExpectModal<CTovikLockPack>("Secr3t!"));
    EXPECT_EQ(ReadBytes(TempFile("locked.tvkr")), RosterBytes(kThree));
}

// A second window on an open file is told, and may look at it read-only.
TEST_F(FileSafetyTest, SecondWindowOpensAClaimedFileReadOnlyOrNotAtAll) {
    const wxString path = TempFile("shared.tvkr");
    WriteBytes(path, RosterBytes(kThree));
    fileio::FileClaim firstWindow;
    ASSERT_EQ(firstWindow.Claim(std::string(path.fn_str()), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::Claimed);
    const wxString question = wxString::Format(txt::kOpenElsewhereFormat, "shared.tvkr");

    const FormState before = State();
    OpenPath(path, ExpectMessage(question, txt::kOpenElsewhereCaption, wxID_CANCEL));
    EXPECT_EQ(State(), before);

    OpenPath(path, ExpectMessage(question, txt::kOpenElsewhereCaption, wxID_OK));
    SaveScreenshot(Frame(), "read-only");
    EXPECT_EQ(Caption(), CaptionOf(wxString("shared.tvkr") + txt::kFileReadOnly));
    EXPECT_EQ(Lines().size(), 3u);
    for (int id : {IDC_ADD_BUTTON, IDC_EDIT_BUTTON, IDC_DELETE_BUTTON}) EXPECT_FALSE(Button(id)->IsShown()) << id;
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_LOCK_FILE));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_UNLOCK_FILE));

    // Save keeps a copy under a new name, which is then this window's own.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE), wxExpectModal<wxFileDialog>(TempFile("mine.tvkr")));
    EXPECT_EQ(ReadBytes(TempFile("mine.tvkr")), RosterBytes(kThree));
    EXPECT_TRUE(Button(IDC_ADD_BUTTON)->IsShown());
    EXPECT_FALSE(Doc().m_readOnly);
    fileio::FileClaim another;
    EXPECT_EQ(another.Claim(std::string(TempFile("mine.tvkr").fn_str()), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::HeldElsewhere);
    EXPECT_EQ(ReadBytes(path), RosterBytes(kThree));
}

// A second untitled window works in a working file of its own, and Save As
// will not name a file another window has open.
TEST_F(FileSafetyTest, SecondUntitledWindowGetsItsOwnWorkingFile) {
    CloseMainWindow();  // the fixture's window has the working file
    fileio::FileClaim firstWindow;
    ASSERT_EQ(firstWindow.Claim(std::string(TempFile("save.tvkr").fn_str()), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::Claimed);
    WriteBytes(TempFile("save.tvkr"), RosterBytes(kOther));
    StartMainWindow();
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Ann");
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectModal<wxFileDialog>(TempFile("save.tvkr")),
                  ExpectMessage(wxString::Format(txt::kSaveAsElsewhereFormat, "save.tvkr"), txt::kSaveCaption));
    Ch ann{"Ann", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("save-2.tvkr")), RosterBytes({ann}));
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), RosterBytes(kOther));
}

// Opening the file this window already has open is no second window.
TEST_F(FileSafetyTest, ReopeningOwnFileAsksNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_FALSE(Doc().m_readOnly);
    EXPECT_TRUE(Doc().m_claim.Holds());
}

// The file changed under the window: the added character is not written
// over it. Reload shows the file, keeps the typed character in the fields,
// and the next Save adds it to what the file holds now.
TEST_F(FileSafetyTest, AddOverAChangedFileReloadsAndKeepsTheTypedCharacter) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Doc().m_roster.m_accessCode = "KM2069431857";  // the author's code, from earlier in the run
    ChangeOnDisk(TempFile("three.tvkr"), kOther);
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "New");
    // The file now holds fewer characters than the window: reloading is asked.
    wxTEST_DIALOG(Click(IDC_ADD_BUTTON), ExpectChanged("three.tvkr", wxID_YES),
                  ExpectMessage(wxString::Format(txt::kReloadLosesFormat, "three.tvkr", 1ull, 4ull),
                                txt::kReloadLosesCaption, wxID_NO));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kOther));
    EXPECT_EQ(Doc().m_roster.m_accessCode, "KM2069431857") << "reading the same file again keeps the code";
    EXPECT_TRUE(Doc().m_editing);
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "New");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Other, Zed"});

    Click(IDC_ADD_BUTTON);
    EXPECT_FALSE(Doc().m_editing);
    Ch added{"New", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes({kOther[0], added}));
}

// Save As keeps this window's characters, the change included, in a new
// file; the changed file stays as the other program left it.
TEST_F(FileSafetyTest, DeleteOverAChangedFileCanGoToANewFile) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    ChangeOnDisk(TempFile("three.tvkr"), kOther);
    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK),
                  ExpectChanged("three.tvkr", wxID_NO), wxExpectModal<wxFileDialog>(TempFile("kept.tvkr")));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kOther));
    EXPECT_EQ(ReadBytes(TempFile("kept.tvkr")), RosterBytes({kThree[1], kThree[2]}));
    EXPECT_FALSE(Doc().m_saveArmed);

    // Cancelled, nothing is written and nothing is lost: Exit asks.
    ChangeOnDisk(TempFile("kept.tvkr"), kOther);
    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK),
                  ExpectChanged("kept.tvkr", wxID_CANCEL));
    EXPECT_EQ(ReadBytes(TempFile("kept.tvkr")), RosterBytes(kOther));
    EXPECT_TRUE(Doc().m_saveArmed);
    wxTEST_DIALOG(EXPECT_FALSE(View().ConfirmExit()),
                  ExpectMessage(wxString::Format(txt::kUnwrittenFormat, "kept.tvkr"), txt::kUnwrittenCaption,
                                wxID_CANCEL));
}

// An edit whose character another program removed becomes an add: saving
// the fields never replaces some other character.
TEST_F(FileSafetyTest, EditOverAChangedFileFollowsTheCharacter) {
    struct Case {
        const char* what;
        std::vector<Ch> onDisk;
        std::vector<Ch> afterSave;
    };
    Ch edited = kThree[1];  // "Smith, Bo" is line 2
    edited.first = "Bob";
    const Case cases[] = {
        {"moved", {kOther[0], kThree[2], kThree[1]}, {kOther[0], kThree[2], edited}},
        {"gone", {kOther[0], kThree[0]}, {kOther[0], kThree[0], edited}},
    };
    for (const Case& c : cases) {
        OpenFile("three.tvkr", RosterBytes(kThree));
        SelectLine(2);
        Click(IDC_EDIT_BUTTON);
        Type(IDC_FIRST_NAME, "b");
        ChangeOnDisk(TempFile("three.tvkr"), c.onDisk);
        if (c.onDisk.size() < kThree.size()) {
            wxTEST_DIALOG(Click(IDC_EDIT_BUTTON), ExpectChanged("three.tvkr", wxID_YES),
                          ExpectMessage(wxString::Format(txt::kReloadLosesFormat, "three.tvkr", 2ull, 3ull),
                                        txt::kReloadLosesCaption, wxID_NO));
        } else {
            wxTEST_DIALOG(Click(IDC_EDIT_BUTTON), ExpectChanged("three.tvkr", wxID_YES));
        }
        EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Bob") << c.what;
        EXPECT_TRUE(Doc().m_editing) << c.what;
        CommitByMenu();
        EXPECT_FALSE(Doc().m_editing) << c.what;
        EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(c.afterSave)) << c.what;
    }
}

// A file that cannot be opened, or is not a roster, changes nothing on the
// form; an empty file is an empty roster.
TEST_F(FileSafetyTest, FailedOpenLeavesTheFormAsItWas) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    SelectLine(2);
    WriteBytes(TempFile("letter.tvkr"), "Dear diary,\r\nI met a dragon.\r\n");
    WriteBytes(TempFile("picture.tvkr"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    ASSERT_TRUE(wxMkdir(TempFile("folder.tvkr")));
    ASSERT_EQ(::mkfifo(TempFile("fifo.tvkr").fn_str(), 0600), 0);
    const wxString paths[] = {TempFile("letter.tvkr"), TempFile("picture.tvkr"), TempFile("folder.tvkr"),
                              TempFile("fifo.tvkr"), "/dev/zero"};
    const FormState before = State();
    for (const wxString& path : paths) {
        ASSERT_NO_FATAL_FAILURE(OpenPath(path, ExpectMessage(txt::kLoadFailed, txt::kLoadCaption)));
        EXPECT_EQ(State(), before) << path;
        EXPECT_EQ(Doc().m_roster.RecordCount(), 3u) << path;
    }
    // Edit and Save still write the character that is shown.
    Click(IDC_EDIT_BUTTON);
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));

    OpenFile("empty.tvkr", "");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Caption(), CaptionOf("empty.tvkr - File Unlocked"));
}

// Each untitled run keeps the working file it found, never over an earlier
// kept one.
TEST_F(FileSafetyTest, UntitledRunsKeepEveryEarlierWorkingFile) {
    std::vector<std::string> runs;
    for (const char* name : {"First", "Second", "Third"}) {
        StartMainWindow();
        Click(IDC_ADD_BUTTON);
        Type(IDC_FIRST_NAME, name);
        wxTEST_DIALOG(Click(IDC_ADD_BUTTON), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
        runs.push_back(ReadBytes(TempFile("save.tvkr")));
    }
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr.bak")), runs[0]);
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr.bak2")), runs[1]);
    EXPECT_EQ(ReadBytes(TempFile("save.tvkr")), runs[2]);
}

// Exit names what would be lost and can go back to the form.
TEST_F(FileSafetyTest, ExitAsksAboutATypedCharacterAndAFailedWrite) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(View().ConfirmExit());  // nothing pending: no question

    Click(IDC_ADD_BUTTON);
    EXPECT_TRUE(View().ConfirmExit());  // nothing typed yet
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Dee");
    Type(IDC_LAST_NAME, "Ray");
    const wxString question = wxString::Format(txt::kUnsavedAddFormat, "Dee Ray");
    // The window's own close asks the same, and Cancel keeps it open.
    wxTEST_DIALOG(Frame().Close(), ExpectMessage(question, txt::kUnsavedCaption, wxID_CANCEL));
    ProcessPendingEvents();
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_TRUE(Doc().m_editing);
    SaveScreenshot(Frame(), "exit-question");
    // Save commits it, then exits.
    wxTEST_DIALOG(EXPECT_TRUE(View().ConfirmExit()), ExpectMessage(question, txt::kUnsavedCaption, wxID_YES));
    EXPECT_EQ(Doc().m_roster.RecordCount(), 4u);
    EXPECT_NE(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));

    // A write that failed: Exit can go back, or Try Again writes it.
    const std::string onDisk = ReadBytes(TempFile("three.tvkr"));
    Doc().m_saveArmed = true;  // as a failed write leaves it
    const wxString unwritten = wxString::Format(txt::kUnwrittenFormat, "three.tvkr");
    wxTEST_DIALOG(EXPECT_FALSE(View().ConfirmExit()), ExpectMessage(unwritten, txt::kUnwrittenCaption, wxID_CANCEL));
    wxTEST_DIALOG(EXPECT_TRUE(View().ConfirmExit()), ExpectMessage(unwritten, txt::kUnwrittenCaption, wxID_YES));
    EXPECT_FALSE(Doc().m_saveArmed);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), onDisk);
}

// Ctrl+S while adding or editing commits as the form's Save button does.
TEST_F(FileSafetyTest, SaveCommandCommitsTheCharacterBeingTyped) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Eve");
    CommitByMenu();
    EXPECT_FALSE(Doc().m_editing);
    Ch eve{"Eve", "", "", "", "", "", "", "", "Default Story", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes({kThree[0], kThree[1], kThree[2], eve}));

    // Refused (a character the file cannot hold): the form stays in editing.
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    Type(IDC_RACE, wxString::FromUTF8("\xe2\x98\x83"));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE),
                  ExpectMessage(wxString::Format(txt::kUnsupportedCharsFormat, "Race/Species",
                                                 wxString::FromUTF8("\"\xe2\x98\x83\"")),
                                txt::kUnsupportedCharsCaption));
    EXPECT_TRUE(Doc().m_editing);
}

// Fields the user leaves alone keep every byte, also the ones that look like
// control characters; in an edited field only what was typed is cleaned.
TEST_F(FileSafetyTest, EditWithoutChangesKeepsEveryByte) {
    Ch odd{"A\x81" "B\x8d" "C\x8f", "\x90\x9d\x7f", "Lee", "tab\there", "\x01\x02", "", "", "", "S", "", "", "",
           "", "notes\x81\r\nlone\rcr\x7f"};
    OpenFile("odd.tvkr", RosterBytes({odd}));
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    Click(IDC_EDIT_BUTTON);
    EXPECT_EQ(ReadBytes(TempFile("odd.tvkr")), RosterBytes({odd}));

    Click(IDC_EDIT_BUTTON);
    Type(IDC_LAST_NAME, wxString("x") + wxUniChar(0x07) + "y");
    Type(IDC_FIRST_NAME, "!");
    Click(IDC_EDIT_BUTTON);
    odd.last = "Leexy";
    odd.first += "!";
    EXPECT_EQ(ReadBytes(TempFile("odd.tvkr")), RosterBytes({odd}));
}

// Before the first write of the run the file goes to the backups, and the
// menu opens the newest copy read-only.
TEST_F(FileSafetyTest, OpenLatestBackupShowsTheFileBeforeTheChange) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN_BACKUP),
                  ExpectMessage(wxString::Format(txt::kNoBackupFormat, "three.tvkr"), txt::kNoBackupCaption));
    SelectLine(0);
    wxTEST_DIALOG(Click(IDC_DELETE_BUTTON), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK));
    EXPECT_EQ(Lines().size(), 2u);

    SendMenuCommand(Frame(), ID_FILE_OPEN_BACKUP);
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_TRUE(Doc().m_readOnly);
    EXPECT_TRUE(Caption().EndsWith(wxString("three.tvkr") + txt::kFileReadOnly + " - " + txt::kWindowTitle));
    // The file it came from is free again for other windows.
    fileio::FileClaim other;
    EXPECT_EQ(other.Claim(std::string(TempFile("three.tvkr").fn_str()), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::Claimed);
}

// A file of which only part can be read opens read-only with a message:
// writing what was read over it would lose the rest. Save As keeps what was
// read; the damaged file is never written.
TEST_F(FileSafetyTest, ADamagedFileOpensReadOnly) {
    std::string stray = RosterBytes(kThree);
    stray[stray.find(Scramble("Smith"))] = '\x1a';
    std::string noise = "12\r\n";
    for (int i = 0; i < 100000; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::string bytes;
        wxString message;
        size_t lines;
    };
    const Case cases[] = {
        {"stray.tvkr", stray, wxString::Format(txt::kDamagedFileFormat, "stray.tvkr", 2ull, 3ull), 2},
        {"noise.tvkr", noise, wxString::Format(txt::kDamagedFileFormat, "noise.tvkr", 0ull, 12ull), 0},
        {"tail.tvkr", RosterBytes(kThree) + "2\r\nmore",
         wxString::Format(txt::kDamagedTailFormat, "tail.tvkr", 3ull), 3},
    };
    for (const Case& c : cases) {
        WriteBytes(TempFile(c.name), c.bytes);
        OpenPath(TempFile(c.name), ExpectMessage(c.message, txt::kDamagedFileCaption));
        EXPECT_TRUE(Doc().m_readOnly) << c.name;
        EXPECT_EQ(Caption(), CaptionOf(wxString(c.name) + txt::kFileReadOnly)) << c.name;
        EXPECT_EQ(Lines().size(), c.lines) << c.name;
        EXPECT_FALSE(Button(IDC_ADD_BUTTON)->IsShown()) << c.name;
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE),
                      wxExpectModal<wxFileDialog>(TempFile(wxString("kept-") + c.name)));
        EXPECT_EQ(ReadBytes(TempFile(c.name)), c.bytes) << c.name;
        EXPECT_FALSE(Doc().m_readOnly) << c.name;
    }
    EXPECT_EQ(ReadBytes(TempFile("kept-tail.tvkr")), RosterBytes(kThree));
    // The data ends in the second character's last name: what came before it
    // of that character was read.
    Ch bo{"Bo", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(ReadBytes(TempFile("kept-stray.tvkr")), RosterBytes({kThree[0], bo}));
}

// Another program empties the file under an edit: Reload would drop the
// window's characters, so it asks first. Cancel and Save As drop nothing; a
// reload keeps a copy of the window's roster among the backups.
TEST_F(FileSafetyTest, ReloadOfAFileThatLostCharactersAsksFirst) {
    const wxString path = TempFile("three.tvkr");
    const wxString question = wxString::Format(txt::kReloadLosesFormat, "three.tvkr", 0ull, 3ull);
    const auto editThenEmpty = [&] {
        OpenFile("three.tvkr", RosterBytes(kThree));
        SelectLine(0);
        Click(IDC_EDIT_BUTTON);
        Type(IDC_AGE, "1");
        wxMilliSleep(20);
        WriteBytes(path, "");
    };
    Ch edited = kThree[0];
    edited.age = "301";

    editThenEmpty();
    wxTEST_DIALOG(Click(IDC_EDIT_BUTTON), ExpectChanged("three.tvkr", wxID_YES),
                  ExpectMessage(question, txt::kReloadLosesCaption, wxID_CANCEL));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(Doc().m_roster.RecordCount(), 3u);
    EXPECT_TRUE(Doc().m_saveArmed);  // the edit is kept in memory, and Exit asks

    editThenEmpty();
    wxTEST_DIALOG(Click(IDC_EDIT_BUTTON), ExpectChanged("three.tvkr", wxID_YES),
                  ExpectMessage(question, txt::kReloadLosesCaption, wxID_YES),
                  wxExpectModal<wxFileDialog>(TempFile("kept.tvkr")));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(ReadBytes(TempFile("kept.tvkr")), RosterBytes({edited, kThree[1], kThree[2]}));

    editThenEmpty();
    wxTEST_DIALOG(Click(IDC_EDIT_BUTTON), ExpectChanged("three.tvkr", wxID_YES),
                  ExpectMessage(question, txt::kReloadLosesCaption, wxID_NO));
    EXPECT_EQ(ReadBytes(Doc().m_backups.Newest(std::string(path.fn_str()))),
              RosterBytes({edited, kThree[1], kThree[2]}));
    EXPECT_EQ(Doc().m_roster.RecordCount(), 0u);
    EXPECT_TRUE(Doc().m_editing);  // the edit, now an add, is still in the fields
}

// Editing inside Notes keeps the bytes of the parts left alone, a bare line
// feed among them.
TEST_F(FileSafetyTest, EditedNotesKeepTheLineBreaksAroundTheChange) {
    Ch mixed{"Ann", "", "Lee", "", "", "", "", "", "S", "", "", "", "", "bare\nbreak\r\nand crlf\nend"};
    OpenFile("mixed.tvkr", RosterBytes({mixed}));
    SelectLine(0);
    Click(IDC_EDIT_BUTTON);
    wxTextCtrl* notes = Field(IDC_NOTES);
    notes->Replace(5, 10, "BREAK");  // "break" becomes "BREAK"
    Type(IDC_NOTES, "\nmore");
    Click(IDC_EDIT_BUTTON);
    mixed.notes = "bare\nBREAK\r\nand crlf\nend\r\nmore";
    EXPECT_EQ(ReadBytes(TempFile("mixed.tvkr")), RosterBytes({mixed}));
}

}  // namespace
