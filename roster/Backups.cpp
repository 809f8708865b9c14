#include "Backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "FileIo.h"

namespace fileio {
namespace {

constexpr size_t kFolderNameBytes = 60;
constexpr size_t kCopyNameBytes = 150;
constexpr char kBeforeOverwrite[] = "before-overwrite-";
constexpr size_t kStampBytes = 19;  // YYYYMMDD-HHMMSS-mmm
constexpr int kMaxCounter = 999;

// --------------------------------------------------------------- names

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `limit` bytes of `s`. A UTF-8 character is not cut in two where
// that costs at most three bytes (names in other code pages are cut as bytes).
std::string Head(const std::string& s, size_t limit) {
    if (s.size() <= limit) return s;
    size_t end = limit;
    for (int i = 0; i < 3 && end > 0 && IsContinuationByte(s[end]); ++i) --end;
    return s.substr(0, end);
}

// The last `limit` bytes of `s`, likewise; the name still ends as `s` does.
std::string Tail(const std::string& s, size_t limit) {
    if (s.size() <= limit) return s;
    size_t begin = s.size() - limit;
    for (int i = 0; i < 3 && begin + 1 < s.size() && IsContinuationByte(s[begin]); ++i) ++begin;
    return s.substr(begin);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string RealPath(const std::string& path) {
    std::string out;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        out = real;
        std::free(real);
    }
    return out;
}

// One full path per file however it is reached (links, "..", a relative
// path), so that each file has one folder of copies. Where the file does not
// exist yet its folder is still resolved, so that the file keeps the same
// path once it is made.
std::string CanonicalPath(const std::string& path) {
    std::string real = RealPath(path);
    if (!real.empty()) return real;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    const std::string folder = RealPath(absolute.parent_path().string());
    if (!folder.empty() && absolute.has_filename()) return Join(folder, absolute.filename().string());
    return absolute.lexically_normal().string();
}

uint64_t Fnv1a64(const std::string& s) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : s) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Readable (the file's name) and unique (a hash of its full path), so two
// rosters of the same name in different folders keep their copies apart.
std::string FolderName(const std::string& canonical) {
    std::string name = Head(BaseName(canonical), kFolderNameBytes);
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7f) c = '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(canonical)));
    return name + "-" + hash;
}

// Local time to the millisecond, in a form that sorts as it runs.
std::string TimeStamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[64];
    const size_t used = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    std::snprintf(text + used, sizeof text - used, "-%03ld", static_cast<long>(now.tv_nsec / 1000000));
    return text;
}

// "YYYYMMDD-HHMMSS-mmm", then '-' (or '.' and a counter), then the name.
bool IsGenerationName(const std::string& name) {
    if (name.size() <= kStampBytes) return false;
    for (size_t i = 0; i < kStampBytes; ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    }
    return name[kStampBytes] == '-' || name[kStampBytes] == '.';
}

bool IsBeforeOverwriteName(const std::string& name) { return name.rfind(kBeforeOverwrite, 0) == 0; }

// The names of the entries in `folder` that `keep` accepts, sorted.
template <typename Pred>
std::vector<std::string> NamesIn(const std::string& folder, Pred keep) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (keep(name)) names.push_back(std::move(name));
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// --------------------------------------------------------------- files

enum class FileKind { Missing, Empty, Whole, Failed };

// Only a regular file is kept: a FIFO or a device would block or never end.
FileKind KindOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Failed;
    // Checked before the store's folders are made for it.
    if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) return FileKind::Failed;
    return st.st_size == 0 ? FileKind::Empty : FileKind::Whole;
}

// Makes `folder` and its parents, private to the user where they are new.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);  // one that exists is fine; the check below decides
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `path` exist as a file only the user may read, before the copy goes
// into it, so the roster's contents are never open to others, not even for a
// moment. With `exclusive`, a name that exists already is refused (EEXIST).
bool MakePrivateFile(const std::string& path, bool exclusive) {
    const int flags = O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;  // the umask may have taken the write bit
    ::close(fd);
    if (!ok && exclusive) ::unlink(path.c_str());
    return ok;
}

// Claims the name of a new copy by making it with `make`, which fails with
// EEXIST on a name that is taken. A second copy in the same millisecond gets
// a counter after a '.', which sorts after the '-' of the first name, so the
// names still sort from old to new.
template <typename Make>
std::string ClaimCopyName(const std::string& folder, const std::string& stamp, const std::string& baseName, Make make) {
    for (int n = 0; n <= kMaxCounter; ++n) {
        char counter[8] = "";
        if (n > 0) std::snprintf(counter, sizeof counter, ".%03d", n);
        const std::string path = Join(folder, stamp + counter + "-" + baseName);
        if (make(path)) return path;
        if (errno != EEXIST) break;
    }
    return std::string();
}

std::string ClaimCopyName(const std::string& folder, const std::string& stamp, const std::string& baseName) {
    return ClaimCopyName(folder, stamp, baseName, [](const std::string& path) { return MakePrivateFile(path, true); });
}

// Through a replacement, so that a copy is never left half written.
bool WriteCopy(const std::string& path, const std::string& bytes) {
    return ReplaceFile(path, bytes) && ::chmod(path.c_str(), 0600) == 0;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

}  // namespace

BackupStore::BackupStore(std::string folder, size_t generations)
    : m_folder(std::move(folder)), m_generations(generations) {}

bool BackupStore::NeedsKeeping(const std::string& path, const std::string& canonical, bool& failed) {
    failed = false;
    if (m_kept.count(canonical)) return false;
    switch (KindOf(path)) {
        case FileKind::Missing: return false;  // not marked: a file made later is kept before its first write
        case FileKind::Failed: failed = true; return false;
        case FileKind::Empty: m_kept.insert(canonical); return false;
        case FileKind::Whole: break;
    }
    return true;
}

bool BackupStore::KeepOnce(const std::string& path) {
    m_lastKept.clear();
    const std::string canonical = CanonicalPath(path);
    bool failed = false;
    if (!NeedsKeeping(path, canonical, failed)) return !failed;
    const std::string copy = KeepFileGeneration(Join(m_folder, FolderName(canonical)), BaseName(canonical), path);
    if (copy.empty()) return false;
    m_lastKept = copy;
    m_kept.insert(canonical);
    return true;
}

std::string BackupStore::LinkBeforeReplace(const std::string& path) {
    m_lastKept.clear();
    const std::string canonical = CanonicalPath(path);
    bool failed = false;
    if (!NeedsKeeping(path, canonical, failed)) return std::string();
    const std::string folder = Join(m_folder, FolderName(canonical));
    if (m_folder.empty() || !MakeFolders(folder)) return std::string();
    const std::string link = ClaimCopyName(folder, TimeStamp(), Tail(BaseName(canonical), kCopyNameBytes),
                                           [&path](const std::string& name) { return LinkFile(path, name); });
    // Another file system, or one without links: a copy, while the old file
    // is still there to copy.
    if (link.empty()) KeepOnce(path);
    return link;
}

void BackupStore::AfterReplace(const std::string& path, const std::string& link, bool replaced) {
    if (link.empty()) return;
    if (!replaced) {
        ::unlink(link.c_str());  // still the live file: no copy of anything
        return;
    }
    // The old file had the roster's mode; the store's copies are private.
    // Where that fails the store's folder still is.
    MakePrivateNow(link);
    m_kept.insert(CanonicalPath(path));
    m_lastKept = link;
    Prune(link.substr(0, link.rfind('/')), link);
}

std::string BackupStore::KeepFileGeneration(const std::string& folder, const std::string& baseName,
                                            const std::string& source) {
    if (m_folder.empty() || !MakeFolders(folder)) return std::string();
    const std::string copy = ClaimCopyName(folder, TimeStamp(), Tail(baseName, kCopyNameBytes));
    if (copy.empty()) return std::string();
    if (!CopyToPrivateFile(source, copy)) {
        ::unlink(copy.c_str());
        return std::string();
    }
    Prune(folder, copy);
    return copy;
}

std::string BackupStore::KeepGeneration(const std::string& folder, const std::string& baseName,
                                        const std::string& bytes) {
    if (m_folder.empty() || !MakeFolders(folder)) return std::string();
    const std::string copy = ClaimCopyName(folder, TimeStamp(), Tail(baseName, kCopyNameBytes));
    if (copy.empty()) return std::string();
    if (!WriteCopy(copy, bytes)) {
        ::unlink(copy.c_str());
        return std::string();
    }
    Prune(folder, copy);
    return copy;
}

// The copy just kept always stays, even where a clock set back (or the end
// of summer time) gives it a name older than the others.
void BackupStore::Prune(const std::string& folder, const std::string& justKept) const {
    std::vector<std::string> names = NamesIn(folder, IsGenerationName);
    names.erase(std::remove(names.begin(), names.end(), BaseName(justKept)), names.end());
    const size_t others = m_generations > 0 ? m_generations - 1 : 0;
    for (size_t i = 0; i + others < names.size(); ++i) ::unlink(Join(folder, names[i]).c_str());
}

bool BackupStore::KeepBeforeOverwrite(const std::string& path) {
    switch (KindOf(path)) {
        case FileKind::Missing: return true;
        case FileKind::Failed: return false;
        case FileKind::Empty: return true;  // nothing to lose; an earlier copy is worth more
        case FileKind::Whole: break;
    }
    if (m_folder.empty()) return false;
    const std::string canonical = CanonicalPath(path);
    const std::string folder = Join(m_folder, FolderName(canonical));
    const std::string copy = Join(folder, kBeforeOverwrite + Tail(BaseName(canonical), kCopyNameBytes));
    if (!MakeFolders(folder)) return false;
    // Takes the earlier copy's place only when whole: where it fails, the
    // earlier copy stays.
    return CopyToPrivateFile(path, copy);
}

bool BackupStore::KeepCopy(const std::string& path, const std::string& bytes) {
    const std::string canonical = CanonicalPath(path);
    return !KeepGeneration(Join(m_folder, FolderName(canonical)), BaseName(canonical), bytes).empty();
}

std::string BackupStore::Newest(const std::string& path) const {
    if (m_folder.empty()) return std::string();
    const std::string folder = FolderFor(path);
    const auto isCopy = [](const std::string& name) { return IsGenerationName(name) || IsBeforeOverwriteName(name); };
    std::string newest;
    int64_t newestNs = 0;
    // Sorted by name, so of two copies with the same time the later name wins.
    for (const std::string& name : NamesIn(folder, isCopy)) {
        struct stat st {};
        if (::lstat(Join(folder, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
        const int64_t ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (newest.empty() || ns >= newestNs) {
            newest = name;
            newestNs = ns;
        }
    }
    return newest.empty() ? newest : Join(folder, newest);
}

std::string BackupStore::FolderFor(const std::string& path) const {
    return Join(m_folder, FolderName(CanonicalPath(path)));
}

std::string BackupStore::DefaultFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return Join(data, "tvkr/backups");
    const std::string home = HomeFolder();
    return home.empty() ? home : Join(home, ".local/share/tvkr/backups");
}

}  // namespace fileio
