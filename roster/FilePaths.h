#pragma once
// Small file-system helpers shared by the file writer and the file claim.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace fileio::detail {

// write() and pwrite() until everything is written; false on an error.
bool WriteAll(int fd, const char* p, size_t n);
bool PWriteAll(int fd, std::string_view bytes, off_t offset);
// flock() that waits through signals.
int Flock(int fd, int operation);
// FNV-1a, 64 bits, as 16 hex digits: short fixed-length names for the lock
// files and for temporary names that the file's own name would make too long.
std::string DigestHex(std::string_view text);
bool SameFile(const struct stat& a, const struct stat& b);

// Splits `path` into its folder (with the trailing '/', empty for a bare
// name) and its last component.
void SplitPath(const std::string& path, std::string& folder, std::string& base);
// A name that can be a file in a folder (not "", "." or "..").
bool IsFileName(const std::string& base);
std::string FolderOrDot(const std::string& folder);
std::string WithoutTrailingSlashes(std::string path);
std::string JoinPath(const std::string& folder, const std::string& name);

// The user's home folder: $HOME, else the user database's (on Windows
// %USERPROFILE%); empty when neither says.
std::string HomeFolder();

// The file `path` names through symbolic links in its last component, one
// link at a time (also a link to a file that does not exist yet); empty when
// the links loop or nest too deep.
std::string ResolveLinks(const std::string& path);

}  // namespace fileio::detail
