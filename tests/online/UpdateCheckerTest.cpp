// The update check against a real HTTP server on 127.0.0.1, with a scripted
// user. After every check the folder holds no temporary file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "UpdateChecker.h"

namespace fs = std::filesystem;

void PrintTo(UpdateMessage message, std::ostream* os);

namespace {

using M = UpdateMessage;
using How = loopback::Answer::How;

constexpr char kAgent[] = "Tovik CRP";
constexpr char kRunning[] = "2.1.1.1";
constexpr char kVersionFile[] = "tovik_update.txt";

// Says what a user would, and remembers what the checker showed.
class ScriptedUi : public UpdateUi {
public:
    bool acceptDownload = true;
    bool mayEnd = true;
    bool openWorks = true;
    bool stopDownload = false;  // closes the box while the installer comes

    std::vector<UpdateMessage> told;
    int asked = 0;
    std::vector<bool> shown;
    int transfersEnded = 0;
    uint64_t lastReceived = 0, lastTotal = 0;
    std::vector<std::string> opened;
    bool ended = false;

    void Tell(UpdateMessage message) override { told.push_back(message); }
    bool AskToDownload() override {
        ++asked;
        return acceptDownload;
    }
    void ShowDownloading(bool show) override { shown.push_back(show); }
    bool Transferring(uint64_t received, uint64_t total) override {
        lastReceived = received;
        lastTotal = total;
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
    }
    return "?";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string VersionText(const std::string& version, const std::string& installer) {
    return "Version: \"" + version + "\"\r\nFilename: \"" + installer + "\"\r\n";
}

class UpdateCheckerTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tvkr-online-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        ::setenv("no_proxy", "127.0.0.1", 1);  // a proxy of the machine's must not see these
    }
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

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
    void Offer(const std::string& version, const std::string& installer, loopback::Answer answer) {
        ServeVersion(VersionText(version, installer));
        server.Serve("/distribute/" + installer, std::move(answer));
    }

    // Everything in the folder, sorted.
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectNoTempFile() const {
        for (const std::string& name : Folder()) EXPECT_NE(name.rfind("TVK", 0), 0u) << "left behind: " << name;
    }

    fs::path m_folder, m_previous;
    loopback::Server server;
    ScriptedUi ui;
};

TEST_F(UpdateCheckerTest, NewerVersionAcceptedReplacesTheOldInstallerAndStartsIt) {
    const std::string installer = "TVKR Setup 2.1.1.2.bin";
    const std::string bytes(300 * 1024, 'x');
    std::ofstream(m_folder / installer) << "old installer";
    Offer("2.1.1.2", installer, {200, bytes});

    EXPECT_TRUE(Check());

    EXPECT_EQ(Folder(), std::vector<std::string>{installer});
    EXPECT_TRUE(ReadFile(m_folder / installer) == bytes) << "the new installer, whole";
    EXPECT_EQ(ui.opened, std::vector<std::string>{(m_folder / installer).string()});
    EXPECT_TRUE(ui.ended);
    EXPECT_TRUE(ui.told.empty());
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(ui.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.transfersEnded, 2);
    EXPECT_EQ(ui.lastReceived, bytes.size());
    EXPECT_EQ(ui.lastTotal, bytes.size());
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/distribute/tovik_update.txt", "/distribute/TVKR%20Setup%202.1.1.2.bin"}));
    EXPECT_EQ(server.UserAgent(), kAgent);
}

TEST_F(UpdateCheckerTest, CancelAtTheQuestionDownloadsNothingMore) {
    Offer("2.1.1.2", "setup.bin", {200, "new"});
    ui.acceptDownload = false;

    EXPECT_FALSE(Check());

    EXPECT_EQ(ui.asked, 1);
    EXPECT_TRUE(ui.told.empty());
    EXPECT_TRUE(ui.shown.empty());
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
    const std::string bigVersionFile = VersionText("9", "s.bin") + std::string(100 * 1024, ' ');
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
        {"installer name is a folder here",
         [](auto& t) {
             fs::create_directory(t.m_folder / "s.bin");
             t.Offer("9", "s.bin", {200, "new"});
         },
         {M::CannotMoveInstaller}, {"s.bin"}},
    };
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
        EXPECT_TRUE(checker.IsUnusable());
        EXPECT_EQ(ui.told, std::vector<UpdateMessage>{M::LibraryMissing});
        EXPECT_FALSE(checker.Run(kAgent, server.Url("/distribute"), kVersionFile, kRunning));
        EXPECT_EQ(ui.told, (std::vector<UpdateMessage>{M::LibraryMissing, M::LibraryUnusable}));
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Folder().empty());
}

TEST_F(UpdateCheckerTest, PlainHttpOnlyWhereAllowed) {
    Offer("9", "s.bin", {200, "new"});
    UpdateOptions options = TestOptions();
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
    ui.stopDownload = true;

    EXPECT_FALSE(Check());

    EXPECT_TRUE(ui.told.empty());
    EXPECT_EQ(ui.shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Folder().empty());
    EXPECT_TRUE(ui.opened.empty());
}

TEST_F(UpdateCheckerTest, InstallerStaysUnstartedWhenTheUserKeepsTheProgramOpen) {
    Offer("9", "s.bin", {200, "new"});
    ui.mayEnd = false;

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
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

void PrintTo(UpdateMessage message, std::ostream* os) { *os << NameOf(message); }
