#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <string>
#include <string_view>

namespace fileio {

// Reads the whole file into `out`. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Replaces the file at `path` with `bytes` without ever leaving a half-written
// file: the bytes go to a new file in the same folder, which is flushed
// (`sync`) and then renamed over the old one. The old file's permission bits
// are kept; a new file gets 0666 less the umask. On failure the old file is
// untouched, the temporary file is removed and false is returned.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync = true);

// Appends `text` as a readable text file wants it: every line break as CR LF.
// A CR LF already in the text stays one line break.
void AppendTextCrLf(std::string& out, std::string_view text);

}  // namespace fileio
