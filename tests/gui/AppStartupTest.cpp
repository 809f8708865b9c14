// Start-up: the command line, file names that are not UTF-8, and a settings
// file that is not what the program wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>

#include "GuiTestSupport.h"
#include "app/CBRAXApp.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/Settings.h"
#include "platform/Cp1252.h"
#include "roster/Roster.h"

namespace {

// Bytes for a failure message: printable ASCII as it is, the rest as \xNN.
std::string Hex(const std::string& bytes) {
    // Builds the message text byte by byte, so names that are not UTF-8 can still be shown in a
    // failure message.
    std::string out;
    for (unsigned char c : bytes) {
        // Only bytes 0x20 to 0x7E pass as they are; 0xE9, for one, becomes the four characters
        // \xE9.
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += wxString::Format("\\x%02X", c).ToStdString();
    }
    return out;
}

// Opened in binary mode on a temporary stream, so the file is replaced by exactly these bytes with
// no newline translation.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the recent-file history that RecentFiles loads from `config`, in the history's own order,
// so a whole list can be compared at once.
std::vector<wxString> RecentList(wxConfigBase& config) {
    RecentFiles recent(config);
    std::vector<wxString> files;
    for (size_t i = 0; i < recent.History().GetCount(); ++i) files.push_back(recent.History().GetHistoryFile(i));
    return files;
}

// Counts what wx logs while it lives.
class LogCounter : public wxLog {
public:
    // Makes itself the active wx log target and keeps the previous one; the destructor puts that
    // one back, so nested counters must end in reverse order.
    LogCounter() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogCounter() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> messages;

protected:
    // Every record is kept as UTF-8 whatever its level, so an empty `messages` means wx logged
    // nothing at all.
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        messages.push_back(std::string(msg.utf8_str()));
    }

private:
    wxLog* m_previous;
};

}  // namespace

// ---------------------------------------------------------------------------
// The command line

TEST(AppStartupCommandLineTest, TheFirstArgumentIsTheFileWhateverItLooksLike) {
    using Args = std::vector<std::string>;
    // `toolkit` is what must be passed on to GTK rather than taken as a file name or as help.
    struct Case {
        Args args;
        std::optional<std::string> file;
        bool help;
        Args toolkit;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, {}},
        {{"a.tvkr"}, "a.tvkr", false, {}},
        {{"-x.tvkr"}, "-x.tvkr", false, {}},
        {{"--weird.tvkr"}, "--weird.tvkr", false, {}},
        {{"-h"}, "-h", false, {}},
        {{"caf\xE9.tvkr"}, "caf\xE9.tvkr", false, {}},
        {{"--help"}, std::nullopt, true, {}},
        {{"--help", "a.tvkr"}, std::nullopt, true, {}},
        {{"a.tvkr", "--help", "b.tvkr"}, "a.tvkr", false, {}},
        {{"--"}, std::nullopt, false, {}},
        {{"--", "--help"}, "--help", false, {}},
        {{"--", "-x.tvkr", "b.tvkr"}, "-x.tvkr", false, {}},
        {{""}, std::nullopt, false, {}},
        // GTK's own options are passed on, and are no file name.
        {{"--display", ":1", "-x.tvkr"}, "-x.tvkr", false, {"--display", ":1"}},
        {{"--display=:1", "a.tvkr", "--name", "n"}, "a.tvkr", false, {"--display=:1", "--name", "n"}},
        {{"--g-fatal-warnings", "--help"}, std::nullopt, true, {"--g-fatal-warnings"}},
        {{"a.tvkr", "--", "--display", ":1"}, "a.tvkr", false, {}},
        {{"--", "--display"}, "--display", false, {}},
        {{"--displayed.tvkr"}, "--displayed.tvkr", false, {}},
    };
    // The trace shows each argument in brackets through Hex, so an empty argument or a byte such
    // as 0xE9 stays visible.
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += "[" + Hex(arg) + "] ";
        SCOPED_TRACE(trace);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.wantsHelp, c.help);
        EXPECT_EQ(line.toolkitOptions, c.toolkit);
    }
}

TEST(AppStartupPathTest, EveryByteStringSurvivesTheRoundTrip) {
    struct Case {
        std::string bytes;
        bool readsAsUtf8;  // FromFsPath gives what wxString::FromUTF8 does
    };
    // Byte 0 is left out, since no path can hold it.
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const Case cases[] = {
        {"", true},
        {"/home/ann/Heroes.tvkr", true},
        {"/r/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.tvkr", true},
        {"/r/caf\xE9.tvkr", false},               // Latin-1
        {"\xFF\xFE", false},
        {"a\xC3", false},                         // cut short at the end
        {"\xE2\x82z", false},                     // cut short before another character
        {"\xC0\xAF", false},                      // overlong '/'
        {"\xED\xA0\x80", false},                  // a surrogate
        {"\xF4\x90\x80\x80", false},              // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},          // five-byte form
        // The character an escaped 0xE9 becomes: escaped byte by byte, or
        // it would come back as that one byte.
        {"\xF4\x80\x83\xA9", false},
        {"\xC3\xA9\xE9", false},                  // the same letter, valid and not
        {everyByte, false},
    };
    // Each case must come back through FromFsPath and then ToFsPath as exactly the same bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.bytes));
        const wxString text = FromFsPath(c.bytes);
        EXPECT_EQ(ToFsPath(text), c.bytes);
        // Only valid UTF-8 is also checked against plain FromUTF8; other bytes have no such
        // reading to compare with.
        if (c.readsAsUtf8) {
            EXPECT_EQ(text, wxString::FromUTF8(c.bytes));
        }
        // The text goes to window titles and the settings file: it must be
        // valid Unicode (the conversion asserts otherwise).
        EXPECT_EQ(std::string(text.utf8_str()).empty(), c.bytes.empty());
    }
}

// ---------------------------------------------------------------------------
// The settings file

class AppStartupSettingsTest : public ::testing::Test {
protected:
    // Saves XDG_CONFIG_HOME and points it at a new config folder inside the temporary folder, so
    // the settings file is created there; mkdir fails the test if that folder already exists.
    void SetUp() override {
        m_hadConfigHome = wxGetEnv("XDG_CONFIG_HOME", &m_previousConfigHome);
        wxSetEnv("XDG_CONFIG_HOME", m_cwd.File("config"));
        ASSERT_EQ(mkdir(ToFsPath(m_cwd.File("config")).c_str(), 0700), 0);
    }
    // Puts the variable back as it was, or unsets it if it was not set before.
    void TearDown() override {
        m_hadConfigHome ? wxSetEnv("XDG_CONFIG_HOME", m_previousConfigHome) : wxUnsetEnv("XDG_CONFIG_HOME");
    }

    std::string SettingsPath() const { return ToFsPath(m_cwd.File("config/TVKR.conf")); }
    // The unique_ptr ends the settings object at the end of each scope below, before the file is
    // read again.
    std::unique_ptr<wxFileConfig> Create() {
        return std::unique_ptr<wxFileConfig>(CreateSettings("TVKR", "Qalmorvane"));
    }

    TempCwd m_cwd;
    wxString m_previousConfigHome;
    bool m_hadConfigHome = false;
};

TEST_F(AppStartupSettingsTest, MalformedLinesAreDroppedQuietlyAndTheRecentFilesKept) {
    // What the program writes, with names in UTF-8 and one that is not.
    const std::string good =
        "[Recent\\ File\\ List]\n"
        "file1=/r/a.tvkr\n"
        "file2=/r/caf\xC3\xA9.tvkr\n"
        "file3=/r/caf\xF4\x80\x83\xA9.tvkr\n";
    // The third name is the stored form of the Latin-1 byte 0xE9, so it is expected as FromFsPath
    // of that byte and not as a UTF-8 reading of the stored bytes.
    const std::vector<wxString> expected = {"/r/a.tvkr", wxString::FromUTF8("/r/caf\xC3\xA9.tvkr"),
                                            FromFsPath("/r/caf\xE9.tvkr")};

    std::vector<std::string> random;
    // The seeds are fixed, so the three 64 KiB blocks of noise are the same on every run.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 engine(seed);
        std::string bytes(64 * 1024, '\0');
        // The cast keeps only the low 8 bits of each engine output.
        for (char& c : bytes) c = static_cast<char>(engine());
        random.push_back(bytes);
    }
    // Entries under a header that is dropped go with it: they must not join
    // the group before.
    const std::string leak = "\nfile4=/r/leak.tvkr";
    // Each entry is one kind of line that must be dropped without taking the good lines or the
    // recent files with it.
    const std::string bad[] = {
        "=x", " =1", "\t=x", "x", "[", "[]", "[a", "]", "[a\\]", "[a]x" + leak, "[a]]" + leak, "[/]", "[..]",
        "[a]\n[a/]", "[a]\nk=1\n[A]\nk=2", "[Recent File List]" + leak, "[recent\\ file\\ list]" + leak,
        "[a/../Recent File List]" + leak, "[caf\xE9]" + leak,
        "a/b=1", "a[b=1", "\\=1", "k\\=1", "file1=/r/again.tvkr", "FILE2=/r/again.tvkr", "!file3=/r/x.tvkr",
        "k=\"a\"b", "k=a\\", std::string("k=a\0b", 5), std::string("\0", 1), "k=caf\xE9", "caf\xE9=1",
        "\xED\xA0\x80=1", "k=\xF4\x90\x80\x80", "\xE3\x80\x80=x", "k=" + std::string(200000, 'x'), "[a]\rb",
        random[0], random[1], random[2],
    };
    struct Case {
        std::string text;
        std::string shown;
    };
    std::vector<Case> cases;
    // Each bad line goes after the good text; the trace shows at most its first 40 bytes, so the
    // 200000-byte value and the random blocks stay readable.
    for (const std::string& b : bad) cases.push_back({good + b + "\n", "after: " + Hex(b.substr(0, 40))});
    // Among the recent files: a line that is no header leaves them in their group.
    cases.push_back({"[Recent\\ File\\ List]\nfile1=/r/a.tvkr\n[\n=x\nk=\"a\"b\n[x\n"
                     "file2=/r/caf\xC3\xA9.tvkr\nfile3=/r/caf\xF4\x80\x83\xA9.tvkr\n",
                     "among the entries"});
    // Before the first group, and bytes that look like a UTF-16 mark.
    cases.push_back({"=x\n" + good, "=x before"});
    // 0xFF 0xFE at the start must not make the file be read as UTF-16.
    cases.push_back({"\xFF\xFE\n" + good, "UTF-16 mark"});
    // A UTF-8 byte-order mark followed straight by a malformed line.
    cases.push_back({"\xEF\xBB\xBF" "=x\n" + good, "UTF-8 mark, then =x"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Every case overwrites the same settings file.
        WriteBytes(SettingsPath(), c.text);
        {
            std::unique_ptr<wxFileConfig> settings = Create();
            ASSERT_TRUE(settings);
            // Loading through CreateSettings must give all three recent files, in order, whatever
            // the bad line was.
            EXPECT_EQ(RecentList(*settings), expected);
        }
        // The file left behind holds the good lines and reads without a word.
        const std::string cleaned = ReadBytes(SettingsPath());
        // The file left behind must still hold the escaped name's bytes unchanged.
        EXPECT_NE(cleaned.find("file3=/r/caf\xF4\x80\x83\xA9.tvkr\n"), std::string::npos);
        // The counter is made before `again`, so anything wx logs while parsing the cleaned file
        // is caught.
        LogCounter log;
        // The file is read here by wxFileConfig alone, with none of the program's own cleaning, so
        // a bad line left behind would show up in the log.
        wxFileConfig again(wxEmptyString, wxEmptyString, m_cwd.File("config/TVKR.conf"), wxEmptyString,
                           wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(log.messages, std::vector<std::string>{});
        EXPECT_EQ(RecentList(again), expected);
    }
}

TEST_F(AppStartupSettingsTest, AGoodFileIsLeftAsItIs) {
    const std::string text = "# mine\n[Recent\\ File\\ List]\r\nfile1=/r/a.tvkr\n\n[Other/Deeper]\nk = \"  spaced\"\n";
    WriteBytes(SettingsPath(), text);
    // Opens and closes the settings at once; a file with nothing to drop (a comment, CRLF, a blank
    // line, a quoted value) must stay exactly as it was, byte for byte.
    Create().reset();
    EXPECT_EQ(ReadBytes(SettingsPath()), text);
}

TEST_F(AppStartupSettingsTest, ASettingsPathThatIsNoFileIsLeftAloneAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        // Returns 0 on success, as mkdir and mkfifo do.
        int (*make)(const char* path);
    };
    const Case cases[] = {
        {"a folder", [](const char* path) { return mkdir(path, 0700); }},
        // Reading it would wait for a writer forever.
        {"a FIFO", [](const char* path) { return mkfifo(path, 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(SettingsPath().c_str()), 0);
        {
            // Settings must still be created and the recent list must still work, in memory, while
            // the path holds no regular file.
            std::unique_ptr<wxFileConfig> settings = Create();
            ASSERT_TRUE(settings);
            RecentFiles recent(*settings);
            recent.Add("/r/a.tvkr");
            EXPECT_EQ(recent.History().GetCount(), 1u);
        }
        struct stat st {};
        // lstat, so the path itself is checked: it must not have been replaced by a regular file.
        ASSERT_EQ(lstat(SettingsPath().c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
        // Removal reports through an error code rather than throwing; the folder made here is
        // empty, so it can be removed before the next case.
        std::error_code ignored;
        std::filesystem::remove(SettingsPath(), ignored);
    }
}

// ---------------------------------------------------------------------------
// Opening the file named on the command line

class AppStartupFileTest : public MainWindowTest {};

TEST_F(AppStartupFileTest, OpensFilesWhoseNamesLookLikeOptionsOrAreNotUtf8) {
    struct Case {
        std::string folder;  // made inside the temporary folder and entered first
        std::vector<std::string> args;
        std::string name;
    };
    const Case cases[] = {
        {"", {"-x.tvkr"}, "-x.tvkr"},
        {"", {"--weird.tvkr"}, "--weird.tvkr"},
        {"", {"--", "--help"}, "--help"},
        {"", {"caf\xE9.tvkr"}, "caf\xE9.tvkr"},
        {"d\xE9j\xE0", {"-caf\xE9.tvkr"}, "-caf\xE9.tvkr"},
    };
    // All cases start from the test's temporary folder, given as bytes.
    const std::string top = ToFsPath(m_cwd->Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.folder + "/" + c.name));
        // When a case names a subfolder, its name may itself be non-UTF-8, as in the last case.
        const std::string folder = c.folder.empty() ? top : top + "/" + c.folder;
        if (!c.folder.empty()) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        }
        const std::string path = folder + "/" + c.name;

        Roster roster;
        // Two records, Ann and Bo, numbered 1 and 2 from RecordCount() + 1, are saved under the
        // awkward name so that opening the file has something to show.
        roster.SetFilePath(path);
        for (const char* first : {"Ann", "Bo"}) {
            CharacterRecord record;
            record.SetFirstName(first);
            record.SetNumber(static_cast<int>(roster.RecordCount()) + 1);
            roster.AppendRecord(record);
        }
        ASSERT_EQ(roster.Save(), SaveResult::Ok);

        // The argument is a bare name, so the program must resolve it against the current folder;
        // the folder is left again right away, so the next case starts from the same place.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // The arguments go through the same parsing as a real start-up, so the "--" case opens a
        // file named --help instead of showing help.
        StartMainWindow(FileToOpen(ParseCommandLine(c.args)));
        ASSERT_EQ(chdir(top.c_str()), 0);

        // The roster keeps the full path with the original bytes, not the relative name that was
        // given.
        EXPECT_EQ(Doc().m_roster.GetFilePath(), path);
        ASSERT_EQ(Doc().m_roster.RecordCount(), 2u);
        EXPECT_EQ(Doc().m_roster.Records()[0].GetFirstName(), "Ann");
        EXPECT_TRUE(Doc().m_hasFile);
    }
}
