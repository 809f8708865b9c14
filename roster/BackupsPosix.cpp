// The backup store's system calls on POSIX systems; the copies go to
// $XDG_DATA_HOME/tvkr/backups or ~/.local/share/tvkr/backups.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "Backups.h"
#include "BackupsSystem.h"
#include "FilePaths.h"

namespace fileio {
namespace backups {

bool IsSeparator(char c) { return c == '/'; }

bool IsReservedInName(char) { return false; }

// Resolves links and relative parts. Given no buffer, realpath allocates the result, so it is
// freed here. The result is empty when the path does not exist or cannot be resolved.
std::string RealPath(const std::string& path) {
    std::string out;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        out = real;
        std::free(real);
    }
    return out;
}

// Local wall-clock time, with milliseconds cut from the nanoseconds: 123456789 ns gives 123.
LocalTime Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

// The list is empty when the folder cannot be opened, and readdir also returns "." and "..".
std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

FileKind KindOf(const std::string& path) {
    struct stat st {};
    // stat follows links. A missing file, or a missing folder on the way, is Missing. Any other
    // error, such as no permission, is Failed.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Failed;
    // Checked before the store's folders are made for it.
    if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) return FileKind::Failed;
    return st.st_size == 0 ? FileKind::Empty : FileKind::Whole;
}

bool MakeFolders(const std::string& folder) {
    // The search starts at index 1 so that an absolute path's leading slash makes no empty name.
    // For example, "/a/b/c" makes "/a" and then "/a/b", and the call below makes "/a/b/c". Mode
    // 0700 applies only to folders that are new.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);  // one that exists is fine; the check below decides
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePrivateFile(const std::string& path, bool exclusive) {
    // O_NOFOLLOW refuses a link in the last name. O_EXCL with O_CREAT makes open fail with EEXIST
    // on a name that already exists.
    const int flags = O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;  // the umask may have taken the write bit
    ::close(fd);
    // Only a file that this call created is removed; without exclusive, the file may have been
    // there before.
    if (!ok && exclusive) ::unlink(path.c_str());
    return ok;
}

bool MakePrivate(const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool WholeFileTime(const std::string& path, int64_t& ns) {
    struct stat st {};
    // lstat does not follow a link, so a link is refused just as an empty file is.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace backups

std::string BackupStore::DefaultFolder() {
    // The variable counts only when it holds an absolute path; when it is unset or relative, the
    // home folder is used instead.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        return detail::JoinPath(data, "tvkr/backups");
    }
    const std::string home = detail::HomeFolder();
    return home.empty() ? home : detail::JoinPath(home, ".local/share/tvkr/backups");
}

}  // namespace fileio
