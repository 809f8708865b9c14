// The backup store: copies kept once per run, generations, the newest copy.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "Backups.h"
#include "Roster.h"
#include "TestUtil.h"

using fileio::BackupStore;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

const char kBeforeOverwrite[] = "before-overwrite-";

Strings NamesIn(const std::string& folder) {
    Strings names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The contents of the generation copies of `path`, from old to new by name.
Strings Generations(const BackupStore& store, const std::string& path) {
    Strings contents;
    const std::string folder = store.FolderFor(path);
    for (const std::string& name : NamesIn(folder)) {
        if (name.rfind(kBeforeOverwrite, 0) != 0) contents.push_back(ReadFile(folder + "/" + name));
    }
    return contents;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void MakeOlder(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
}

// A time as the store names its copies: local time to the millisecond.
std::string LocalStamp(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    const size_t used = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    std::snprintf(text + used, sizeof text - used, "-%03d", static_cast<int>(ms % 1000));
    return text;
}

// Sets the process umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Sets (or, given null, removes) an environment variable for the life of the object.
class EnvVar {
public:
    explicit EnvVar(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
    }
    ~EnvVar() { Set(m_old ? m_old->c_str() : nullptr); }
    void Set(const char* value) const {
        if (value) {
            ::setenv(m_name, value, 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

constexpr int kCannotDrop = 77;

// Runs `check` in a child process and gives its exit code. Where this process
// is root, which file permissions do not stop, the child runs as nobody.
int RunUnprivileged(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);  // a read that blocks fails the check instead of hanging the tests
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(kCannotDrop);
        }
        ::_exit(check());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Backups, KeepsEachFileOncePerStore) {
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    const std::string link = dir.File("link.tvkr");
    fs::create_symlink(roster, link);
    WriteFile(roster, "first");

    BackupStore run(dir.File("store"));
    ASSERT_TRUE(run.KeepOnce(roster));
    WriteFile(roster, "second");
    ASSERT_TRUE(run.KeepOnce(roster));
    ASSERT_TRUE(run.KeepOnce(link));  // the same file by another path
    EXPECT_EQ(Generations(run, roster), Strings{"first"});

    // A new store is a new run. Its copy is made in the same millisecond
    // often enough, and must still sort after the first.
    BackupStore nextRun(dir.File("store"));
    ASSERT_TRUE(nextRun.KeepOnce(roster));
    EXPECT_EQ(Generations(nextRun, roster), (Strings{"first", "second"}));
}

// What the last KeepOnce call did: the copy it made, or nothing where it made
// none, even right after a call that made one.
TEST(Backups, LastKeptIsTheCopyTheLastCallMade) {
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    const std::string missing = dir.File("later.tvkr");
    const std::string empty = dir.File("empty.tvkr");
    WriteFile(roster, "first");
    WriteFile(empty, "");
    WriteFile(dir.File("not-a-folder"), "x");

    BackupStore run(dir.File("store"));
    EXPECT_EQ(run.LastKept(), "");
    ASSERT_TRUE(run.KeepOnce(roster));
    ASSERT_NE(run.LastKept(), "");
    EXPECT_EQ(ReadFile(run.LastKept()), "first");
    EXPECT_EQ(run.LastKept().rfind(run.FolderFor(roster) + "/", 0), 0u) << run.LastKept();

    const struct {
        const char* what;
        const std::string& path;
    } nothingKept[] = {{"kept before", roster}, {"missing", missing}, {"empty", empty}};
    for (const auto& c : nothingKept) {
        const std::string fresh = dir.File(std::string("fresh-") + c.what);
        WriteFile(fresh, c.what);
        ASSERT_TRUE(run.KeepOnce(fresh));
        ASSERT_NE(run.LastKept(), "") << c.what;
        EXPECT_TRUE(run.KeepOnce(c.path)) << c.what;
        EXPECT_EQ(run.LastKept(), "") << c.what;
    }

    BackupStore broken(dir.File("not-a-folder/store"));
    EXPECT_FALSE(broken.KeepOnce(roster));
    EXPECT_EQ(broken.LastKept(), "");
}

TEST(Backups, ACopyInAnOccupiedMillisecondSortsAfterTheFirst) {
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    WriteFile(roster, "new");
    BackupStore run(dir.File("store"), 5000);  // none pruned

    // Copies named for every millisecond of the next second, so the new
    // copy's own name is taken and it needs a counter.
    const std::string folder = run.FolderFor(roster);
    fs::create_directories(folder);
    const auto now = std::chrono::system_clock::now();
    for (int ms = 0; ms < 1000; ++ms) {
        WriteFile(folder + "/" + LocalStamp(now + std::chrono::milliseconds(ms)) + "-r.tvkr", "old");
    }

    ASSERT_TRUE(run.KeepOnce(roster));
    const Strings names = NamesIn(folder);
    const auto isNew = [&](const std::string& name) { return ReadFile(folder + "/" + name) == "new"; };
    const auto kept = std::find_if(names.begin(), names.end(), isNew);
    ASSERT_NE(kept, names.end());
    ASSERT_NE(kept, names.begin());
    EXPECT_EQ(*(kept - 1), kept->substr(0, 19) + "-r.tvkr") << *kept;
}

TEST(Backups, KeepsTheNewestGenerationsPrivately) {
    const Umask noMask(0);  // a copy left with the mode a new file gets would show as 0666
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    const std::string store = dir.File("store");
    Strings versions;
    for (int i = 0; i < 6; ++i) {
        versions.push_back("version " + std::to_string(i) + std::string("\0\r\n\xff", 4));
        WriteFile(roster, versions.back());
        BackupStore run(store, 3);
        ASSERT_TRUE(run.KeepOnce(roster)) << i;
        if (i == 1) {
            ASSERT_TRUE(run.KeepBeforeOverwrite(roster));
        }
    }

    BackupStore run(store, 3);
    EXPECT_EQ(Generations(run, roster), Strings(versions.end() - 3, versions.end()));
    // The before-overwrite copy is not a generation and stays.
    const std::string folder = run.FolderFor(roster);
    EXPECT_EQ(ReadFile(folder + "/" + kBeforeOverwrite + "r.tvkr"), versions[1]);
    EXPECT_EQ(ModeOf(folder), 0700u);
    for (const std::string& name : NamesIn(folder)) {
        EXPECT_EQ(ModeOf(folder + "/" + name), 0600u) << name;
    }
}

TEST(Backups, KeepsNothingForAMissingOrEmptyFile) {
    TempDir dir;
    const std::string later = dir.File("later.tvkr");
    const std::string empty = dir.File("empty.tvkr");
    WriteFile(empty, "");

    BackupStore run(dir.File("store"));
    EXPECT_TRUE(run.KeepOnce(later));
    EXPECT_TRUE(run.KeepBeforeOverwrite(later));
    EXPECT_TRUE(run.KeepOnce(empty));
    EXPECT_TRUE(run.KeepBeforeOverwrite(empty));
    EXPECT_FALSE(fs::exists(dir.File("store")));

    // A file made later in the run is kept before it is first overwritten.
    WriteFile(later, "made later");
    EXPECT_TRUE(run.KeepOnce(later));
    EXPECT_EQ(Generations(run, later), Strings{"made later"});
}

TEST(Backups, CopiesEndAsTheRosterNameDoes) {
    const std::string longName = std::string(240, 'n') + "-long.qmnp";  // 250 bytes
    const std::string names[] = {"x.qmnp", "x.tvkr", longName, "tab\there\x7f.tvkr", "\xc3\xa9t\xc3\xa9.tvkr"};
    TempDir dir;
    BackupStore run(dir.File("store"));
    for (const std::string& name : names) {
        const std::string roster = dir.File(name);
        WriteFile(roster, "bytes of " + name);
        ASSERT_TRUE(run.KeepOnce(roster)) << name;
        ASSERT_TRUE(run.KeepBeforeOverwrite(roster)) << name;

        const std::string folder = run.FolderFor(roster);
        const std::string folderName = fs::path(folder).filename().string();
        EXPECT_LE(folderName.size(), 60u + 1 + 16) << name;
        EXPECT_TRUE(std::none_of(folderName.begin(), folderName.end(), [](char c) { return c == '\t' || c == 0x7f; }))
            << name;

        const std::string tail = name.substr(name.size() - std::min<size_t>(name.size(), 150));
        const Strings copies = NamesIn(folder);
        ASSERT_EQ(copies.size(), 2u) << name;
        for (const std::string& copy : copies) {
            EXPECT_EQ(copy.substr(copy.size() - std::min(copy.size(), tail.size())), tail);
            EXPECT_EQ(Roster::IsMasterPath(copy), Roster::IsMasterPath(name)) << copy;
            EXPECT_EQ(ReadFile(folder + "/" + copy), "bytes of " + name);
        }
    }
}

TEST(Backups, EachFileHasAFolderOfItsOwn) {
    TempDir dir;
    fs::create_directory(dir.Path() / "a");
    fs::create_directory(dir.Path() / "b");
    const std::string a = dir.File("a/r.tvkr");
    const std::string b = dir.File("b/r.tvkr");
    WriteFile(a, "in a");
    WriteFile(b, "in b");
    fs::create_symlink(a, dir.File("link.tvkr"));

    BackupStore run(dir.File("store"));
    ASSERT_TRUE(run.KeepOnce(a));
    ASSERT_TRUE(run.KeepOnce(b));
    EXPECT_NE(run.FolderFor(a), run.FolderFor(b));
    EXPECT_EQ(Generations(run, a), Strings{"in a"});
    EXPECT_EQ(Generations(run, b), Strings{"in b"});
    for (const char* other : {"link.tvkr", "b/../a/r.tvkr", "a//r.tvkr"}) {
        EXPECT_EQ(run.FolderFor(dir.File(other)), run.FolderFor(a)) << other;
    }
}

TEST(Backups, NewestIsTheLatestCopyOfEitherKind) {
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    BackupStore run(dir.File("store"));
    EXPECT_EQ(run.Newest(roster), "");

    WriteFile(roster, "kept once");
    ASSERT_TRUE(run.KeepOnce(roster));
    ASSERT_EQ(ReadFile(run.Newest(roster)), "kept once");
    MakeOlder(run.Newest(roster), 120);

    WriteFile(roster, "before overwrite");
    ASSERT_TRUE(run.KeepBeforeOverwrite(roster));
    EXPECT_EQ(ReadFile(run.Newest(roster)), "before overwrite");
    MakeOlder(run.Newest(roster), 60);

    // By time, not by name: "before-overwrite-" sorts after every generation.
    WriteFile(roster, "next run");
    BackupStore nextRun(dir.File("store"));
    ASSERT_TRUE(nextRun.KeepOnce(roster));
    EXPECT_EQ(ReadFile(nextRun.Newest(roster)), "next run");
}

TEST(Backups, RefusesWhatItCannotReadOrStore) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms(0755));  // reachable by the unprivileged user
    const std::string openStore = dir.File("open-store");
    const std::string lockedStore = dir.File("locked-store");
    fs::create_directory(openStore);
    fs::create_directory(lockedStore);
    fs::permissions(openStore, fs::perms(0777));
    fs::permissions(lockedStore, fs::perms(0555));
    WriteFile(dir.File("readable.tvkr"), "roster");
    fs::permissions(dir.File("readable.tvkr"), fs::perms(0644));
    WriteFile(dir.File("unreadable.tvkr"), "roster");
    fs::permissions(dir.File("unreadable.tvkr"), fs::perms::none);
    fs::create_directory(dir.File("folder.tvkr"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.tvkr").c_str(), 0666), 0);

    const struct {
        const char* what;
        std::string roster;
        std::string store;
    } cases[] = {
        {"store folder not writable", dir.File("readable.tvkr"), lockedStore},
        {"roster not readable", dir.File("unreadable.tvkr"), openStore},
        {"roster is a folder", dir.File("folder.tvkr"), openStore},
        {"roster is a FIFO", dir.File("fifo.tvkr"), openStore},
    };
    for (const auto& c : cases) {
        for (const bool once : {true, false}) {
            const int code = RunUnprivileged([&] {
                BackupStore store(c.store);
                return (once ? store.KeepOnce(c.roster) : store.KeepBeforeOverwrite(c.roster)) ? 1 : 0;
            });
            if (code == kCannotDrop) GTEST_SKIP() << "cannot switch to an unprivileged user to test permissions";
            EXPECT_EQ(code, 0) << c.what << (once ? " (KeepOnce)" : " (KeepBeforeOverwrite)");
        }
    }
    EXPECT_TRUE(NamesIn(openStore).empty());
    fs::permissions(lockedStore, fs::perms(0755));
}

// A copy the disk had no room for leaves nothing behind that the newest
// backup could be taken from; an earlier whole copy stays. (A file size limit
// stands in for a full disk; it holds for root too.)
TEST(Backups, ACopyThatFailsLeavesNoEmptyFile) {
    TempDir dir;
    const std::string roster = dir.File("r.tvkr");
    const std::string big(4096, 'x');
    WriteFile(roster, big);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    const auto withFullDisk = [&](const std::function<bool()>& keep) {
        struct rlimit small = saved;
        small.rlim_cur = 64;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool kept = keep();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        return kept;
    };

    BackupStore store(dir.File("store"));
    EXPECT_FALSE(withFullDisk([&] { return store.KeepBeforeOverwrite(roster); }));
    EXPECT_FALSE(withFullDisk([&] { return store.KeepOnce(roster); }));
    EXPECT_FALSE(withFullDisk([&] { return store.KeepCopy(roster, big); }));
    EXPECT_EQ(NamesIn(store.FolderFor(roster)), Strings{});
    EXPECT_EQ(store.Newest(roster), "");

    WriteFile(roster, "whole");
    ASSERT_TRUE(store.KeepBeforeOverwrite(roster));
    WriteFile(roster, big);
    EXPECT_FALSE(withFullDisk([&] { return store.KeepBeforeOverwrite(roster); }));
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadFile(store.Newest(roster)), "whole");

    // An empty copy (a program killed while it wrote one) is passed over.
    MakeOlder(store.Newest(roster), 60);
    WriteFile(store.FolderFor(roster) + "/" + LocalStamp(std::chrono::system_clock::now()) + "-r.tvkr", "");
    EXPECT_EQ(ReadFile(store.Newest(roster)), "whole");

    // A roster a window held is kept as a copy of its own.
    ASSERT_TRUE(store.KeepCopy(roster, "the window's roster"));
    EXPECT_EQ(ReadFile(store.Newest(roster)), "the window's roster");
}

TEST(Backups, DefaultFolderIsInTheUsersDataFolder) {
    const EnvVar data("XDG_DATA_HOME");
    const EnvVar home("HOME");
    const passwd* user = ::getpwuid(::getuid());
    const std::string userHome = user ? user->pw_dir : "";

    const struct {
        const char* data;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/data", "/home/u", "/data/tvkr/backups"},
        {"relative", "/home/u", "/home/u/.local/share/tvkr/backups"},
        {"", "/home/u", "/home/u/.local/share/tvkr/backups"},
        {nullptr, "/home/u", "/home/u/.local/share/tvkr/backups"},
        {nullptr, nullptr, userHome + "/.local/share/tvkr/backups"},
    };
    for (const auto& c : cases) {
        if (!c.home && !user) continue;  // no account entry to fall back on
        data.Set(c.data);
        home.Set(c.home);
        EXPECT_EQ(BackupStore::DefaultFolder(), c.expected) << (c.data ? c.data : "(unset)");
    }
}

// The first save of a run keeps the old file itself where the save replaces
// it by a rename: the copy is the old inode (nothing was read or copied),
// private once the rename has detached it, and the live file is the new one.
// Where the file is written in place (it has a second hard link), the copy
// is a copy. A later save of the run keeps nothing more.
TEST(Backups, FirstSaveKeepsTheOldFileByALinkWhereItIsReplaced) {
    for (const bool linkedElsewhere : {false, true}) {
        SCOPED_TRACE(linkedElsewhere ? "written in place" : "replaced by a rename");
        TempDir dir;
        const std::string path = dir.File("r.tvkr");
        Roster old;
        old.AppendRecord(testutil::Rec(1, {"Ann"}));
        old.SetFilePath(path);
        ASSERT_EQ(old.Save(), SaveResult::Ok);
        const std::string oldBytes = ReadFile(path);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        if (linkedElsewhere) {
            ASSERT_EQ(::link(path.c_str(), dir.File("other-name").c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        BackupStore store(dir.File("store"));
        Roster r;
        r.m_backups = &store;
        r.SetFilePath(path);
        ASSERT_EQ(r.Load(), LoadResult::Ok);
        r.AppendRecord(testutil::Rec(2, {"Bo"}));
        ASSERT_EQ(r.Save(), SaveResult::Ok);

        const std::string kept = store.LastKept();
        ASSERT_FALSE(kept.empty());
        struct stat copy {}, live {};
        ASSERT_EQ(::stat(kept.c_str(), &copy), 0);
        ASSERT_EQ(::stat(path.c_str(), &live), 0);
        EXPECT_EQ(ReadFile(kept), oldBytes);
        EXPECT_EQ(copy.st_mode & 07777, 0600u);
        EXPECT_NE(ReadFile(path), oldBytes);
        EXPECT_EQ(live.st_mode & 07777, 0644u);
        EXPECT_NE(copy.st_ino, live.st_ino);
        if (linkedElsewhere) {
            EXPECT_EQ(live.st_ino, before.st_ino);  // written in place
            EXPECT_EQ(ReadFile(dir.File("other-name")), ReadFile(path));
        } else {
            EXPECT_EQ(copy.st_ino, before.st_ino);  // the old file itself
            EXPECT_EQ(copy.st_nlink, 1u);
            EXPECT_EQ(store.Newest(path), kept);
        }

        r.AppendRecord(testutil::Rec(3, {"Cy"}));
        ASSERT_EQ(r.Save(), SaveResult::Ok);
        EXPECT_EQ(store.LastKept(), "");
        EXPECT_EQ(Generations(store, path), Strings{oldBytes});
    }
}
