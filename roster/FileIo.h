#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <string>
#include <string_view>

namespace fileio {

// Reads the whole file into `out`. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// A new file beside `path` that takes the old file's place only on Commit(),
// so a roster is never left half-written: the bytes go to a new file in the
// same folder, which is flushed (`sync`) and then renamed over the old one.
// The old file's permission bits are kept; a new file gets 0666 less the
// umask. Any failure, or dropping the object without Commit(), removes the
// new file and leaves the old one untouched.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool Ok() const { return m_fd >= 0; }
    bool Write(std::string_view bytes);
    bool Commit(bool sync = true);

private:
    void Discard();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};

// Replaces the file at `path` with `bytes` through a ReplacementFile.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync = true);

// Appends `text` as a readable text file wants it: every line break as CR LF.
// A CR LF already in the text stays one line break.
void AppendTextCrLf(std::string& out, std::string_view text);

}  // namespace fileio
