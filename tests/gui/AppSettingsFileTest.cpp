// The settings file when it is far too large, and when it is a symbolic link.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/fileconf.h>

#include "GuiTestSupport.h"
#include "app/Settings.h"
#include "platform/Cp1252.h"

namespace {

namespace fs = std::filesystem;

constexpr off_t kHuge = 300LL * 1024 * 1024;
const char kRecent[] = "[Recent\\ File\\ List]\nfile1=/r/big.tvkr\n";

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `head`, then holes up to `size` bytes: large on disk in name only.
void WriteSparse(const std::string& path, const std::string& head, off_t size) {
    WriteBytes(path, head);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string LinkText(const std::string& path) {
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

constexpr int kCannotDrop = 77;

// Runs `check` in a child process and gives its exit code. Where this process
// is root, which file permissions do not stop, the child runs as nobody.
int RunUnprivileged(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);  // a hang fails the check instead of the whole run
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(kCannotDrop);
        ::_exit(check());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hadConfigHome = wxGetEnv("XDG_CONFIG_HOME", &m_previousConfigHome);
        wxSetEnv("XDG_CONFIG_HOME", m_cwd.File("config"));
        ASSERT_EQ(::mkdir(Path("config").c_str(), 0700), 0);
    }
    void TearDown() override {
        m_hadConfigHome ? wxSetEnv("XDG_CONFIG_HOME", m_previousConfigHome) : wxUnsetEnv("XDG_CONFIG_HOME");
    }

    std::string Path(const std::string& name) const { return ToFsPath(m_cwd.File(name)); }
    std::string SettingsPath() const { return Path("config/TVKR.conf"); }
    static std::unique_ptr<wxFileConfig> Create() {
        return std::unique_ptr<wxFileConfig>(CreateSettings("TVKR", "Qalmorvane"));
    }
    static wxString Recent(wxFileConfig& settings) { return settings.Read("/Recent File List/file1", ""); }

    TempCwd m_cwd;
    wxString m_previousConfigHome;
    bool m_hadConfigHome = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// A file far larger than any settings file

TEST_F(SettingsFileTest, AnOversizedFileIsSetAsideUnreadAndTheDefaultsAreSaved) {
    // Valid settings at the start, so that reading any of it would show.
    std::string manyLines = kRecent;
    while (manyLines.size() < 2 * 1024 * 1024) manyLines += "# a comment line that is kept\n";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"300 MB", [](const std::string& path) { WriteSparse(path, kRecent, kHuge); }},
        {"2 MiB of good lines", [&](const std::string& path) { WriteBytes(path, manyLines); }},
    };
    const std::string path = SettingsPath();
    // The user's own file, that the set-aside names must pass by.
    WriteBytes(path + ".too-large.3", "mine");

    // ".too-large.3" is taken.
    const char* const names[] = {".too-large", ".too-large.2", ".too-large.4", ".too-large.5"};
    std::vector<std::pair<std::string, struct stat>> setAside;
    for (size_t round = 0; round < 4; ++round) {
        const Case& c = cases[round % 2];
        SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
        c.make(path);
        const struct stat big = StatOf(path);
        {
            std::unique_ptr<wxFileConfig> settings = Create();
            ASSERT_TRUE(settings);
            EXPECT_EQ(Recent(*settings), "");
            settings->Write("/Recent File List/file1", "/r/new.tvkr");
            EXPECT_TRUE(settings->Flush());
        }
        // The defaults went to a new, small file of their own.
        const struct stat written = StatOf(path);
        EXPECT_NE(written.st_ino, big.st_ino);
        EXPECT_LT(written.st_size, 1024);
        EXPECT_EQ(Recent(*Create()), "/r/new.tvkr");

        setAside.push_back({path + names[round], big});
        // Every file set aside so far is still there as it was, bytes and all.
        for (const auto& [aside, was] : setAside) {
            const struct stat now = StatOf(aside);
            EXPECT_EQ(now.st_ino, was.st_ino) << aside;
            EXPECT_EQ(now.st_size, was.st_size) << aside;
        }
        EXPECT_EQ(ReadBytes(path + ".too-large.3"), "mine");
    }
    std::ifstream first(setAside[0].first, std::ios::binary);
    std::string head(sizeof kRecent - 1, '\0');
    first.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, kRecent);
}

TEST_F(SettingsFileTest, AnOversizedFileThatCannotBeMovedIsLeftAloneAndTheSettingsLiveInMemory) {
    const std::string path = SettingsPath();
    WriteSparse(path, kRecent, kHuge);
    const struct stat big = StatOf(path);
    // Nobody may pass through the test folder by default; only the settings
    // folder itself stays closed to writes.
    ASSERT_EQ(::chmod(Path("").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Path("config").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    const int code = RunUnprivileged([] {
        std::unique_ptr<wxFileConfig> settings = Create();
        if (!settings || Recent(*settings) != "") return 1;
        settings->Write("/Recent File List/file1", "/r/new.tvkr");
        settings->Flush();
        return Recent(*settings) == "/r/new.tvkr" ? 0 : 2;
    });
    ASSERT_EQ(::chmod(Path("config").c_str(), 0700), 0);
    if (code == kCannotDrop) GTEST_SKIP() << "cannot run the check as an unprivileged user";
    EXPECT_EQ(code, 0);

    const struct stat now = StatOf(path);
    EXPECT_EQ(now.st_ino, big.st_ino);
    EXPECT_EQ(now.st_size, big.st_size);
    EXPECT_FALSE(Exists(path + ".too-large"));
}

// ---------------------------------------------------------------------------
// A settings file that is a symbolic link

TEST_F(SettingsFileTest, ALinkStaysALinkAndItsFileGetsTheSettings) {
    ASSERT_EQ(::mkdir(Path("dotfiles").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::string linkText;   // what the settings path links to
        std::string target;     // the file that names, as the test reaches it
        const char* before;     // the target's bytes first; nullptr: no target
        wxString recentBefore;  // what the settings read at the start
        bool saves;             // whether a save reaches the target
    };
    const std::string target = Path("dotfiles/TVKR.conf");
    const Case cases[] = {
        {"absolute link", target, target, kRecent, "/r/big.tvkr", true},
        {"relative link", "../dotfiles/TVKR.conf", target, kRecent, "/r/big.tvkr", true},
        {"a link to a link", Path("dotfiles/alias.conf"), target, kRecent, "/r/big.tvkr", true},
        {"a line to clean", target, target, "=x\n[Recent\\ File\\ List]\nfile1=/r/big.tvkr\n", "/r/big.tvkr", true},
        {"dangling, its folder there", target, target, nullptr, "", true},
        {"dangling, its folder missing", Path("missing/TVKR.conf"), Path("missing/TVKR.conf"), nullptr, "", false},
    };
    ASSERT_EQ(::symlink("TVKR.conf", Path("dotfiles/alias.conf").c_str()), 0);
    const std::string path = SettingsPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        if (c.before) WriteBytes(target, c.before);
        ASSERT_EQ(::symlink(c.linkText.c_str(), path.c_str()), 0);
        {
            std::unique_ptr<wxFileConfig> settings = Create();
            ASSERT_TRUE(settings);
            EXPECT_EQ(Recent(*settings), c.recentBefore);
            // A cleaned file is written through the link too.
            EXPECT_EQ(LinkText(path), c.linkText);
            if (c.before) {
                EXPECT_EQ(ReadBytes(target).find("=x"), std::string::npos);
            }
            settings->Write("/Recent File List/file1", "/r/new.tvkr");
            EXPECT_EQ(settings->Flush(), c.saves);
            EXPECT_EQ(Recent(*settings), "/r/new.tvkr");
        }
        EXPECT_EQ(LinkText(path), c.linkText);
        if (c.saves) {
            EXPECT_TRUE(S_ISREG(StatOf(c.target).st_mode));
            EXPECT_NE(ReadBytes(c.target).find("file1=/r/new.tvkr"), std::string::npos);
            EXPECT_EQ(Recent(*Create()), "/r/new.tvkr");
        } else {
            EXPECT_FALSE(Exists(Path("missing")));
        }
        ASSERT_EQ(::unlink(path.c_str()), 0);
        EXPECT_TRUE(fs::is_empty(Path("config"))) << "nothing but the link in the settings folder";
    }
}

TEST_F(SettingsFileTest, AnOversizedFileBehindALinkIsSetAsideBesideItself) {
    ASSERT_EQ(::mkdir(Path("dotfiles").c_str(), 0700), 0);
    const std::string target = Path("dotfiles/TVKR.conf");
    WriteSparse(target, kRecent, kHuge);
    const struct stat big = StatOf(target);
    const std::string path = SettingsPath();
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    {
        std::unique_ptr<wxFileConfig> settings = Create();
        EXPECT_EQ(Recent(*settings), "");
        settings->Write("/Recent File List/file1", "/r/new.tvkr");
        EXPECT_TRUE(settings->Flush());
    }
    EXPECT_EQ(LinkText(path), target);
    EXPECT_EQ(StatOf(target + ".too-large").st_ino, big.st_ino);
    EXPECT_NE(ReadBytes(target).find("file1=/r/new.tvkr"), std::string::npos);
}

TEST_F(SettingsFileTest, LinksThatLoopLeaveTheSettingsInMemory) {
    const std::string path = SettingsPath();
    ASSERT_EQ(::symlink("TVKR.conf", path.c_str()), 0);
    {
        std::unique_ptr<wxFileConfig> settings = Create();
        ASSERT_TRUE(settings);
        settings->Write("/Recent File List/file1", "/r/new.tvkr");
        settings->Flush();
        EXPECT_EQ(Recent(*settings), "/r/new.tvkr");
    }
    EXPECT_EQ(LinkText(path), "TVKR.conf");
}
