// How a roster file is replaced: permissions, owners, links, long names,
// stale temporary files, claims of a second copy, and reads of files that are
// not regular files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "FileClaim.h"
#include "FileIo.h"
#include "TestUtil.h"

using fileio::FileClaim;
using fileio::FileStamp;
using fileio::ReplaceMethod;
using fileio::ReplacementFile;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;
namespace fs = std::filesystem;

namespace {

// Longer than the new bytes, so that a write in place must also cut the file.
const std::string kOld = "the old contents, longer than the new ones\r\n";
const std::string kNew = "new contents\r\n";

// ------------------------------------------------------------------ helpers

bool IsRoot() { return ::geteuid() == 0; }

// The user the permission checks run as. Root may write anything, so where
// the tests run as root the checks run as nobody, in a child process.
struct User {
    uid_t uid;
    gid_t gid;
};
User Saver() { return IsRoot() ? User{65534, 65534} : User{::geteuid(), ::getegid()}; }

// Gives `path` (not what a link names) to the Saver().
void GiveToSaver(const std::string& path) {
    if (IsRoot()) {
        ASSERT_EQ(::lchown(path.c_str(), Saver().uid, Saver().gid), 0) << path;
    }
}

// A TempDir that the Saver() can reach and write: mkdtemp makes it 0700.
struct SaverDir : TempDir {
    SaverDir() {
        ::chmod(Path().c_str(), 0755);
        GiveToSaver(Path().string());
    }
};

// Runs `body` as the Saver() and returns what it returns. The body runs in a
// child process where root has to be dropped, so it reports in its result,
// never through gtest.
std::string RunAsSaver(const std::function<std::string()>& body) {
    if (!IsRoot()) return body();
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(20);
        const User u = Saver();
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(u.gid) == 0 && ::setuid(u.uid) == 0;
        const std::string result = dropped ? body() : "cannot drop root";
        for (size_t at = 0; at < result.size();) {
            const ssize_t n = ::write(fds[1], result.data() + at, result.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0) result.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended with status " + std::to_string(status);
    return result;
}

// Saves kNew to `path`; tells how: "Rename", "InPlace", "refused" or where it
// failed.
std::string SaveNew(const std::string& path, fileio::KeepCopyFn keepCopy = {}) {
    ReplacementFile file(path, std::move(keepCopy));
    if (!file.Ok()) return "refused";
    const std::string method = file.Method() == ReplaceMethod::Rename ? "Rename" : "InPlace";
    if (!file.Write(kNew)) return method + ": write failed";
    if (!file.Commit()) return method + ": commit failed";
    return method;
}

std::optional<struct stat> StatOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Temporary files of saves anywhere under `folder`.
std::vector<std::string> TempFilesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tvkr-save-") != std::string::npos) found.push_back(name);
    }
    return found;
}

// FNV-1a 64 as 16 hex digits: how a temporary name stands in for a long name.
std::string Digest(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// ------------------------------------------------------------------ reads

TEST(SaveSafety, ReadsOnlyRegularFiles) {
    TempDir dir;
    WriteFile(dir.File("a.tvkr"), kOld);
    WriteFile(dir.File("empty.tvkr"), "");
    fs::create_symlink(dir.File("a.tvkr"), dir.File("link.tvkr"));
    fs::create_directory(dir.File("folder.tvkr"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.tvkr").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = dir.File("sock.tvkr");
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        std::string path;
        std::optional<std::string> contents;  // none: refused
    } cases[] = {
        {dir.File("a.tvkr"), kOld},
        {dir.File("empty.tvkr"), ""},
        {dir.File("link.tvkr"), kOld},
        {dir.File("folder.tvkr"), std::nullopt},
        {dir.File("fifo.tvkr"), std::nullopt},  // no writer: must not wait for one
        {dir.File("sock.tvkr"), std::nullopt},
        {"/dev/zero", std::nullopt},
        {"/dev/null", std::nullopt},
        {dir.File("missing.tvkr"), std::nullopt},
    };
    // A read that waits for a writer would hang the tests: end them instead.
    ::signal(SIGALRM, [](int) {
        static const char message[] = "ReadWholeFile waited for a writer\n";
        (void)!::write(2, message, sizeof message - 1);
        ::_exit(1);
    });
    for (const auto& c : cases) {
        std::string out = "before";
        FileStamp stamp;
        ::alarm(10);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = fileio::ReadWholeFile(c.path, out, &stamp);
        // Load's own way of reading: a piece at a time.
        fileio::PieceReader pieces;
        const bool opened = pieces.Open(c.path);
        bool all = false;
        const size_t in = opened ? pieces.ReadTo(SIZE_MAX, all) : 0;
        ::alarm(0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_EQ(ok, c.contents.has_value()) << c.path;
        EXPECT_EQ(opened, c.contents.has_value()) << c.path;
        if (opened && c.contents) {
            EXPECT_TRUE(all && pieces.ReadWhole()) << c.path;
            EXPECT_EQ(std::string(pieces.Buffer().get(), in), *c.contents) << c.path;
            EXPECT_EQ(pieces.Stamp(), fileio::StampOf(c.path)) << c.path;
        }
        if (!ok || !c.contents) continue;
        EXPECT_EQ(out, *c.contents) << c.path;
        EXPECT_TRUE(stamp.exists) << c.path;
        EXPECT_EQ(stamp, fileio::StampOf(c.path)) << c.path;
    }
    ::signal(SIGALRM, SIG_DFL);
    ::close(sock);
    EXPECT_FALSE(fileio::StampOf(dir.File("missing.tvkr")).exists);
}

// ------------------------------------------------------------------ saves

// A save as the Saver() (or as root), checked by what is on disk: the bytes,
// owner, group, mode and links of the file, the method, and that no
// temporary file stayed.
struct SaveCase {
    const char* what;
    // Prepares the case's folder (the Saver's, mode 0755); runs as the test.
    std::function<void(const std::string& folder)> setup;
    std::string save;     // the name saved to
    std::string check;    // the file whose bytes and attributes are checked
    std::string outcome;  // what SaveNew returns
    bool asRoot = false;  // saved by root instead of the Saver(); needs root
    bool needsRoot = false;
};

void RunSaveCase(const SaveCase& c) {
    SCOPED_TRACE(c.what);
    SaverDir dir;
    const std::string folder = dir.File("f");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    GiveToSaver(folder);
    c.setup(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string save = folder + "/" + c.save;
    const std::string check = folder + "/" + c.check;
    const bool viaLink = fs::is_symlink(save);
    const std::string linkText = viaLink ? fs::read_symlink(save).string() : "";
    const std::optional<struct stat> before = StatOf(check);

    const std::string outcome = c.asRoot ? SaveNew(save) : RunAsSaver([&] { return SaveNew(save); });
    ::chmod(folder.c_str(), 0755);  // so that the folder can be cleaned up

    EXPECT_EQ(outcome, c.outcome);
    const bool saved = outcome == "Rename" || outcome == "InPlace";
    EXPECT_EQ(ReadFile(check), saved ? kNew : kOld);
    const std::optional<struct stat> after = StatOf(check);
    ASSERT_TRUE(after);
    if (before) {
        EXPECT_EQ(after->st_uid, before->st_uid);
        EXPECT_EQ(after->st_gid, before->st_gid);
        EXPECT_EQ(after->st_mode, before->st_mode);
        EXPECT_EQ(after->st_nlink, before->st_nlink);
        // A rename makes a new file; anything else keeps the old one.
        EXPECT_EQ(after->st_ino == before->st_ino, outcome != "Rename");
    } else {
        EXPECT_EQ(after->st_uid, c.asRoot ? 0 : Saver().uid);
        EXPECT_EQ(after->st_mode & 07777, 0666 & ~CurrentUmask());
        EXPECT_EQ(after->st_nlink, 1u);
    }
    if (viaLink) {
        EXPECT_TRUE(fs::is_symlink(save));
        EXPECT_EQ(fs::read_symlink(save).string(), linkText);
    }
    EXPECT_EQ(TempFilesUnder(dir.Path()), std::vector<std::string>{});
}

// A file read a piece at a time that grows or shrinks meanwhile is not taken
// as read whole: Load then reads it again.
TEST(SaveSafety, PiecesSeeAFileChangeSize) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr");
    for (const int change : {0, +1, -1}) {
        WriteFile(path, "0123456789");
        fileio::PieceReader pieces;
        ASSERT_TRUE(pieces.Open(path));
        bool all = false;
        EXPECT_EQ(pieces.ReadTo(4, all), 4u);
        EXPECT_FALSE(all);
        // Written over in place, as another program might.
        if (change != 0) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << (change > 0 ? "0123456789A" : "01234");
        }
        const size_t in = pieces.ReadTo(100, all);
        EXPECT_TRUE(all) << change;
        EXPECT_EQ(pieces.ReadWhole(), change == 0) << change;
        if (change == 0) {
            EXPECT_EQ(std::string(pieces.Buffer().get(), in), "0123456789");
        }
    }
}

TEST(SaveSafety, SaveKeepsTheFileWhatItWas) {
    const std::string longName = std::string(250, 'n') + ".tvkr";  // 255 bytes
    const std::string nearlyLong = std::string(243, 'n') + ".tvkr";  // 248 bytes
    auto oldFile = [](const std::string& path, mode_t mode) {
        WriteFile(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        GiveToSaver(path);
    };
    const SaveCase cases[] = {
        {"a 0640 file keeps its mode", [&](const std::string& f) { oldFile(f + "/a.tvkr", 0640); }, "a.tvkr", "a.tvkr",
         "Rename"},
        {"a 0444 file is refused, though the folder is the user's",
         [&](const std::string& f) { oldFile(f + "/a.tvkr", 0444); }, "a.tvkr", "a.tvkr", "refused"},
        {"a hard-linked file is written in place, both names show it",
         [&](const std::string& f) {
             oldFile(f + "/a.tvkr", 0644);
             ASSERT_EQ(::link((f + "/a.tvkr").c_str(), (f + "/b.tvkr").c_str()), 0);
         },
         "a.tvkr", "b.tvkr", "InPlace"},
        {"dangling links, relative to their folders, create the file they name",
         [](const std::string& f) {
             ASSERT_EQ(::mkdir((f + "/sub").c_str(), 0755), 0);
             GiveToSaver(f + "/sub");
             fs::create_symlink("sub/hop.tvkr", f + "/link.tvkr");
             fs::create_symlink("real.tvkr", f + "/sub/hop.tvkr");
             GiveToSaver(f + "/link.tvkr");
             GiveToSaver(f + "/sub/hop.tvkr");
         },
         "link.tvkr", "sub/real.tvkr", "Rename"},
        {"a file of another user in a shared folder is written in place",
         [](const std::string& f) {
             // Folder and file belong to root and are shared with the
             // Saver's group.
             WriteFile(f + "/a.tvkr", kOld);
             ASSERT_EQ(::chown(f.c_str(), 0, Saver().gid), 0);
             ASSERT_EQ(::chmod(f.c_str(), 02775), 0);
             ASSERT_EQ(::chown((f + "/a.tvkr").c_str(), 0, Saver().gid), 0);
             ASSERT_EQ(::chmod((f + "/a.tvkr").c_str(), 0664), 0);
         },
         "a.tvkr", "a.tvkr", "InPlace", false, true},
        {"a writable file in a folder the user cannot write is written in place",
         [&](const std::string& f) {
             oldFile(f + "/a.tvkr", 0600);
             ASSERT_EQ(::chmod(f.c_str(), 0555), 0);
         },
         "a.tvkr", "a.tvkr", "InPlace"},
        {"a name of 255 bytes", [&](const std::string& f) { oldFile(f + "/" + longName, 0644); }, longName, longName,
         "Rename"},
        {"a new file with a name of 255 bytes", [](const std::string&) {}, longName, longName, "Rename"},
        {"a name of 248 bytes", [&](const std::string& f) { oldFile(f + "/" + nearlyLong, 0644); }, nearlyLong,
         nearlyLong, "Rename"},
        {"root keeps another user's owner, group and mode",
         [&](const std::string& f) { oldFile(f + "/a.tvkr", 0604); }, "a.tvkr", "a.tvkr", "Rename", true, true},
        {"root refuses a 0444 file too", [&](const std::string& f) { oldFile(f + "/a.tvkr", 0444); }, "a.tvkr",
         "a.tvkr", "refused", true, true},
        {"root refuses a 0000 file", [&](const std::string& f) { oldFile(f + "/a.tvkr", 0000); }, "a.tvkr", "a.tvkr",
         "refused", true, true},
        {"root refuses a read-only file with several links, which would go in place",
         [&](const std::string& f) {
             oldFile(f + "/a.tvkr", 0440);
             ASSERT_EQ(::link((f + "/a.tvkr").c_str(), (f + "/b.tvkr").c_str()), 0);
         },
         "a.tvkr", "b.tvkr", "refused", true, true},
        {"root writes a file that only a group may write", [&](const std::string& f) { oldFile(f + "/a.tvkr", 0464); },
         "a.tvkr", "a.tvkr", "Rename", true, true},
    };
    for (const SaveCase& c : cases) {
        if (c.needsRoot && !IsRoot()) {
            std::printf("[ SKIPPED  ] \"%s\": needs root to give files to another user\n", c.what);
            continue;
        }
        RunSaveCase(c);
    }
}

TEST(SaveSafety, ExtendedAttributesSurviveARenameSave) {
    SaverDir dir;
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, kOld);
    const std::string value = "kept";
    if (::setxattr(path.c_str(), "user.tvkr.note", value.data(), value.size(), 0) != 0) {
        if (errno == ENOTSUP) GTEST_SKIP() << "no user extended attributes on " << dir.Path();
        FAIL() << "setxattr: " << std::strerror(errno);
    }
    EXPECT_EQ(SaveNew(path), "Rename");
    char got[64] = {};
    const ssize_t n = ::getxattr(path.c_str(), "user.tvkr.note", got, sizeof got);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), value);
    EXPECT_EQ(ReadFile(path), kNew);
}

// POSIX ACLs as the system keeps them, in the extended attributes
// system.posix_acl_access and system.posix_acl_default (what setfacl writes).
enum AclTag : uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20 };
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id = UINT32_MAX;
};

std::string AclValue(std::initializer_list<AclEntry> entries) {
    std::string value;
    auto put = [&value](uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) value.push_back(static_cast<char>(x >> (8 * i)));
    };
    put(2, 4);  // the version
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return value;
}

// The file's access ACL; none when it has only its mode.
std::optional<std::string> AccessAcl(const std::string& path) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<size_t>(n));
}

// Whether the Saver() may open `path` for reading; "root" where the tests
// cannot run as another user.
std::string SaverMayRead(const std::string& path) {
    if (!IsRoot()) return "root";
    return RunAsSaver([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return std::string(fd >= 0 ? "yes" : "no");
    });
}

// A folder with a default ACL (setfacl -d -m u:nobody:r) gives it to every
// file made in it, a save's temporary file too. A file saved there keeps its
// own ACL, none where it had none, and its mode: a save never widens who
// may read it. A new file gets what any program's new file gets there.
TEST(SaveSafety, SaveKeepsTheAclAFolderDefaultWouldWiden) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // for the Saver's reads
    const std::string folder = dir.File("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const uint32_t nobody = 65534;
    const std::string folderDefault =
        AclValue({{kUserObj, 7}, {kUser, 4, nobody}, {kGroupObj, 5}, {kMask, 5}, {kOther, 5}});
    if (::setxattr(folder.c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0) != 0) {
        if (errno == ENOTSUP) GTEST_SKIP() << "no POSIX ACLs on " << dir.Path();
        FAIL() << "setting a default ACL: " << std::strerror(errno);
    }
    const struct {
        const char* name;
        std::optional<std::string> acl;  // none: only the mode
        mode_t mode;
    } cases[] = {
        {"plain.tvkr", std::nullopt, 0640},
        {"shared.tvkr", AclValue({{kUserObj, 6}, {kUser, 6, nobody}, {kGroupObj, 4}, {kMask, 6}, {kOther, 0}}), 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        WriteFile(path, kOld);
        ASSERT_TRUE(AccessAcl(path)) << "the folder's default ACL was not given to a new file";
        if (c.acl) {
            ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", c.acl->data(), c.acl->size(), 0), 0);
        } else {
            ASSERT_EQ(::removexattr(path.c_str(), "system.posix_acl_access"), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::optional<struct stat> before = StatOf(path);
        const std::optional<std::string> aclBefore = AccessAcl(path);
        const std::string readBefore = SaverMayRead(path);
        ASSERT_EQ(aclBefore, c.acl);

        EXPECT_EQ(SaveNew(path), "Rename");
        const std::optional<struct stat> after = StatOf(path);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(ReadFile(path), kNew);
        EXPECT_NE(after->st_ino, before->st_ino);
        EXPECT_EQ(after->st_mode, before->st_mode);
        EXPECT_EQ(AccessAcl(path), aclBefore);
        EXPECT_EQ(SaverMayRead(path), readBefore);
    }
    EXPECT_EQ(SaverMayRead(folder + "/plain.tvkr"), IsRoot() ? "no" : "root");

    // Save As to a new name: the same ACL and mode as a file that open()
    // makes there.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(SaveNew(folder + "/new.tvkr"), "Rename");
    const int made = ::open((folder + "/made.tvkr").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ::umask(mask);
    ASSERT_GE(made, 0);
    ::close(made);
    EXPECT_TRUE(AccessAcl(folder + "/new.tvkr"));
    EXPECT_EQ(AccessAcl(folder + "/new.tvkr"), AccessAcl(folder + "/made.tvkr"));
    EXPECT_EQ(StatOf(folder + "/new.tvkr")->st_mode, StatOf(folder + "/made.tvkr")->st_mode);
    EXPECT_EQ(TempFilesUnder(dir.Path()), std::vector<std::string>{});
}

// Save checks that the file on disk is still the one it wrote last by its
// stamp, so the stamp must be that of the file as it lies on disk.
TEST(SaveSafety, WrittenStampIsTheFileOnDisk) {
    TempDir dir;
    WriteFile(dir.File("one.tvkr"), kOld);
    WriteFile(dir.File("linked.tvkr"), kOld);
    ASSERT_EQ(::link(dir.File("linked.tvkr").c_str(), dir.File("other.tvkr").c_str()), 0);
    for (const auto& [name, method] : {std::pair{"one.tvkr", ReplaceMethod::Rename},
                                       std::pair{"linked.tvkr", ReplaceMethod::InPlace},
                                       std::pair{"new.tvkr", ReplaceMethod::Rename}}) {
        ReplacementFile file(dir.File(name));
        ASSERT_TRUE(file.Ok()) << name;
        EXPECT_EQ(file.Method(), method) << name;
        ASSERT_TRUE(file.Write(kNew) && file.Commit()) << name;
        EXPECT_TRUE(file.Written().exists) << name;
        EXPECT_EQ(file.Written(), fileio::StampOf(dir.File(name))) << name;
        EXPECT_FALSE(file.Ok()) << name;  // used up
    }
}

// Waits until a change made now gets a later change time than `ns`: the
// system takes file times from a clock that moves in ticks.
void WaitForChangeTimeAfter(int64_t ns) {
    for (int i = 0; i < 5000; ++i) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec > ns) return;
        ::usleep(1000);
    }
}

// Another program rewrites the file in place with bytes of the same length
// and puts the old modification time back (as `touch -r` does): the stamp
// still tells the file has changed.
TEST(SaveSafety, StampSeesARewriteThatKeepsSizeAndModificationTime) {
    TempDir dir;
    for (const std::string name : {"one.tvkr", "linked.tvkr"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.File(name);
        WriteFile(file, kOld);
        if (name == "linked.tvkr") {
            ASSERT_EQ(::link(file.c_str(), dir.File("other.tvkr").c_str()), 0);
        }
        ReplacementFile save(file);
        ASSERT_TRUE(save.Write(kNew) && save.Commit());
        const FileStamp written = save.Written();
        ASSERT_EQ(written, fileio::StampOf(file));

        WaitForChangeTimeAfter(written.changedNs);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        std::string other = kNew;
        other[0] = 'N';
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        const bool rewritten = ::pwrite(fd, other.data(), other.size(), 0) == static_cast<ssize_t>(other.size()) &&
                               ::futimens(fd, times) == 0;
        ::close(fd);
        ASSERT_TRUE(rewritten);

        const FileStamp now = fileio::StampOf(file);
        EXPECT_EQ(ReadFile(file), other);
        EXPECT_EQ(now.inode, written.inode);
        EXPECT_EQ(now.size, written.size);
        EXPECT_EQ(now.modifiedNs, written.modifiedNs);
        EXPECT_NE(now, written);
    }
}

// ------------------------------------------------------------------ in place

TEST(SaveSafety, InPlaceWriteKeepsACopyFirst) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, kOld);
    ASSERT_EQ(::link(path.c_str(), dir.File("b.tvkr").c_str()), 0);
    fs::create_symlink(path, dir.File("link.tvkr"));

    // Refused without a copy; the copy is asked for the file itself, not the
    // link, and only once the new bytes are all there.
    std::vector<std::string> asked;
    auto refuse = [&asked](const std::string& target) {
        asked.push_back(target);
        return false;
    };
    EXPECT_EQ(SaveNew(dir.File("link.tvkr"), refuse), "InPlace: commit failed");
    EXPECT_EQ(asked, std::vector<std::string>{path});
    EXPECT_EQ(ReadFile(path), kOld);

    asked.clear();
    {
        ReplacementFile file(dir.File("link.tvkr"), refuse);
        ASSERT_TRUE(file.Write("part"));
    }  // dropped before Commit
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadFile(path), kOld);

    auto keep = [&asked](const std::string& target) {
        asked.push_back(target);
        return true;
    };
    EXPECT_EQ(SaveNew(dir.File("link.tvkr"), keep), "InPlace");
    EXPECT_EQ(asked, std::vector<std::string>{path});
    EXPECT_EQ(ReadFile(dir.File("b.tvkr")), kNew);

    // A rename save leaves the old file whole: no copy is asked for.
    asked.clear();
    EXPECT_EQ(SaveNew(dir.File("single.tvkr"), keep), "Rename");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tvkr", "b.tvkr", "link.tvkr", "single.tvkr"}));
}

// The disk runs out in the middle of a write in place (a file size limit
// stands in for a full disk): the old bytes are put back.
TEST(SaveSafety, FailedInPlaceWritePutsTheOldBytesBack) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr");
    const std::string old = "0123456789";
    WriteFile(path, old);
    ASSERT_EQ(::link(path.c_str(), dir.File("b.tvkr").c_str()), 0);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ReplacementFile file(path);
    const bool written = file.Write(std::string(500, 'x'));
    const bool committed = file.Commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(file.Method(), ReplaceMethod::InPlace);
    EXPECT_TRUE(written);  // kept in memory
    EXPECT_FALSE(committed);
    EXPECT_EQ(ReadFile(path), old);
}

// ------------------------------------------------------------------ temporary files

TEST(SaveSafety, NextSaveRemovesTheTemporaryFilesOfKilledSaves) {
    TempDir dir;
    const std::string longName = std::string(250, 'n') + ".tvkr";
    WriteFile(dir.File("a.tvkr"), kOld);
    WriteFile(dir.File(longName), kOld);
    const std::string stale[] = {".a.tvkr.tvkr-save-Ab12Cd", ".a.tvkr.tvkr-save-000000",
                                 "." + Digest(longName) + ".tvkr-save-xY7zQ1"};
    const std::string held = ".a.tvkr.tvkr-save-Held01";
    // Another file's, too short, or not a file: none of them a stale temporary file of a.tvkr.
    const std::string others[] = {".b.tvkr.tvkr-save-Ab12Cd", ".a.tvkr.tvkr-save-Ab12", ".a.tvkr.tvkr-save-Ab12Cde",
                                  "a.tvkr.tvkr-save-Ab12Cd"};
    for (const std::string& name : stale) WriteFile(dir.File(name), "partial");
    for (const std::string& name : others) WriteFile(dir.File(name), "other");
    fs::create_directory(dir.File(".a.tvkr.tvkr-save-Dir001"));
    WriteFile(dir.File(held), "being written");
    const int holder = ::open(dir.File(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // as the copy writing it holds it

    EXPECT_EQ(SaveNew(dir.File("a.tvkr")), "Rename");
    EXPECT_EQ(SaveNew(dir.File(longName)), "Rename");
    std::vector<std::string> left = {"a.tvkr", longName, held, ".a.tvkr.tvkr-save-Dir001"};
    left.insert(left.end(), std::begin(others), std::end(others));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(dir.Names(), left);

    ::close(holder);  // its writer was killed
    EXPECT_EQ(SaveNew(dir.File("a.tvkr")), "Rename");
    left.erase(std::find(left.begin(), left.end(), held));
    EXPECT_EQ(dir.Names(), left);
}

// Two copies save the same file at once: neither removes the other's
// temporary file, the last rename wins, and nothing stays behind.
TEST(SaveSafety, ConcurrentSavesKeepEachOthersTemporaryFiles) {
    TempDir dir;
    const std::string path = dir.File("a.tvkr");
    WriteFile(path, kOld);
    ReplacementFile first(path);
    ASSERT_TRUE(first.Ok() && first.Write("first"));
    ReplacementFile second(path);
    ASSERT_TRUE(second.Ok() && second.Write("second"));
    EXPECT_EQ(TempFilesUnder(dir.Path()).size(), 2u);
    EXPECT_TRUE(second.Commit());
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(ReadFile(path), "first");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tvkr"});
}

// ------------------------------------------------------------------ claims

TEST(SaveSafety, ClaimMeetsEverySpellingOfTheFile) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    WriteFile(dir.File("a.tvkr"), kOld);
    fs::create_directory(dir.File("sub"));
    fs::create_symlink(dir.File("a.tvkr"), dir.File("link.tvkr"));
    fs::create_directory_symlink(dir.Path(), dir.File("alias"));
    fs::create_symlink("new.tvkr", dir.File("dangling.tvkr"));

    FileClaim first;
    ASSERT_EQ(first.Claim(dir.File("a.tvkr"), locks), FileClaim::Result::Claimed);
    EXPECT_TRUE(first.Holds());
    struct stat st {};
    ASSERT_EQ(::stat(locks.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string spellings[] = {dir.File("a.tvkr"), dir.File("./a.tvkr"), dir.File("sub/../a.tvkr"),
                                     dir.Path().string() + "//a.tvkr", dir.File("link.tvkr"), dir.File("alias/a.tvkr")};
    for (const std::string& spelling : spellings) {
        FileClaim second;
        EXPECT_EQ(second.Claim(spelling, locks), FileClaim::Result::HeldElsewhere) << spelling;
        EXPECT_FALSE(second.Holds());
    }
    FileClaim other;
    EXPECT_EQ(other.Claim(dir.File("b.tvkr"), locks), FileClaim::Result::Claimed);

    // A claim moves with its owner; released, the file can be claimed again.
    FileClaim moved = std::move(first);
    EXPECT_FALSE(first.Holds());
    EXPECT_EQ(FileClaim().Claim(dir.File("a.tvkr"), locks), FileClaim::Result::HeldElsewhere);
    moved.Release();
    EXPECT_EQ(FileClaim().Claim(dir.File("a.tvkr"), locks), FileClaim::Result::Claimed);

    // A file not there yet is claimed as the file a save would create.
    FileClaim fresh;
    ASSERT_EQ(fresh.Claim(dir.File("alias/new.tvkr"), locks), FileClaim::Result::Claimed);
    EXPECT_EQ(FileClaim().Claim(dir.File("dangling.tvkr"), locks), FileClaim::Result::HeldElsewhere);
    EXPECT_EQ(FileClaim().Claim(dir.File("sub/../new.tvkr"), locks), FileClaim::Result::HeldElsewhere);
    WriteFile(dir.File("new.tvkr"), kNew);
    EXPECT_EQ(FileClaim().Claim(dir.File("new.tvkr"), locks), FileClaim::Result::HeldElsewhere);
}

TEST(SaveSafety, KilledHolderLeavesTheFileClaimable) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    const std::string path = dir.File("a.tvkr");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(20);
        FileClaim claim;
        const char result = claim.Claim(path, locks) == FileClaim::Result::Claimed ? 'c' : 'x';
        (void)!::write(fds[1], &result, 1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char result = 0;
    EXPECT_EQ(::read(fds[0], &result, 1), 1);
    ::close(fds[0]);
    EXPECT_EQ(result, 'c');
    EXPECT_EQ(FileClaim().Claim(path, locks), FileClaim::Result::HeldElsewhere);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(FileClaim().Claim(path, locks), FileClaim::Result::Claimed);
    EXPECT_TRUE(fs::is_empty(locks));  // a claim let go takes its lock file with it
}

// Copies claiming and letting go of one file all at once: the lock file is
// removed and made anew all the time, and still no two hold the claim.
TEST(SaveSafety, ClaimIsNeverHeldTwice) {
    TempDir dir;
    const std::string locks = dir.File("locks");
    const std::string held = dir.File("held");  // exists while a copy holds the claim
    std::vector<pid_t> copies;
    // More copies than cores, so that some are stopped between opening the
    // lock file and locking it while the holder lets go.
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(20);
            int claims = 0;
            // A copy that other copies kept out for all its rounds goes on
            // until it has held the claim once (the alarm bounds it).
            for (int round = 0; round < 1500 || claims == 0; ++round) {
                FileClaim claim;
                const FileClaim::Result result = claim.Claim(dir.File("a.tvkr"), locks);
                if (result == FileClaim::Result::Unavailable) ::_exit(2);
                if (result != FileClaim::Result::Claimed) continue;
                ++claims;
                const int marker = ::open(held.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (marker < 0) ::_exit(3);  // another copy holds it too
                ::close(marker);
                ::unlink(held.c_str());
            }
            ::_exit(claims > 0 ? 0 : 4);
        }
        copies.push_back(pid);
    }
    for (pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_TRUE(fs::is_empty(locks));
}

TEST(SaveSafety, UnusableLockFolderIsUnavailable) {
    TempDir dir;
    WriteFile(dir.File("a-file"), "");
    fs::create_directory(dir.File("good"));
    fs::create_directory_symlink(dir.File("good"), dir.File("link"));
    fs::create_directory(dir.File("theirs"));
    // A folder owned by another user: given away where the tests can, else
    // the root folder.
    const std::string theirs = IsRoot() ? dir.File("theirs") : std::string("/");
    if (IsRoot()) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }

    FileClaim claim;
    ASSERT_EQ(claim.Claim(dir.File("a.tvkr"), dir.File("good")), FileClaim::Result::Claimed);
    for (const std::string& folder : {dir.File("a-file"), dir.File("a-file/sub"), dir.File("link"), theirs,
                                      std::string()}) {
        EXPECT_EQ(claim.Claim(dir.File("a.tvkr"), folder), FileClaim::Result::Unavailable) << folder;
        EXPECT_FALSE(claim.Holds()) << folder;  // the claim held before was let go
    }
    EXPECT_EQ(FileClaim().Claim(dir.File("a.tvkr"), dir.File("good")), FileClaim::Result::Claimed);
    // Missing folders are made, parents too.
    EXPECT_EQ(claim.Claim(dir.File("a.tvkr"), dir.File("new/locks")), FileClaim::Result::Claimed);
}

TEST(SaveSafety, DefaultLockFolderIsTheRuntimeFolderOrTheUsersOwn) {
    TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string restore = saved ? saved : "";
    const std::string fallback = (fs::temp_directory_path() / ("tvkr-" + std::to_string(::geteuid()))).string();
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {dir.Path().string(), dir.File("tvkr")},
        {dir.File("missing"), fallback},
        {std::string("relative"), fallback},
        {std::string(), fallback},
        {std::nullopt, fallback},
    };
    for (const auto& [runtime, expected] : cases) {
        if (runtime) ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(FileClaim::DefaultLockFolder(), expected) << runtime.value_or("(unset)");
    }
    if (saved) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
