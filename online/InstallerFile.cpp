#include "InstallerFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "FileIo.h"

namespace {

// Far more copies of one installer than anyone keeps.
constexpr unsigned kMaxNumber = 999;

enum class Put { Done, Taken, Failed };

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What the mark says: the file as it was saved. A file changed since (a
// roster written into it, say) no longer matches, and is kept.
std::string MarkOf(const struct stat& st) {
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsEarlierDownload(const std::string& path, struct stat& checked) {
    // Looked at without opening first: opening a device or a pipe may do
    // something.
    if (::lstat(path.c_str(), &checked) != 0 || !S_ISREG(checked.st_mode) || checked.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    char value[64];
    bool earlier = ::fstat(fd, &opened) == 0 && SameFile(opened, checked) && S_ISREG(opened.st_mode) &&
                   opened.st_uid == ::geteuid();
    const ssize_t length = earlier ? ::fgetxattr(fd, kDownloadAttribute, value, sizeof value) : -1;
    earlier = earlier && length > 0 && std::string(value, static_cast<size_t>(length)) == MarkOf(opened);
    ::close(fd);
    checked = opened;
    return earlier;
}

bool CopyBytes(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            written += w;
        }
    }
}

// For a target on another device: a new file, created only where nothing is.
Put CopyWithoutReplacing(const std::string& temp, const std::string& target) {
    const int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Put::Failed;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error == EEXIST ? Put::Taken : Put::Failed;
    }
    bool copied = CopyBytes(in, out);
    if (copied) MarkAsDownload(out);
    copied = ::close(out) == 0 && copied;
    ::close(in);
    if (!copied) {
        ::unlink(target.c_str());  // made by O_EXCL just now: ours
        return Put::Failed;
    }
    ::unlink(temp.c_str());
    return Put::Done;
}

// Both ways fail on an existing name instead of replacing it.
Put PutWithoutReplacing(const std::string& temp, const std::string& target) {
    if (fileio::RenameNoReplace(temp, target)) return Put::Done;
    if (errno == EEXIST) return Put::Taken;
    // Another file system, or one without hard links.
    if (errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
        return CopyWithoutReplacing(temp, target);  // one without hard links
    }
    return Put::Failed;
}

// Swaps the download in for the earlier one in one step, then makes sure what
// came out is the file that was checked; anything else goes straight back.
// Where the swap is not possible the name counts as taken.
Put ReplaceEarlierDownload(const std::string& temp, const std::string& target) {
    struct stat checked;
    if (!IsEarlierDownload(target, checked)) return Put::Taken;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return Put::Taken;
    struct stat out;
    if (::lstat(temp.c_str(), &out) == 0 && SameFile(out, checked)) {
        ::unlink(temp.c_str());
        return Put::Done;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return Put::Taken;
    // The download is in place, and the other file is kept under the
    // temporary name, which is then left alone.
    return Put::Done;
}

}  // namespace

int CreateDownloadFile(const std::string& folder, std::string& path) {
    std::string pattern = PathIn(folder, "TVKXXXXXX.tmp");
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) return -1;
    path = pattern;
    return fd;
}

void MarkAsDownload(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    const std::string mark = MarkOf(st);
    ::fsetxattr(fd, kDownloadAttribute, mark.data(), mark.size(), 0);
}

bool IsEarlierDownload(const std::string& path) {
    struct stat checked;
    return IsEarlierDownload(path, checked);
}

bool ChooseInstallerName(const std::string& folder, const std::string& offered, InstallerName& out) {
    for (unsigned i = 0; i <= kMaxNumber; ++i) {
        const std::string name = NumberedName(offered, i);
        const std::string path = PathIn(folder, name);
        struct stat st;
        const bool free = ::lstat(path.c_str(), &st) != 0;
        if (free && errno != ENOENT) return false;  // a name too long, a folder that cannot be read
        if (free || IsEarlierDownload(path)) {
            out = {name, i};
            return true;
        }
    }
    return false;
}

bool PlaceInstaller(const std::string& temp, const std::string& folder, const std::string& offered,
                    const InstallerName& chosen, std::string& placed) {
    for (unsigned i = chosen.index; i <= kMaxNumber; ++i) {
        const std::string name = NumberedName(offered, i);
        const std::string target = PathIn(folder, name);
        Put put = PutWithoutReplacing(temp, target);
        if (put == Put::Taken) put = ReplaceEarlierDownload(temp, target);
        if (put == Put::Failed) return false;
        if (put == Put::Done) {
            placed = name;
            return true;
        }
    }
    return false;
}
