#pragma once
// The system calls the settings file needs, apart from the rules in
// Settings.cpp: SettingsFilePosix.cpp, or SettingsFileWindows.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

namespace settingsfile {

// Which file was opened, to tell later whether its name still leads to it.
struct Identity {
    uint64_t device = 0;
    uint64_t file = 0;
};

enum class ReadResult { Ok, TooLarge, Unusable };

// Reads the settings file at `path` into `bytes`, never more than `cap`
// bytes: the size is taken from the open file, and a file that grows while it
// is read counts as too large once it passes the cap. `opened` receives which
// file was opened. A folder, a FIFO or a file we may not read is Unusable:
// wxFileConfig would complain or wait on it, and a save would overwrite what
// we could not read.
ReadResult Read(const std::string& path, size_t cap, std::string& bytes, Identity& opened);

// Whether the name `path` itself (not a link's file) still leads to `opened`.
bool StillNames(const std::string& path, const Identity& opened);

enum class Presence { Present, Missing, Unknown };
// Whether anything has the name `path` (a link counts, whatever it names).
Presence Lookup(const std::string& path);

bool IsFolder(const std::string& path);

}  // namespace settingsfile
