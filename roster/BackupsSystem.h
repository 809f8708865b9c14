#pragma once
// The system's calls behind the backup store (Backups.cpp holds its names and
// rules): BackupsPosix.cpp and BackupsWindows.cpp each define these.
#include <cstdint>
#include <string>
#include <vector>

namespace fileio::backups {

enum class FileKind { Missing, Empty, Whole, Failed };

// A separator between folders in a path.
bool IsSeparator(char c);
// A character the system refuses in a file name (besides control characters).
bool IsReservedInName(char c);

// The full path of an existing file or folder, links resolved, as the
// system compares names; empty where there is none.
std::string RealPath(const std::string& path);

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime Now();

// The names of the entries in `folder`, in no order.
std::vector<std::string> EntryNames(const std::string& folder);

// Only a readable regular file is kept: a FIFO or a device would block or
// never end.
FileKind KindOf(const std::string& path);

// Makes `folder` and its parents, private to the user where they are new.
bool MakeFolders(const std::string& folder);

// Makes `path` exist as a file only the user may read, before the copy goes
// into it, so the roster's contents are never open to others, not even for a
// moment. With `exclusive`, a name that exists already is refused and errno
// is EEXIST.
bool MakePrivateFile(const std::string& path, bool exclusive);

// Makes the file at `path` readable by the user alone.
bool MakePrivate(const std::string& path);

void RemoveFile(const std::string& path);

// The modification time of the file at `path` in nanoseconds, where it is a
// regular file (not a link) that is not empty.
bool WholeFileTime(const std::string& path, int64_t& ns);

}  // namespace fileio::backups
