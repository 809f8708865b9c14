#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What the update server's version file offers.
struct VersionFile {
    std::string version;    // the offered version
    std::string installer;  // the installer's file name
};

// Values longer than this are cut to it.
inline constexpr size_t kVersionValueMax = 259;

// Reads the value of "Version:" and of "Filename:" from the file's text: for
// each key, its first occurrence anywhere in the text, then the text between
// the next two double quotes. Nothing else in the file matters. False when a
// key or one of its quotes is missing (an error page, typically); `out` is
// then left as it was.
bool ReadVersionText(std::string_view text, VersionFile& out);

// Whether `offered` is a newer version than `running`. Versions compare as
// text, not as numbers: byte by byte with ASCII letters folded to lower case,
// a string that ends first sorting first. So 2.1.1.10 is not newer than
// 2.1.1.9; servers rely on that order.
bool IsNewerVersion(std::string_view running, std::string_view offered);

// Whether the server's installer name may be used as a file in the current
// folder: a plain, visible file name (no folder separators, not "." or "..",
// not empty, not hidden, no control characters) that is not a character file.
bool IsPlainInstallerName(std::string_view name);
