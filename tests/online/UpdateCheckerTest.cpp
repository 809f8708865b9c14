// The update check against a real HTTP server on 127.0.0.1, with a scripted
// user. After every check the folder holds no temporary file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "InstallerFile.h"
#include "LoopbackServer.h"
#include "UpdateChecker.h"

namespace fs = std::filesystem;

void PrintTo(UpdateMessage message, std::ostream* os);

namespace {

using M = UpdateMessage;
using How = loopback::Answer::How;

// Sent as the User-Agent of every request; the first test reads it back from the server to see
// that it arrived unchanged.
constexpr char kAgent[] = "Tovik CRP";
constexpr char kRunning[] = "2.1.1.1";
// Served under "/distribute/" next to the installer, so a request for it reads
// "/distribute/tovik_update.txt".
constexpr char kVersionFile[] = "tovik_update.txt";

// Says what a user would, and remembers what the checker showed.
class ScriptedUi : public UpdateUi {
public:
    // Answer to the download question; false makes Run return false after only the version file
    // was fetched.
    bool acceptDownload = true;
    // Answer to MayEndProgram; false leaves the saved installer unstarted.
    bool mayEnd = true;
    // What OpenInstaller reports; false must lead to CannotStartInstaller.
    bool openWorks = true;
    bool stopDownload = false;     // closes the box while the installer comes
    bool stopVersionFile = false;  // stops the check while the version file comes

    // Runs before the answer is returned, so a test can change the folder between the question and
    // the download.
    std::function<void(const std::string&)> onAsk;  // runs at the question, with the name's full path

    // Every message the checker gave, in order; the fault tests compare it whole against the one
    // expected message.
    std::vector<UpdateMessage> told;
    int asked = 0;
    std::string askedName, askedFolder;
    // One entry per ShowDownloading call; a finished download leaves {true, false}, and an empty
    // vector means the box never appeared.
    std::vector<bool> shown;
    // Counted once per transfer, so a check that fetched the version file and the installer counts
    // 2.
    int transfersEnded = 0;
    // The last progress reported; the oversize tests use lastReceived to prove that no more than
    // the limit was taken in.
    uint64_t lastReceived = 0, lastTotal = 0;
    std::vector<std::string> opened;
    bool ended = false;

    void Tell(UpdateMessage message) override { told.push_back(message); }
    bool AskToDownload(const std::string& fileName, const std::string& folder) override {
        ++asked;
        askedName = fileName;
        askedFolder = folder;
        if (onAsk) onAsk(folder + "/" + fileName);
        return acceptDownload;
    }
    void ShowDownloading(bool show) override { shown.push_back(show); }
    // Returning false asks the checker to stop the running transfer; which transfer is stopped is
    // told apart by how far `shown` has got.
    bool Transferring(uint64_t received, uint64_t total) override {
        lastReceived = received;
        lastTotal = total;
        // With `shown` still empty the download box has not appeared yet, so this stops only the
        // version file; `received > 0` waits for some bytes so the stop falls mid-transfer.
        if (stopVersionFile && shown.empty() && received > 0) return false;
        // Exactly one entry in `shown` means the box is up and not yet hidden, i.e. the installer
        // is coming.
        return !(stopDownload && shown.size() == 1 && received > 0);
    }
    void TransferEnded() override { ++transfersEnded; }
    bool MayEndProgram() override { return mayEnd; }
    bool OpenInstaller(const std::string& path) override {
        opened.push_back(path);
        return openWorks;
    }
    void EndProgram() override { ended = true; }
};

// No default case, so a compiler can warn when an UpdateMessage is added without a name here; a
// value outside the enum falls through to "?".
const char* NameOf(UpdateMessage message) {
    switch (message) {
        case M::LibraryMissing: return "LibraryMissing";
        case M::LibraryUnusable: return "LibraryUnusable";
        case M::NoInternet: return "NoInternet";
        case M::CannotConnectToUrl: return "CannotConnectToUrl";
        case M::CannotCreateTempFile: return "CannotCreateTempFile";
        case M::CannotWriteTempFile: return "CannotWriteTempFile";
        case M::CannotOpenVersionFile: return "CannotOpenVersionFile";
        case M::CannotReadVersionFile: return "CannotReadVersionFile";
        case M::BadInstallerName: return "BadInstallerName";
        case M::LatestVersion: return "LatestVersion";
        case M::CannotMoveInstaller: return "CannotMoveInstaller";
        case M::CannotStartInstaller: return "CannotStartInstaller";
        case M::InstallerTooLarge: return "InstallerTooLarge";
    }
    return "?";
}

// Binary mode keeps the bytes as sent; a missing file makes a failed stream and so an empty
// string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The version file's text, e.g. VersionText("9", "s.bin") gives Version: "9" and Filename: "s.bin"
// on two CRLF-ended lines.
std::string VersionText(const std::string& version, const std::string& installer) {
    return "Version: \"" + version + "\"\r\nFilename: \"" + installer + "\"\r\n";
}

class UpdateCheckerTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the Xs in place, which is why the pattern is passed as writable data
        // and read back afterwards.
        std::string pattern = (fs::temp_directory_path() / "tvkr-online-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_previous = fs::current_path();
        // The checker saves into the current folder: tests expect askedFolder and the opened path
        // to be inside m_folder.
        fs::current_path(m_folder);
        ::setenv("no_proxy", "127.0.0.1", 1);  // a proxy of the machine's must not see these
    }
    // The current folder is restored first, because m_folder is still the current one and is about
    // to be removed; the error_code keeps a failed removal from throwing.
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Short time-outs keep the stall and never-answer cases to a few seconds each.
    static UpdateOptions TestOptions() {
        UpdateOptions options;
        options.allowPlainHttp = true;  // the loopback server has no certificate
        options.connectTimeoutSeconds = 5;
        options.stallTimeoutSeconds = 1;
        return options;
    }

    bool Check(const UpdateOptions& options = TestOptions()) {
        UpdateChecker checker(ui, options);
        return checker.Run(kAgent, server.Url("/distribute"), kVersionFile, kRunning);
    }

    void ServeVersion(const std::string& text, How how = How::Whole) {
        server.Serve(std::string("/distribute/") + kVersionFile, {200, text, how});
    }
    // The installer is served under its plain name; the server decodes each request's path before
    // the lookup, so names with spaces are found.
    void Offer(const std::string& version, const std::string& installer, loopback::Answer answer) {
        ServeVersion(VersionText(version, installer));
        server.Serve("/distribute/" + installer, std::move(answer));
    }

    // Everything in the folder, sorted.
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
        // Sorted so expectations do not depend on the order the file system lists entries in.
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectNoTempFile() const {
        // Any name beginning with "TVK" counts as a leftover temporary file; it is only called
        // where the offered installer is "setup.bin".
        for (const std::string& name : Folder()) EXPECT_NE(name.rfind("TVK", 0), 0u) << "left behind: " << name;
    }

    fs::path m_folder, m_previous;
    // Each test gets its own server on a new free port, stopped when the fixture is destroyed.
    loopback::Server server;
    ScriptedUi ui;
};

TEST_F(UpdateCheckerTest, NewerVersionAcceptedSavesTheInstallerAndStartsIt) {
    const std::string installer = "TVKR Setup 2.1.1.2.bin";
    const std::string bytes(300 * 1024, 'x');
    Offer("2.1.1.2", installer, {200, bytes});

    EXPECT_TRUE(Check());

    EXPECT_EQ(Folder(), std::vector<std::string>{installer});
    EXPECT_TRUE(ReadFile(m_folder / installer) == bytes) << "the new installer, whole";
    EXPECT_EQ(ui.opened, std::vector<std::string>{(m_folder / installer).string()});
    EXPECT_TRUE(ui.ended);
    EXPECT_TRUE(ui.told.empty());
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(ui.askedName, installer);
    EXPECT_EQ(ui.askedFolder, m_folder.string());
    // The box was shown for the installer and hidden again after it.
    EXPECT_EQ(ui.shown, (std::vector<bool>{true, false}));
    // Two transfers ended: the version file and the installer.
    EXPECT_EQ(ui.transfersEnded, 2);
    EXPECT_EQ(ui.lastReceived, bytes.size());
    EXPECT_EQ(ui.lastTotal, bytes.size());
    // The space in the installer's name reaches the server encoded as %20, and the version file is
    // fetched first.
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/distribute/tovik_update.txt", "/distribute/TVKR%20Setup%202.1.1.2.bin"}));
    EXPECT_EQ(server.UserAgent(), kAgent);
}

// The number is put before the last dot only, number 0 leaves the name as it is, and a name
// without a dot gets it at the end.
TEST(InstallerNameTest, NumberGoesBeforeTheLastDot) {
    EXPECT_EQ(NumberedName("setup.bin", 0), "setup.bin");
    EXPECT_EQ(NumberedName("setup.bin", 1), "setup (1).bin");
    EXPECT_EQ(NumberedName("save.tvkr.bak", 2), "save.tvkr (2).bak");
    EXPECT_EQ(NumberedName("setup", 1), "setup (1)");
    EXPECT_EQ(NumberedName("TVKR Setup 2.1.1.2.bin", 12), "TVKR Setup 2.1.1.2 (12).bin");
}

// What a path is on disk, without following it: kind, inode and contents.
std::string Snapshot(const fs::path& path) {
    // lstat rather than stat, so a link is described as a link and not as what it points to.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    // The inode is part of the result, so a file replaced by a new one with equal contents still
    // compares different.
    const std::string inode = " inode " + std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode)) return "link" + inode + " to " + fs::read_symlink(path).string();
    if (S_ISDIR(st.st_mode)) {
        std::string entries;
        // Folders are described with every entry inside them, recursively, so a changed file in a
        // folder shows too.
        for (const auto& entry : fs::directory_iterator(path)) entries += " " + Snapshot(entry.path());
        return "folder" + inode + entries;
    }
    return "file" + inode + " holding " + ReadFile(path);
}

// A server's name that some other file already has: that file stays exactly
// as it was, and the installer takes the first free numbered name, which is
// what the user is asked about and what is started.
TEST_F(UpdateCheckerTest, ExistingFilesAreKeptAndTheInstallerTakesAFreeName) {
    struct Case {
        const char* what;
        std::string offered;
        // Builds the files that already exist before the check runs.
        std::function<void(const fs::path&)> make;  // in the folder
        std::vector<std::string> kept;
        // The numbered name the installer must end up with, which is also what the user is asked
        // about.
        std::string savedAs;
    };
    const Case cases[] = {
        {"the untitled roster's backup", "save.tvkr.bak",
         [](const fs::path& f) {
             std::ofstream(f / "save.tvkr") << "roster";
             std::ofstream(f / "save.tvkr.bak") << "backup!!";
         },
         {"save.tvkr", "save.tvkr.bak"}, "save.tvkr (1).bak"},
        {"a numbered name taken too", "save.tvkr.bak2",
         [](const fs::path& f) {
             std::ofstream(f / "save.tvkr.bak2") << "second backup";
             std::ofstream(f / "save.tvkr (1).bak2") << "a file of the user's";
         },
         {"save.tvkr.bak2", "save.tvkr (1).bak2"}, "save.tvkr (2).bak2"},
        {"an installer of the user's own", "setup.bin", [](const fs::path& f) { std::ofstream(f / "setup.bin") << "old"; },
         {"setup.bin"}, "setup (1).bin"},
        {"a name without an extension", "setup", [](const fs::path& f) { std::ofstream(f / "setup") << "mine"; },
         {"setup"}, "setup (1)"},
        {"a link to a file", "notes.txt",
         [](const fs::path& f) {
             std::ofstream(f / "real notes") << "my notes";
             // A relative target, so the link points at "real notes" in the same folder.
             fs::create_symlink("real notes", f / "notes.txt");
         },
         {"notes.txt", "real notes"}, "notes (1).txt"},
        {"a link to nowhere", "setup.bin",
         [](const fs::path& f) { fs::create_symlink("would be created", f / "setup.bin"); }, {"setup.bin"},
         "setup (1).bin"},
        {"a folder", "setup.bin",
         [](const fs::path& f) {
             fs::create_directory(f / "setup.bin");
             std::ofstream(f / "setup.bin" / "inside") << "kept";
         },
         {"setup.bin"}, "setup (1).bin"},
    };
    const std::string bytes = "the new installer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, a fresh user and a server with no answers and no
        // requests recorded.
        for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove_all(entry.path());
        ui = ScriptedUi();
        server.Clear();
        c.make(m_folder);
        std::vector<std::string> before;
        for (const std::string& name : c.kept) before.push_back(Snapshot(m_folder / name));
        Offer("9", c.offered, {200, bytes});

        EXPECT_TRUE(Check());

        for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(Snapshot(m_folder / c.kept[i]), before[i]);
        EXPECT_EQ(ReadFile(m_folder / c.savedAs), bytes);
        EXPECT_EQ(ui.askedName, c.savedAs);
        EXPECT_EQ(ui.askedFolder, m_folder.string());
        EXPECT_EQ(ui.opened, std::vector<std::string>{(m_folder / c.savedAs).string()});
        EXPECT_TRUE(ui.told.empty());
        EXPECT_FALSE(fs::exists(m_folder / "would be created"));
        std::vector<std::string> expected = c.kept;
        expected.push_back(c.savedAs);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Folder(), expected);
    }
}

// A file that appears under the chosen name while the user reads the
// question is kept too: the installer goes to the next free name, and that
// file is the one started.
TEST_F(UpdateCheckerTest, NameTakenAfterTheQuestionMovesToTheNextFreeName) {
    Offer("9", "setup.bin", {200, "new"});
    // Creates a file under the very name being asked about, before the answer is given.
    ui.onAsk = [](const std::string& path) { std::ofstream(path) << "appeared meanwhile"; };

    EXPECT_TRUE(Check());

    EXPECT_EQ(ui.askedName, "setup.bin");
    EXPECT_EQ(ReadFile(m_folder / "setup.bin"), "appeared meanwhile");
    EXPECT_EQ(ReadFile(m_folder / "setup (1).bin"), "new");
    EXPECT_EQ(ui.opened, std::vector<std::string>{(m_folder / "setup (1).bin").string()});
    EXPECT_EQ(Folder(), (std::vector<std::string>{"setup (1).bin", "setup.bin"}));
}

// An installer saved by an earlier check is replaced, as long as it is still
// that: unchanged, the user's, and not reached through a link.
TEST_F(UpdateCheckerTest, OnlyAnUnchangedEarlierDownloadIsReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;  // the earlier download
        bool replaced;
    };
    // Changing a file's owner needs root, so the "another user's" case runs only as root.
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"as it was saved", [](const fs::path&) {}, true},
        {"written to since", [](const fs::path& p) { std::ofstream(p, std::ios::app) << " and more"; }, false},
        {"reached through a link",
         [](const fs::path& p) {
             fs::rename(p, p.parent_path() / "elsewhere.bin");
             fs::create_symlink("elsewhere.bin", p);
         },
         false},
        {"another user's", [](const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's" && !root) {
            std::cout << "not run as root: the earlier download of another user is not tried\n";
            continue;
        }
        for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove_all(entry.path());
        ui = ScriptedUi();
        server.Clear();
        Offer("9", "setup.bin", {200, "first"});
        ASSERT_TRUE(Check());
        // The recognition of an earlier download rests on extended attributes; GTEST_SKIP returns
        // from the whole test, so the remaining cases are skipped as well.
        if (!IsEarlierDownload((m_folder / "setup.bin").string())) {
            GTEST_SKIP() << "this file system keeps no extended attributes: an earlier download is never replaced";
        }
        // The first download is altered (or left alone) before the second check offers a newer
        // installer under the same name.
        c.change(m_folder / "setup.bin");
        const std::string before = Snapshot(m_folder / "setup.bin");
        ui = ScriptedUi();
        Offer("9.1", "setup.bin", {200, "second"});

        EXPECT_TRUE(Check());

        // A replaced download keeps the name; otherwise the second installer must take the first
        // numbered one.
        const std::string savedAs = c.replaced ? "setup.bin" : "setup (1).bin";
        EXPECT_EQ(ui.askedName, savedAs);
        EXPECT_EQ(ReadFile(m_folder / savedAs), "second");
        EXPECT_EQ(ui.opened, std::vector<std::string>{(m_folder / savedAs).string()});
        if (c.replaced) EXPECT_EQ(Folder(), std::vector<std::string>{"setup.bin"});
        else EXPECT_EQ(Snapshot(m_folder / "setup.bin"), before);
        ExpectNoTempFile();
    }
}

// Where the folder is on another device than the download, the installer is
// copied, and the copy too only ever goes where nothing is.
TEST_F(UpdateCheckerTest, CopyToAnotherDeviceKeepsExistingFiles) {
    // A folder on another device makes a rename impossible, so the installer has to be copied.
    const fs::path other = "/dev/shm";
    struct stat here, there;
    // Equal device numbers would make the copy path untested, so the test is skipped then.
    if (::stat(m_folder.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no folder on another device to download into";
    }
    // Plays the downloaded temporary file: it holds "copied" and lives on the other device.
    std::string temp = (other / "tvkr-online-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "copied", 6), 6);
    ::close(fd);
    std::ofstream(m_folder / "setup.bin") << "mine";

    InstallerName chosen;
    // "setup.bin" is taken, so the first free name is "setup (1).bin".
    ASSERT_TRUE(ChooseInstallerName(m_folder.string(), "setup.bin", chosen));
    EXPECT_EQ(chosen.name, "setup (1).bin");
    // The chosen name is taken after the choice, so the copy must not overwrite it and must move
    // on to "setup (2).bin".
    std::ofstream(m_folder / "setup (1).bin") << "appeared meanwhile";
    std::string placed;
    const bool done = PlaceInstaller(temp, m_folder.string(), "setup.bin", chosen, placed);
    std::error_code ignored;
    // Removed whatever PlaceInstaller did and before any ASSERT can return, so nothing is left in
    // /dev/shm.
    fs::remove(temp, ignored);

    ASSERT_TRUE(done);
    EXPECT_EQ(placed, "setup (2).bin");
    EXPECT_EQ(ReadFile(m_folder / "setup.bin"), "mine");
    EXPECT_EQ(ReadFile(m_folder / "setup (1).bin"), "appeared meanwhile");
    EXPECT_EQ(ReadFile(m_folder / "setup (2).bin"), "copied");
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(UpdateCheckerTest, CancelAtTheQuestionDownloadsNothingMore) {
    Offer("2.1.1.2", "setup.bin", {200, "new"});
    ui.acceptDownload = false;

    EXPECT_FALSE(Check());

    EXPECT_EQ(ui.asked, 1);
    EXPECT_TRUE(ui.told.empty());
    EXPECT_TRUE(ui.shown.empty());
    // Only the version file was requested; the installer never was.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Folder().empty());
}

// Every way a check ends early: one message, nothing started, and no file
// left but what was there before.
TEST_F(UpdateCheckerTest, EachFailureEndsTheCheckWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(UpdateCheckerTest&)> setUp;
        std::vector<UpdateMessage> told;
        std::vector<std::string> folderAfter;
    };
    // A valid version text padded with spaces to over 100 KiB, which must be refused as
    // unreadable.
    const std::string bigVersionFile = VersionText("9", "s.bin") + std::string(100 * 1024, ' ');
    // 251 + 4 = 255 characters, so adding " (1)" would exceed the longest name a file can have and
    // no numbered name is left.
    const std::string longName = std::string(251, 'n') + ".bin";  // as long as a name can be
    const Case cases[] = {
        {"latest version", [](auto& t) { t.Offer("2.1.1.1", "s.bin", {200, "x"}); }, {M::LatestVersion}, {}},
        {"older version", [](auto& t) { t.Offer("2.1.1.0", "s.bin", {200, "x"}); }, {M::LatestVersion}, {}},
        {"no version file", [](auto&) {}, {M::CannotConnectToUrl}, {}},
        {"version file answers 500",
         [](auto& t) { t.server.Serve("/distribute/tovik_update.txt", {500, VersionText("9", "s.bin")}); },
         {M::CannotConnectToUrl}, {}},
        {"version file cut short", [](auto& t) { t.ServeVersion(VersionText("9", "s.bin"), How::CutShort); },
         {M::CannotConnectToUrl}, {}},
        {"server never answers", [](auto& t) { t.ServeVersion("", How::NeverAnswers); }, {M::CannotConnectToUrl}, {}},
        {"an error page served as the version file",
         [](auto& t) { t.ServeVersion("<html><body>Service Unavailable</body></html>"); },
         {M::CannotReadVersionFile}, {}},
        {"version file far too large", [&](auto& t) { t.ServeVersion(bigVersionFile); },
         {M::CannotReadVersionFile}, {}},
        {"installer name with a folder", [](auto& t) { t.ServeVersion(VersionText("9", "../../.bashrc")); },
         {M::BadInstallerName}, {}},
        {"hidden installer name", [](auto& t) { t.ServeVersion(VersionText("9", ".profile")); },
         {M::BadInstallerName}, {}},
        {"no installer file", [](auto& t) { t.ServeVersion(VersionText("9", "s.bin")); },
         {M::CannotConnectToUrl}, {}},
        {"installer answers 403", [](auto& t) { t.Offer("9", "s.bin", {403, "Forbidden"}); },
         {M::CannotConnectToUrl}, {}},
        {"installer cut short", [](auto& t) { t.Offer("9", "s.bin", {200, std::string(50000, 'x'), How::CutShort}); },
         {M::CannotConnectToUrl}, {}},
        {"installer stalls", [](auto& t) { t.Offer("9", "s.bin", {200, std::string(50000, 'x'), How::StallInBody}); },
         {M::CannotConnectToUrl}, {}},
        {"installer name taken, and no longer name possible",
         [&](auto& t) {
             std::ofstream(t.m_folder / longName) << "mine";
             t.Offer("9", longName, {200, "new"});
         },
         {M::CannotMoveInstaller}, {longName}},
    };
    // Each case starts from a clean folder, a fresh user and a cleared server.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove_all(entry.path());
        ui = ScriptedUi();
        server.Clear();
        c.setUp(*this);

        EXPECT_FALSE(Check());

        EXPECT_EQ(ui.told, c.told);
        EXPECT_EQ(Folder(), c.folderAfter);
        EXPECT_TRUE(ui.opened.empty());
        EXPECT_FALSE(ui.ended);
        // Some failures come before the download box is shown; where it was shown, it must also
        // have been hidden.
        if (!ui.shown.empty()) {
            EXPECT_EQ(ui.shown, (std::vector<bool>{true, false})) << "the box is hidden again";
        }
    }
}

TEST_F(UpdateCheckerTest, WithoutTheLibraryNothingIsFetched) {
    struct Case {
        const char* what;
        std::string library;
    };
    const Case cases[] = {
        {"no such library", "libtvkr-no-such-curl.so.4"},
        {"an entry point missing", CURL_STUB_WITHOUT_GETINFO},
    };
    Offer("9", "s.bin", {200, "new"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = ScriptedUi();
        UpdateOptions options = TestOptions();
        options.library = c.library;

        UpdateChecker checker(ui, options);
        // The constructor already tells LibraryMissing once and marks the checker unusable.
        EXPECT_TRUE(checker.IsUnusable());
        EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::LibraryMissing});
        EXPECT_FALSE(checker.Run(kAgent, server.Url("/distribute"), kVersionFile, kRunning));
        // Run then adds LibraryUnusable and returns false without contacting the server.
        EXPECT_EQ(ui.told, (std::vector<UpdateMessage>{M::LibraryMissing, M::LibraryUnusable}));
    }
    // Neither case sent a single request.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Folder().empty());
}

TEST_F(UpdateCheckerTest, PlainHttpOnlyWhereAllowed) {
    Offer("9", "s.bin", {200, "new"});
    UpdateOptions options = TestOptions();
    // The server is plain HTTP, so the check must fail before any request.
    options.allowPlainHttp = false;

    EXPECT_FALSE(Check(options));

    EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::CannotConnectToUrl});
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Folder().empty());
}

TEST_F(UpdateCheckerTest, UserCanStopTheDownload) {
    // Half the installer, then nothing: only the user's stop ends it before
    // the stall time-out would.
    Offer("9", "s.bin", {200, std::string(50000, 'x'), How::StallInBody});
    // Stops as soon as installer bytes arrive while the box is shown.
    ui.stopDownload = true;

    EXPECT_FALSE(Check());

    EXPECT_TRUE(ui.told.empty());
    EXPECT_EQ(ui.shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Folder().empty());
    EXPECT_TRUE(ui.opened.empty());
}

// A server that sends without end, or too slowly to matter, or says it will
// send more than any installer holds: the check ends by itself, with its
// message, and the disk keeps nothing of it.
TEST_F(UpdateCheckerTest, SlowEndlessAndOversizedFilesAreCutOff) {
    struct Case {
        const char* what;
        std::function<void(UpdateCheckerTest&)> setUp;
        UpdateMessage told;
        bool asked;
    };
    // Ten bytes every 50 ms: far faster than a stall, far slower than of use.
    const std::string crawlingVersion = VersionText("9", "s.bin") + std::string(60000, ' ');
    const Case cases[] = {
        {"version file at a crawl", [&](auto& t) { t.ServeVersion(crawlingVersion, How::Crawl); },
         M::CannotConnectToUrl, false},
        {"version file saying it is huge",
         [](auto& t) { t.server.Serve("/distribute/tovik_update.txt", {200, "Version", How::Endless, 1LL << 40}); },
         M::CannotReadVersionFile, false},
        {"installer at a crawl", [](auto& t) { t.Offer("9", "s.bin", {200, std::string(60000, 'x'), How::Crawl}); },
         M::CannotConnectToUrl, true},
        {"installer saying it is huge",
         [](auto& t) { t.Offer("9", "s.bin", {200, std::string(4096, 'x'), How::Endless, 93LL << 30}); },
         M::InstallerTooLarge, true},
        {"installer without end", [](auto& t) { t.Offer("9", "s.bin", {200, std::string(65536, 'x'), How::Endless}); },
         M::InstallerTooLarge, true},
    };
    UpdateOptions options = TestOptions();
    options.versionFileDeadlineSeconds = 2;
    options.installerDeadlineSeconds = 2;
    // 1 MiB, small enough that the endless case passes it within a moment.
    options.installerMaxBytes = 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = ScriptedUi();
        server.Clear();
        c.setUp(*this);

        EXPECT_FALSE(Check(options));

        EXPECT_EQ(ui.told, std::vector<UpdateMessage>{c.told});
        EXPECT_EQ(ui.asked, c.asked ? 1 : 0);
        // However the transfer was cut off, the progress never reported more than the limit.
        EXPECT_LE(ui.lastReceived, options.installerMaxBytes);
        EXPECT_TRUE(Folder().empty());
        EXPECT_TRUE(ui.opened.empty());
    }
}

// Default options: even without a smaller limit, an announced 93 << 30 bytes is refused from the
// header alone.
TEST_F(UpdateCheckerTest, StatedOversizeIsRefusedBeforeAnythingIsWritten) {
    Offer("9", "s.bin", {200, std::string(4096, 'x'), How::Endless, 93LL << 30});

    EXPECT_FALSE(Check());

    EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::InstallerTooLarge});
    // Not one byte of the body was taken in before the refusal.
    EXPECT_EQ(ui.lastReceived, 0u);
    EXPECT_EQ(ui.shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Folder().empty());
}

// The user stops while the version file crawls in, before any question.
TEST_F(UpdateCheckerTest, UserCanStopTheCheckWhileTheVersionFileComes) {
    ServeVersion(VersionText("9", "s.bin") + std::string(60000, ' '), How::Crawl);
    ui.stopVersionFile = true;

    EXPECT_FALSE(Check());

    EXPECT_TRUE(ui.told.empty());
    EXPECT_EQ(ui.asked, 0);
    EXPECT_TRUE(ui.shown.empty());
    // Only the version file's transfer started and ended.
    EXPECT_EQ(ui.transfersEnded, 1);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Folder().empty());
}

TEST_F(UpdateCheckerTest, InstallerStaysUnstartedWhenTheUserKeepsTheProgramOpen) {
    Offer("9", "s.bin", {200, "new"});
    ui.mayEnd = false;

    // The download succeeded, but Run still returns false when the installer is not started.
    EXPECT_FALSE(Check());

    EXPECT_EQ(Folder(), std::vector<std::string>{"s.bin"});
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_FALSE(ui.ended);
    EXPECT_TRUE(ui.told.empty());
}

TEST_F(UpdateCheckerTest, InstallerThatCannotStartIsTold) {
    Offer("9", "s.bin", {200, "new"});
    ui.openWorks = false;

    EXPECT_FALSE(Check());

    EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::CannotStartInstaller});
    EXPECT_EQ(ui.opened.size(), 1u);
    EXPECT_FALSE(ui.ended);
    // The saved installer stays in the folder even though it could not be started.
    EXPECT_EQ(Folder(), std::vector<std::string>{"s.bin"});
}

TEST_F(UpdateCheckerTest, FolderThatCannotHoldFilesIsTold) {
    Offer("9", "s.bin", {200, "new"});
    // A folder removed while it is the current one: nothing can be created
    // in it, even by root.
    fs::create_directory(m_folder / "gone");
    fs::current_path(m_folder / "gone");
    fs::remove(m_folder / "gone");

    EXPECT_FALSE(Check());

    EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::CannotCreateTempFile});
    // The temporary file is created before contacting the server, so its failure comes with no
    // request sent.
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

// Lets googletest print an UpdateMessage by name in failed expectations; it is declared before the
// anonymous namespace so the lookup made for UpdateMessage finds it.
void PrintTo(UpdateMessage message, std::ostream* os) { *os << NameOf(message); }
