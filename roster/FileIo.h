#pragma once
// Whole-file reads and safe whole-file writes. The claim on an open roster
// is in FileClaim.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fileio {

// One version of a file on disk. A file that another program (or another
// copy of this one) replaced or rewrote has another identity, size,
// modification time or change time. The change time is what shows a rewrite
// that kept the size and put the old modification time back: no program can
// set it.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;  // st_ctim

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `path` names, through symbolic links; `exists` is
// false when there is none.
FileStamp StampOf(const std::string& path);
// Both names lead to one existing file (the same name, or the same device and
// inode).
bool SameFile(const std::string& a, const std::string& b);

// Reads the whole file into `out`. Only a regular file is read: a folder, a
// device (/dev/zero), a FIFO or a socket is refused at once, without waiting
// for a writer. False when the file cannot be opened or read, or is not a
// regular file. `stamp`, when given, receives the stamp of what was read.
bool ReadWholeFile(const std::string& path, std::string& out, FileStamp* stamp = nullptr);
// The same into a new buffer, which the read alone fills; `size` receives
// the bytes read. False also when no memory is left for the file.
bool ReadWholeFile(const std::string& path, std::shared_ptr<char[]>& out, size_t& size, FileStamp* stamp = nullptr);

// A regular file read into a new buffer a piece at a time, as its reader
// asks: bytes are used while they are still in the processor's cache.
class PieceReader {
public:
    PieceReader() = default;
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;
    ~PieceReader();

    // Opens `path` and makes a buffer for it. False when it cannot be opened,
    // is not a regular file, or no memory is left for it.
    bool Open(const std::string& path);
    // The size and stamp the file had when it was opened; the buffer holds
    // Size() bytes and one more.
    size_t Size() const { return m_size; }
    const FileStamp& Stamp() const { return m_stamp; }
    const std::shared_ptr<char[]>& Buffer() const { return m_buffer; }

    // Reads on until the first `want` bytes (at most Size()) are in or the
    // file has ended; returns how many are in, and sets `all` once no more
    // will come.
    size_t ReadTo(size_t want, bool& all);
    // Once `all`: the file was read whole, and it was still the size it had
    // when it was opened.
    bool ReadWhole() const { return m_ended && !m_failed && m_read == m_size; }

private:
    int m_fd = -1;
    size_t m_size = 0;
    FileStamp m_stamp;
    std::shared_ptr<char[]> m_buffer;
    size_t m_read = 0;
    bool m_ended = false;
    bool m_failed = false;  // a read failed, or the file has grown
};

// How a ReplacementFile puts the new contents in place.
enum class ReplaceMethod {
    // A new file beside the old one, synced and renamed over it (the folder is
    // synced too). Used for a new file, and for an old one only where the new
    // file can be made exactly what the old one was: a regular file with one
    // link that the user owns (or may give to its owner, as root), in a folder
    // the user can write, whose group, mode and extended attributes (POSIX
    // ACLs among them) are carried over. The new file keeps the old one's ACL,
    // or none where it had none, whatever default ACL its folder gives.
    Rename,
    // The old file is kept (see KeepCopyFn), then overwritten where it is and
    // cut to the new size; the inode stays, and with it owner, group, mode,
    // links and extended attributes. Used for every other file the user may
    // write: a file owned by another user, a file with several hard links, a
    // folder the user cannot write, attributes that cannot be carried over.
    // Not safe against a crash in the middle: the kept copy is the fallback.
    InPlace,
};

// Keeps a copy of the file `target` before it is overwritten in place; false
// when no copy could be kept, which refuses the write.
using KeepCopyFn = std::function<bool(const std::string& target)>;

// The new contents of the file at `path`, which take the old contents' place
// only on Commit(). The constructor decides the method (see ReplaceMethod).
// Writing to `path` through a symbolic link writes the file it names (also
// one that does not exist yet); the link stays. A file the user may not write,
// or one that is not a regular file, is refused, as writing it in place would
// be, even where the folder would allow a rename. So is a file with no write
// bit for anyone (0444), for root as well.
//
// Any failure, or dropping the object without Commit(), leaves the old file
// as it was and removes every temporary file. The temporary files of a save
// are named after the file: "." + name + ".tvkr-save-" + six characters, in
// its folder ("." + a 16-hex-digit digest of the name + ".tvkr-save-" + six
// characters where the name is too long for that). A writer holds its
// temporary file under an flock() lock, so a later save of the same file
// removes those that a killed program left behind and only those.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path, KeepCopyFn keepCopy = {});
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False when the file cannot be written (then Write and Commit fail and
    // nothing is touched), or after a failure or a Commit().
    bool Ok() const;
    // Rename: written to the temporary file. InPlace: kept in memory, the file
    // is not touched before Commit().
    bool Write(std::string_view bytes);
    // Puts the written contents in place. With `sync` the data (and for Rename
    // the folder entry) is on the disk when it returns true. False leaves the
    // old file as it was, but for one case: a failing disk that could not
    // sync the folder after the rename; Written() then tells the new file.
    // `beforeRename` runs (Rename only) once the new contents are on disk,
    // right before they take the old file's name: the last moment the old
    // file is still there under it.
    bool Commit(bool sync = true, const std::function<void()>& beforeRename = {});

    // How the contents are (or were) put in place; meaningless where the
    // constructor refused the file.
    ReplaceMethod Method() const { return m_method; }
    // After a successful Commit(): the stamp of the file as written, taken
    // after the last change this object made to it (the same as StampOf()
    // gives until something else changes the file).
    const FileStamp& Written() const { return m_written; }

private:
    void StartInPlace();
    bool CommitRename(bool sync, const std::function<void()>& beforeRename);
    bool CommitInPlace(bool sync);
    // Drops what is left: closes the temporary file and removes it, frees the
    // pending bytes. Ok() is false afterwards.
    void Discard();

    std::string m_target;  // the file written: `path` with its symbolic links followed
    std::string m_folder;  // m_target's folder with its '/', empty for a bare name
    std::string m_temp;    // the temporary file, for Rename
    int m_fd = -1;         // the temporary file, opened for writing
    int m_lockFd = -1;     // the temporary file again, holding the flock() lock
    unsigned m_mode = 0;   // the mode (07777) the temporary file gets
    bool m_ok = false;
    ReplaceMethod m_method = ReplaceMethod::Rename;
    KeepCopyFn m_keepCopy;
    std::string m_pending;  // the new contents, for InPlace
    FileStamp m_written;
};

// Replaces the file at `path` with `bytes` through a ReplacementFile.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync = true);

// Renames `from` to `to` only where `to` does not exist; errno is EEXIST
// where it does (EXDEV across file systems). File systems without the
// no-replace rename get a hard link and an unlink, which never replace
// either.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Gives the file at `from` a second name `to` (which must not exist); both
// names then lead to one file.
bool LinkFile(const std::string& from, const std::string& to);

// Copies the contents of the file at `from` to a new file `to`, readable by
// the user alone, without taking them into the program where the system can:
// a clone of the file's blocks, else a copy inside the system, else pieces
// through a small buffer. `to` (which may exist, then it is replaced) shows
// only the whole copy, never part of one. False when it could not be made.
bool CopyToPrivateFile(const std::string& from, const std::string& to);

// Makes the file at `path` readable by the user alone and stamps it with the
// current time, as a copy kept now.
bool MakePrivateNow(const std::string& path);

// Appends `text` as a readable text file wants it: every line break as CR LF.
// A CR LF already in the text stays one line break.
void AppendTextCrLf(std::string& out, std::string_view text);

}  // namespace fileio
