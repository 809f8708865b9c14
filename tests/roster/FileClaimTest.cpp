// The claim is on the file, not on a name of it: other hard links, bind
// mounts, and the file after a save by rename gave it a new inode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FileClaim.h"
#include "FileIo.h"
#include "TestUtil.h"

using fileio::FileClaim;
using fileio::ReplaceMethod;
using fileio::ReplacementFile;
using testutil::TempDir;
using testutil::WriteFile;
namespace fs = std::filesystem;

namespace {

constexpr FileClaim::Result kClaimed = FileClaim::Result::Claimed;
constexpr FileClaim::Result kHeld = FileClaim::Result::HeldElsewhere;

// What another window opening `path` would learn.
FileClaim::Result ClaimAgain(const std::string& path, const std::string& locks) {
    return FileClaim().Claim(path, locks);
}

ReplaceMethod Save(const std::string& path, const std::string& bytes) {
    ReplacementFile file(path);
    EXPECT_TRUE(file.Ok() && file.Write(bytes) && file.Commit()) << path;
    return file.Method();
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

size_t LockFiles(const std::string& locks) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(locks), fs::directory_iterator()));
}

TEST(FileClaim, MeetsTheFileThroughAnyOfItsNames) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    fs::create_directory(dir.File("other"));
    WriteFile(dir.File("a.tvkr"), "roster");
    ASSERT_EQ(::link(dir.File("a.tvkr").c_str(), dir.File("other/hard.tvkr").c_str()), 0);
    fs::create_symlink(dir.File("other/hard.tvkr"), dir.File("soft.tvkr"));
    WriteFile(dir.File("b.tvkr"), "roster");

    for (const std::string first : {"a.tvkr", "other/hard.tvkr", "soft.tvkr"}) {
        FileClaim claim;
        ASSERT_EQ(claim.Claim(dir.File(first), locks), kClaimed) << first;
        for (const std::string second : {"a.tvkr", "other/hard.tvkr", "soft.tvkr"}) {
            EXPECT_EQ(ClaimAgain(dir.File(second), locks), kHeld) << first << " then " << second;
        }
        EXPECT_EQ(ClaimAgain(dir.File("b.tvkr"), locks), kClaimed) << first;
    }
    EXPECT_TRUE(fs::is_empty(locks));  // every lock file goes with its claim
}

// A save by rename gives the file a new inode, which a second name (a hard
// link made afterwards) reaches: Follow() after the save moves the claim there.
TEST(FileClaim, FollowsTheFileToItsNewInode) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, "old");

    FileClaim claim;
    ASSERT_EQ(claim.Claim(path, locks), kClaimed);
    const ino_t before = InodeOf(path);
    ASSERT_EQ(Save(path, "new"), ReplaceMethod::Rename);
    ASSERT_NE(InodeOf(path), before);
    EXPECT_TRUE(claim.Follow(path));
    EXPECT_TRUE(claim.Follow(path));  // nothing to move: the same keys
    ASSERT_EQ(::link(path.c_str(), dir.File("later.tvkr").c_str()), 0);
    EXPECT_EQ(ClaimAgain(dir.File("later.tvkr"), locks), kHeld);
    EXPECT_EQ(ClaimAgain(path, locks), kHeld);
    EXPECT_EQ(LockFiles(locks), 2u);  // the old inode's lock was let go

    // Written in place now (two links): the inode stays, and so does the claim.
    ASSERT_EQ(Save(path, "newer"), ReplaceMethod::InPlace);
    EXPECT_TRUE(claim.Follow(path));
    EXPECT_EQ(ClaimAgain(dir.File("later.tvkr"), locks), kHeld);
    claim.Release();
    EXPECT_TRUE(fs::is_empty(locks));
    EXPECT_FALSE(claim.Follow(path));  // holds nothing
}

// Save As to a new name: claimed by its name before it exists, by its inode
// once Follow() has seen the first save.
TEST(FileClaim, FollowsANewFileOnceItIsWritten) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    const std::string path = dir.File("new.tvkr");

    FileClaim claim;
    ASSERT_EQ(claim.Claim(path, locks), kClaimed);
    EXPECT_FALSE(claim.Follow(path));  // nothing there yet
    EXPECT_TRUE(claim.Holds());
    ASSERT_EQ(Save(path, "new"), ReplaceMethod::Rename);
    EXPECT_EQ(ClaimAgain(path, locks), kHeld);  // the name meets it before Follow()
    EXPECT_TRUE(claim.Follow(path));
    ASSERT_EQ(::link(path.c_str(), dir.File("other.tvkr").c_str()), 0);
    EXPECT_EQ(ClaimAgain(dir.File("other.tvkr"), locks), kHeld);
}

// Another copy that reached the new inode first keeps it; the claim keeps its
// name, and says it could not follow.
TEST(FileClaim, FollowTakesNoKeyHeldElsewhere) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, "old");
    FileClaim claim;
    ASSERT_EQ(claim.Claim(path, locks), kClaimed);
    ASSERT_EQ(Save(path, "new"), ReplaceMethod::Rename);
    ASSERT_EQ(::link(path.c_str(), dir.File("other.tvkr").c_str()), 0);
    FileClaim other;
    ASSERT_EQ(other.Claim(dir.File("other.tvkr"), locks), kClaimed);

    EXPECT_FALSE(claim.Follow(path));
    EXPECT_TRUE(claim.Holds());
    EXPECT_EQ(ClaimAgain(path, locks), kHeld);
    other.Release();
    EXPECT_TRUE(claim.Follow(path));
    EXPECT_EQ(ClaimAgain(dir.File("other.tvkr"), locks), kHeld);
}

// In a mount namespace of its own (a user namespace too where the tests do
// not run as root), binds `from` on `to`; false where the system allows
// neither.
bool BindInOwnNamespace(const std::string& from, const std::string& to) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// The file reached through a bind mount of its folder, before and after a
// save by rename.
TEST(FileClaim, MeetsTheFileThroughABindMount) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    fs::create_directory(dir.File("real"));
    fs::create_directory(dir.File("mnt"));
    const std::string path = dir.File("real/a.tvkr");
    WriteFile(path, "old");
    FileClaim claim;
    ASSERT_EQ(claim.Claim(path, locks), kClaimed);

    // Exit codes of the copy in the namespace.
    enum : int { kHeldThere = 0, kClaimedThere = 1, kNoMount = 77 };
    auto throughMount = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            if (!BindInOwnNamespace(dir.File("real"), dir.File("mnt"))) ::_exit(kNoMount);
            const FileClaim::Result result = ClaimAgain(dir.File("mnt/a.tvkr"), locks);
            ::_exit(result == kHeld ? kHeldThere : result == kClaimed ? kClaimedThere : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const int first = throughMount();
    if (first == kNoMount) GTEST_SKIP() << "cannot make a bind mount here (no mount namespace allowed)";
    EXPECT_EQ(first, kHeldThere);
    ASSERT_EQ(Save(path, "new"), ReplaceMethod::Rename);
    ASSERT_TRUE(claim.Follow(path));
    EXPECT_EQ(throughMount(), kHeldThere);
    claim.Release();
    EXPECT_EQ(throughMount(), kClaimedThere);
}

}  // namespace
