#pragma once
// Whole-file reads, safe whole-file writes, and the claim one copy of the
// program holds on the roster it has open.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fileio {

// One version of a file on disk. A file that another program (or another
// copy of this one) replaced or rewrote has another identity, size or
// modification time.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `path` names, through symbolic links; `exists` is
// false when there is none.
FileStamp StampOf(const std::string& path);

// Reads the whole file into `out`. Only a regular file is read: a folder, a
// device (/dev/zero), a FIFO or a socket is refused at once, without waiting
// for a writer. False when the file cannot be opened or read, or is not a
// regular file. `stamp`, when given, receives the stamp of what was read.
bool ReadWholeFile(const std::string& path, std::string& out, FileStamp* stamp = nullptr);

// How a ReplacementFile puts the new contents in place.
enum class ReplaceMethod {
    // A new file beside the old one, synced and renamed over it (the folder is
    // synced too). Used only where the new file can be made exactly what the
    // old one was: a regular file with one link that the user owns (or may
    // give to its owner), in a folder the user can write, whose group, mode and
    // extended attributes are carried over.
    Rename,
    // The old file is kept (see KeepCopyFn), then overwritten where it is and
    // cut to the new size. Used for everything else: a file owned by another
    // user, a file with several hard links, a folder the user cannot write, a
    // name too long for a temporary name beside it.
    InPlace,
};

// Keeps a copy of the file `target` before it is overwritten in place; false
// when no copy could be kept, which refuses the write.
using KeepCopyFn = std::function<bool(const std::string& target)>;

// The new contents of the file at `path`, which take the old contents' place
// only on Commit(). Writing to `path` through a symbolic link writes the file
// it names (also one that does not exist yet); the link stays. A file the
// user may not write is refused, as writing it in place would be, even where
// the folder would allow a rename.
//
// Any failure, or dropping the object without Commit(), leaves the old file
// as it was and removes every temporary file. The temporary files of a save
// are named after the file (hidden, in its folder), so a later save of the
// same file removes those that a killed program left behind.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path, KeepCopyFn keepCopy = {});
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool Ok() const;
    bool Write(std::string_view bytes);
    bool Commit(bool sync = true);

    ReplaceMethod Method() const { return m_method; }
    // After a successful Commit(): the stamp of the file as written.
    const FileStamp& Written() const { return m_written; }

private:
    void Discard();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_ok = false;
    ReplaceMethod m_method = ReplaceMethod::Rename;
    KeepCopyFn m_keepCopy;
    std::string m_pending;  // the new contents, for InPlace
    FileStamp m_written;
};

// Replaces the file at `path` with `bytes` through a ReplacementFile.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync = true);

// Appends `text` as a readable text file wants it: every line break as CR LF.
// A CR LF already in the text stays one line break.
void AppendTextCrLf(std::string& out, std::string_view text);

// The claim one copy of the program holds on the file it has open, so that a
// second copy opening the same file learns of the first. It is a lock on a
// small file in a folder of the user's (keyed by the file's full path), held
// open for as long as the claim lives: the system drops it when the program
// ends in any way, so a killed program never leaves the file claimed.
class FileClaim {
public:
    enum class Result { Claimed, HeldElsewhere, Unavailable };

    FileClaim() = default;
    ~FileClaim() { Release(); }
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;

    // Claims `path`, with the lock files in `lockFolder` (created, private to
    // the user, where it is missing). Releases whatever was held before.
    // Unavailable when the lock folder cannot be used: nothing is known then.
    Result Claim(const std::string& path, const std::string& lockFolder);
    void Release();
    bool Holds() const { return m_fd >= 0; }

    // $XDG_RUNTIME_DIR/tvkr, or a folder of the user's own under the system's
    // temporary folder where there is no runtime folder.
    static std::string DefaultLockFolder();

private:
    int m_fd = -1;
};

}  // namespace fileio
