/*
 * Backs the settings-file calls with POSIX. Read opens the file once, then takes the type and size
 * from the open descriptor and records its device and inode. StillNames later uses lstat to
 * compare the name itself against those numbers, so a name that now leads to another file is
 * noticed.
 */
#include "SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace settingsfile {

ReadResult Read(const std::string& path, size_t cap, std::string& bytes, Identity& opened) {
    bytes.clear();
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, and O_NOCTTY stops a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadResult::Unusable;
    ReadResult result = ReadResult::Ok;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = ReadResult::Unusable;
    } else if (static_cast<uint64_t>(st.st_size) > cap) {
        result = ReadResult::TooLarge;
    } else {
        // One byte past the cap tells a file that has grown past it.
        bytes.resize(cap + 1);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) result = ReadResult::Unusable;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        if (result == ReadResult::Ok && done > cap) result = ReadResult::TooLarge;
    }
    // The identity is set on every path once open succeeds, including TooLarge, which SetAside
    // needs. If fstat failed, st stays all zeros.
    opened = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    ::close(fd);
    if (result != ReadResult::Ok) bytes.clear();
    return result;
}

bool StillNames(const std::string& path, const Identity& opened) {
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && static_cast<uint64_t>(now.st_dev) == opened.device &&
           static_cast<uint64_t>(now.st_ino) == opened.file;
}

Presence Lookup(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling link still counts as Present.
    if (::lstat(path.c_str(), &st) == 0) return Presence::Present;
    return errno == ENOENT ? Presence::Missing : Presence::Unknown;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace settingsfile
