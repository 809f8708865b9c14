// The backup store's names and rules, the same on every system; the system's
// calls are in BackupsPosix.cpp and BackupsWindows.cpp.
#include "Backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BackupsSystem.h"
#include "FileIo.h"
#include "FilePaths.h"

namespace fileio {
namespace {

using namespace backups;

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

size_t LastSeparator(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return std::string::npos;
}

std::string BaseName(const std::string& path) {
    const size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = LastSeparator(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) { return detail::JoinPath(folder, name); }

// One full path per file however it is reached (links, "..", a relative
// path), so that each file has one folder of copies. Where the file does not
// exist yet its folder is still resolved, so that the file keeps the same
// path once it is made.
std::string CanonicalPath(const std::string& path) {
    std::string real = RealPath(path);
    if (!real.empty()) return real;
    std::error_code ec;
    // UTF-8 both ways (on POSIX the bytes as they are).
    const std::filesystem::path given = std::filesystem::u8path(path);
    std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    if (ec) absolute = given;
    const std::string folder = RealPath(absolute.parent_path().u8string());
    if (!folder.empty() && absolute.has_filename()) return Join(folder, absolute.filename().u8string());
    return absolute.lexically_normal().u8string();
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
        if (IsSeparator(c) || IsReservedInName(c) || u < 0x20 || u == 0x7f) c = '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(canonical)));
    return name + "-" + hash;
}

// Local time to the millisecond, in a form that sorts as it runs.
std::string TimeStamp() {
    const LocalTime t = Now();
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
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
    std::vector<std::string> names = EntryNames(folder);
    names.erase(std::remove_if(names.begin(), names.end(), [&keep](const std::string& name) { return !keep(name); }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

// --------------------------------------------------------------- files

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
    return ReplaceFile(path, bytes) && MakePrivate(path);
}

// A new generation copy in `folder` under a name of its own, written by
// `fill`; a copy that fails goes. Its path; empty on failure.
template <typename Fill>
std::string NewCopy(const std::string& folder, const std::string& baseName, Fill fill) {
    if (!MakeFolders(folder)) return std::string();
    const std::string copy = ClaimCopyName(folder, TimeStamp(), Tail(baseName, kCopyNameBytes));
    if (copy.empty()) return std::string();
    if (!fill(copy)) {
        RemoveFile(copy);
        return std::string();
    }
    return copy;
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
        RemoveFile(link);  // still the live file: no copy of anything
        return;
    }
    // The old file had the roster's mode; the store's copies are private.
    // Where that fails the store's folder still is.
    MakePrivateNow(link);
    m_kept.insert(CanonicalPath(path));
    m_lastKept = link;
    Prune(ParentFolder(link), link);
}

std::string BackupStore::KeepFileGeneration(const std::string& folder, const std::string& baseName,
                                            const std::string& source) {
    if (m_folder.empty()) return std::string();
    const std::string copy =
        NewCopy(folder, baseName, [&source](const std::string& name) { return CopyToPrivateFile(source, name); });
    if (!copy.empty()) Prune(folder, copy);
    return copy;
}

std::string BackupStore::KeepGeneration(const std::string& folder, const std::string& baseName,
                                        const std::string& bytes) {
    if (m_folder.empty()) return std::string();
    const std::string copy = NewCopy(folder, baseName, [&bytes](const std::string& name) { return WriteCopy(name, bytes); });
    if (!copy.empty()) Prune(folder, copy);
    return copy;
}

// The copy just kept always stays, even where a clock set back (or the end
// of summer time) gives it a name older than the others.
void BackupStore::Prune(const std::string& folder, const std::string& justKept) const {
    std::vector<std::string> names = NamesIn(folder, IsGenerationName);
    names.erase(std::remove(names.begin(), names.end(), BaseName(justKept)), names.end());
    const size_t others = m_generations > 0 ? m_generations - 1 : 0;
    for (size_t i = 0; i + others < names.size(); ++i) RemoveFile(Join(folder, names[i]));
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
        int64_t ns = 0;
        if (!WholeFileTime(Join(folder, name), ns)) continue;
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

// DefaultFolder: in BackupsPosix.cpp and BackupsWindows.cpp.

}  // namespace fileio
