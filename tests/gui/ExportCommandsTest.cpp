// File > Export... and Tools > Text Dump to Desktop on the real form: the
// dialogs, the bytes written, and what happens where nothing can be written.
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"
#include "platform/Cp1252.h"

using namespace viewtest;

namespace {

const std::string kSeparator = "-----------------------------------------------\r\n";

std::string Header(const wxString& path) { return kSeparator + ToFsPath(path) + "\r\n" + kSeparator + "\r\n"; }
std::string Footer() { return "\r\n" + kSeparator + "\r\n"; }

using Checks = wxExpectModal<ExportingOptions>::Checks;
constexpr Checks kAll = {true, true, true, true, true, true, true, true, true, true, true, true};
constexpr Checks kNameAndNotes = {true, false, false, false, false, false, false, false, false, false, false, true};

// The files in `folder`, hidden ones included.
std::vector<wxString> FilesIn(const wxString& folder) {
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(name);
    return names;
}

class ExportTest : public ViewTest {
protected:
    // Export... with the options dialog answered by `options`, the save
    // dialog by the name typed (Cancel when `typed` is empty), and whatever
    // comes after them by `then`.
    void Export(const wxExpectModal<ExportingOptions>& options, const wxString& typed,
                const wxModalExpectation* then = nullptr) {
        TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
        const wxExpectModal<wxFileDialog> name(typed);
        const wxExpectDismissableModal<wxFileDialog> cancel(wxID_CANCEL);
        hook.AddExpectation(options);
        if (typed.empty())
            hook.AddExpectation(cancel);
        else
            hook.AddExpectation(name);
        if (then) hook.AddExpectation(*then);
        SendMenuCommand(Frame(), ID_FILE_EXPORT);
        hook.CheckUnmetExpectations();
    }
    void Export(const wxExpectModal<ExportingOptions>& options, const wxString& typed,
                const wxModalExpectation& then) {
        Export(options, typed, &then);
    }
};

// The export of kThree with the name and notes only, as the layout has it.
std::string NameAndNotesOfThree(const wxString& path) {
    return Header(path) + "Name: Ann  Lee\r\nNotes:\r\n\r\n" + Footer() +
           "Name: Bo  Smith\r\nNotes:\r\nline one\r\nline two\r\n" + Footer() +
           "Name: Smita  Rao\r\nNotes:\r\n\r\n" + Footer();
}

TEST_F(ExportTest, WritesTheChosenFieldsAndKeepsTheChoice) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Checks seen{};
    Export(wxExpectModal<ExportingOptions>::Checking(kNameAndNotes).Seen(&seen), TempFile("list"));
    EXPECT_EQ(seen, kAll) << "a new document exports every field";
    EXPECT_EQ(ReadBytes(TempFile("list.txt")), NameAndNotesOfThree(TempFile("list.txt")));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree)) << "the roster is not written";

    // Cancel in the options keeps the choice; Cancel in the save dialog keeps
    // the new one. Neither writes anything.
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_EXPORT),
                  wxExpectModal<ExportingOptions>::Checking(kAll, wxID_CANCEL).Seen(&seen));
    EXPECT_EQ(seen, kNameAndNotes);
    Checks onlyAge{};
    onlyAge[2] = true;
    Export(wxExpectModal<ExportingOptions>::Checking(onlyAge), wxString());
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_EXPORT), wxExpectModal<ExportingOptions>(wxID_CANCEL).Seen(&seen));
    EXPECT_EQ(seen, onlyAge);
    EXPECT_EQ(FilesIn(m_cwd->Path()).size(), 2u);

    // Every field, each with its label, in the layout's order.
    Export(wxExpectModal<ExportingOptions>::Checking(kAll), TempFile("all.txt"));
    const std::vector<Ch> one = {{"Ann", "n/a", "n/a", "Annie", "30", "1 May", "grey", "red", "Dragon Tale", "Bo",
                                  "female", "men", "elf", "tall\r\nquiet"}};
    OpenFile("one.tvkr", RosterBytes(one));
    Export(wxExpectModal<ExportingOptions>(), TempFile("one.txt"));
    EXPECT_EQ(ReadBytes(TempFile("one.txt")),
              Header(TempFile("one.txt")) +
                  "Name: Ann \r\nNickname: Annie\r\nAge: 30\r\nBirthdate: 1 May\r\nGender: female\r\n"
                  "Preference: men\r\nEye Color: grey\r\nHair Color: red\r\nRace/Species: elf\r\n"
                  "Original Story: Dragon Tale\r\nSignificant Partner: Bo\r\nNotes:\r\ntall\r\nquiet\r\n" +
                  Footer());
}

// ".txt" is added once to a name without it, and after any other extension;
// where the file so named exists, the user is asked before it is replaced.
TEST_F(ExportTest, NameEndsInTxtOnce) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"a", "a.txt"}, {"b.txt", "b.txt"}, {"c.doc", "c.doc.txt"}, {"D.TXT", "D.TXT"}};
    for (const auto& c : cases) {
        Export(wxExpectModal<ExportingOptions>(), TempFile(c.typed));
        EXPECT_TRUE(wxFileExists(TempFile(c.written))) << c.typed;
        EXPECT_EQ(ReadBytes(TempFile(c.written)).substr(0, Header(TempFile(c.written)).size()),
                  Header(TempFile(c.written)));
    }
    EXPECT_EQ(FilesIn(m_cwd->Path()).size(), 5u);

    WriteBytes(TempFile("a.txt"), "keep me");
    const wxString question = "A file named \"a.txt\" already exists. Do you want to replace it?";
    Export(wxExpectModal<ExportingOptions>(), TempFile("a"), ExpectMessage(question, "Export", wxID_NO));
    EXPECT_EQ(ReadBytes(TempFile("a.txt")), "keep me");
    Export(wxExpectModal<ExportingOptions>(), TempFile("a"), ExpectMessage(question, "Export", wxID_YES));
    EXPECT_EQ(ReadBytes(TempFile("a.txt")).substr(0, kSeparator.size()), kSeparator);
}

// Open, Save As and Export share one remembered path: each dialog starts
// with the last path chosen in any of them.
TEST_F(ExportTest, FileDialogsStartWithTheLastPathChosen) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    wxString folder, name;
    auto proposed = [&](wxFileDialog& dialog) {
        folder = dialog.GetDirectory();
        name = dialog.GetFilename();
    };
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_EXPORT), wxExpectModal<ExportingOptions>(),
                  ExpectDialog<wxFileDialog>(proposed, wxID_CANCEL));
    EXPECT_EQ(folder, m_cwd->Path());
    EXPECT_EQ(name, "three.txt");

    ASSERT_TRUE(wxMkdir(TempFile("out")));
    Export(wxExpectModal<ExportingOptions>(), TempFile("out/list"));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), ExpectDialog<wxFileDialog>(proposed, wxID_CANCEL));
    EXPECT_EQ(folder, TempFile("out"));
    EXPECT_EQ(name, "list.txt");
}

// The export's dialog proposes the roster's name as a text file, in the
// folder last chosen; the other dialogs keep proposing the name last chosen.
TEST_F(ExportTest, ProposesTheRosterNameAsATextFile) {
    wxString folder, name;
    auto proposed = [&](wxFileDialog& dialog) {
        folder = dialog.GetDirectory();
        name = dialog.GetFilename();
    };
    auto proposedByExport = [&] {
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_EXPORT), wxExpectModal<ExportingOptions>(),
                      ExpectDialog<wxFileDialog>(proposed, wxID_CANCEL));
        return name;
    };
    EXPECT_EQ(proposedByExport(), "Untitled.txt");

    const struct {
        const char* roster;
        const char* proposed;
    } cases[] = {{"Sample.tvkr", "Sample.txt"},
                 {"no extension", "no extension.txt"},
                 {"two.dots.tvkr", "two.dots.txt"},
                 {"list.txt", "list.txt.txt"}};  // never the roster itself
    for (const auto& c : cases) {
        OpenFile(c.roster, RosterBytes(kThree));
        EXPECT_EQ(proposedByExport(), c.proposed) << c.roster;
        EXPECT_EQ(folder, m_cwd->Path());
    }

    ASSERT_TRUE(wxMkdir(TempFile("out")));
    Export(wxExpectModal<ExportingOptions>(), TempFile("out/mine"));
    EXPECT_EQ(proposedByExport(), "list.txt.txt");
    EXPECT_EQ(folder, TempFile("out"));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_SAVE_AS), ExpectDialog<wxFileDialog>(proposed, wxID_CANCEL));
    EXPECT_EQ(name, "mine.txt");
}

// An untitled roster is offered Save As first, as Save would; the export
// follows whatever the user does there. An empty roster gives the header.
TEST_F(ExportTest, UntitledRosterIsOfferedSaveAsFirst) {
    Export(wxExpectModal<ExportingOptions>(), TempFile("empty"), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    EXPECT_EQ(ReadBytes(TempFile("empty.txt")), Header(TempFile("empty.txt")));
    EXPECT_FALSE(Doc().m_hasFile);

    Export(wxExpectModal<ExportingOptions>(), TempFile("again"), wxExpectModal<wxFileDialog>(TempFile("named")));
    EXPECT_EQ(ReadBytes(TempFile("named.tvkr")), RosterBytes({}));
    EXPECT_TRUE(wxFileExists(TempFile("again.txt")));
}

// Where the export cannot be written the user is told, with the file's name,
// and nothing is left at its place.
TEST_F(ExportTest, FailureIsToldAndLeavesNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    auto failed = [](const wxString& path) {
        return ExpectMessage("The character list was not exported: \"" + path + "\" could not be written.",
                             "Export Characters");
    };
    // A folder that is not there (its name is a file's).
    WriteBytes(TempFile("plain"), "x");
    Export(wxExpectModal<ExportingOptions>(), TempFile("plain/list"), failed(TempFile("plain/list.txt")));
    // A folder where the name is taken by a folder.
    ASSERT_TRUE(wxMkdir(TempFile("taken.txt")));
    Export(wxExpectModal<ExportingOptions>(), TempFile("taken.txt"), failed(TempFile("taken.txt")));
    EXPECT_TRUE(wxDirExists(TempFile("taken.txt")));

    // A folder the user may not write (root may write anywhere).
    if (geteuid() != 0) {
        ASSERT_TRUE(wxMkdir(TempFile("locked")));
        ASSERT_EQ(chmod(TempFile("locked").fn_str(), 0555), 0);
        Export(wxExpectModal<ExportingOptions>(), TempFile("locked/list"), failed(TempFile("locked/list.txt")));
        EXPECT_TRUE(FilesIn(TempFile("locked")).empty());
        chmod(TempFile("locked").fn_str(), 0755);
    }

    // The open roster itself is never written over.
    WriteBytes(TempFile("roster.txt"), RosterBytes(kThree));
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_FILE_OPEN), wxExpectModal<wxFileDialog>(TempFile("roster.txt")));
    Export(wxExpectModal<ExportingOptions>(), TempFile("roster.txt"),
           ExpectMessage("\"roster.txt\" is the character file that is open. Please choose another name for the "
                         "export.",
                         "Export Characters"));
    EXPECT_EQ(ReadBytes(TempFile("roster.txt")), RosterBytes(kThree));
}

// ---------------------------------------------------------------------------
// Text dump

class TextDumpTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A home and a desktop of the test's own, named as the desktop's
        // settings name it.
        m_home = std::make_unique<ScopedEnv>("HOME", TempFile("home"));
        m_config = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", TempFile("home/.config"));
        ASSERT_TRUE(wxFileName::Mkdir(TempFile("home/.config"), 0755, wxPATH_MKDIR_FULL));
        WriteBytes(TempFile("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        ASSERT_TRUE(wxMkdir(Desktop()));
    }
    void TearDown() override {
        m_config.reset();
        m_home.reset();
        ViewTest::TearDown();
    }
    wxString Desktop() { return TempFile("home/Schreibtisch"); }
    void Dump() { SendMenuCommand(Frame(), ID_TEXT_DUMP); }

    std::unique_ptr<ScopedEnv> m_home, m_config;
};

// Every field of every character, unscrambled, one per line, the notes closed
// by 0x02: the same bytes each time, written over the last dump.
TEST_F(TextDumpTest, WritesEveryFieldToTheDesktop) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    std::string expected = "3\r\n";
    int number = 0;
    for (const Ch& c : kThree) {
        expected += std::to_string(++number) + "\r\n";
        for (const std::string* f : {&c.first, &c.middle, &c.last, &c.nick, &c.age, &c.birth, &c.eye, &c.hair,
                                     &c.story, &c.partner, &c.gender, &c.pref, &c.race})
            expected += *f + "\r\n";
        expected += "\r\n" + c.notes + "\x02\r\n";  // the (empty) ID, then the notes
    }
    const wxString dump = Desktop() + "/TovikFileTextDump.txt";
    WriteBytes(dump, "an older dump, longer than the new one will be................................................");
    Dump();
    EXPECT_EQ(ReadBytes(dump), expected);
    Dump();
    EXPECT_EQ(ReadBytes(dump), expected);
    EXPECT_EQ(FilesIn(Desktop()), std::vector<wxString>{"TovikFileTextDump.txt"});

    SendMenuCommand(Frame(), ID_FILE_NEW);
    Dump();
    EXPECT_EQ(ReadBytes(dump), "0\r\n");
}

// Without a desktop folder the dump goes to the home folder; the desktop
// folder is not made.
TEST_F(TextDumpTest, HomeFolderWhereThereIsNoDesktop) {
    ASSERT_TRUE(wxRmdir(Desktop()));
    Dump();
    EXPECT_EQ(ReadBytes(TempFile("home/TovikFileTextDump.txt")), "0\r\n");
    EXPECT_FALSE(wxDirExists(Desktop()));
}

// Where the settings name no desktop, the desktop is ~/Desktop if it is
// there; a desktop the settings name (the home folder too) comes first.
TEST_F(TextDumpTest, DesktopWhereTheSettingsNameNone) {
    const wxString settings = TempFile("home/.config/user-dirs.dirs");
    const wxString xdgDesktop = TempFile("home/Desktop");
    const struct {
        const char* settings;  // nullptr: no settings file
        bool desktopExists;
        wxString folder;
    } cases[] = {
        {nullptr, true, xdgDesktop},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", true, xdgDesktop},
        {"# XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", true, xdgDesktop},
        {nullptr, false, TempFile("home")},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", true, TempFile("home")},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", true, Desktop()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings");
        wxRemoveFile(settings);
        if (c.settings) WriteBytes(settings, c.settings);
        for (const wxString& folder : {Desktop(), xdgDesktop, TempFile("home")})
            wxRemoveFile(folder + "/TovikFileTextDump.txt");
        if (c.desktopExists != wxDirExists(xdgDesktop)) {
            ASSERT_TRUE(c.desktopExists ? wxMkdir(xdgDesktop) : wxRmdir(xdgDesktop));
        }
        Dump();
        EXPECT_EQ(ReadBytes(c.folder + "/TovikFileTextDump.txt"), "0\r\n");
    }
}

TEST_F(TextDumpTest, FailureIsTold) {
    const wxString dump = Desktop() + "/TovikFileTextDump.txt";
    ASSERT_TRUE(wxMkdir(dump));
    wxTEST_DIALOG(Dump(), ExpectMessage("The text dump was not written: \"" + dump + "\" could not be written.",
                                        "Text Dump"));
    EXPECT_TRUE(wxDirExists(dump));
}

}  // namespace
