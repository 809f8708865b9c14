#pragma once
#include <string>

namespace fileio {

// The claim one copy of the program holds on the file it has open, so that a
// second copy opening the same file learns of the first. It is made of flock()
// locks on small files in a folder of the user's, held open for as long as the
// claim lives: the system drops them when the program ends in any way, so a
// killed program never leaves the file claimed. A claim holds two locks:
// - one named after the file's full path with its symbolic links resolved,
//   so that every spelling of the path, a link to the file, and the file
//   before and after it is created meet at the same lock;
// - while the file exists, one named after its device and inode, so that
//   every way to the file meets there too: another hard link, a bind mount,
//   a folder reached by another path.
// A claim is had when both are (16 hex digits of a digest + ".lock" each). A
// save by rename gives the file a new inode: Follow() after the write moves
// the claim to it. A lock file holds the process id and the key of its
// claimant, for people who look; it is removed when the claim is let go (one
// that a killed program left is taken over by the next claim of the same
// file).
//
// The locks belong to the open lock files, not to the process: a second
// FileClaim on the same file in the same process is HeldElsewhere as well.
class FileClaim {
public:
    enum class Result { Claimed, HeldElsewhere, Unavailable };

    FileClaim() = default;
    ~FileClaim() { Release(); }
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;

    // Claims `path`, with the lock files in `lockFolder` (created with its
    // missing parents, private to the user, where it is missing). Releases
    // whatever was held before. Unavailable when the lock folder cannot be
    // used (not a folder, a symbolic link, owned by another user, or the lock
    // cannot be taken there): nothing is known then.
    Result Claim(const std::string& path, const std::string& lockFolder);
    // To be called after every successful write of the claimed file to
    // `path`: a save by rename, or the first save of a new file, gave the file
    // `path` names a new inode. Takes the keys of that file and of `path`
    // while still holding the old ones, then lets the old ones go, so that no
    // other copy can claim the file in between. True when the claim holds the
    // file `path` names now; false when it held nothing, the file is missing,
    // or a key could not be taken (then it keeps what it held).
    bool Follow(const std::string& path);
    void Release();
    bool Holds() const { return m_name.fd >= 0; }

    // $XDG_RUNTIME_DIR/tvkr where that variable names an existing folder, else
    // tvkr-<effective user id> in the system's temporary folder.
    static std::string DefaultLockFolder();

private:
    struct Lock {
        int fd = -1;       // the open lock file, locked
        std::string path;  // its name, to remove it when let go
        std::string key;   // what it is named after
    };
    Result Take(int folderFd, const std::string& key, const std::string& note, Lock& lock) const;
    void Drop(Lock& lock) const;
    // Takes `key` into `held` before letting go of what `held` had.
    bool MoveTo(int folderFd, const std::string& key, const std::string& note, Lock& held);

    Lock m_name;               // keyed by the path
    Lock m_file;               // keyed by device and inode, while the file exists
    std::string m_lockFolder;  // for Follow()
    int m_pid = 0;             // the process that claimed
};

}  // namespace fileio
