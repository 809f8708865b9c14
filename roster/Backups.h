#pragma once
// Copies of roster files as they were before this program wrote them, kept in
// a folder of the user's, so that a mistaken change can be undone by hand.
#include <cstddef>
#include <set>
#include <string>

namespace fileio {

// The copies of each roster file live in a folder of their own inside the
// store's folder, named after the file and its full path. Each copy's name
// starts with the time it was kept, so the names sort from old to new, and
// ends with the roster's own file name, so a copy of a master file is still
// read as one. Only the newest `generations` copies of a file are kept.
class BackupStore {
public:
    static constexpr size_t kGenerations = 10;

    explicit BackupStore(std::string folder, size_t generations = kGenerations);

    // Keeps the file at `path` as it is now, once per store for each path: a
    // later call for the same path does nothing. True when a copy was kept
    // (now or before) or there was nothing to keep (no file, or an empty one).
    // The copy is made by the system (see CopyToPrivateFile), not through
    // the program's memory.
    bool KeepOnce(const std::string& path);

    // For a save that is about to put a new file in the place of `path` by a
    // rename: the first save of the run keeps the old file itself, by a
    // second name in the store, so that nothing is copied. Call
    // LinkBeforeReplace right before the rename and AfterReplace once it is
    // done (or failed). Where no second name can be made (another file
    // system), the file is copied as KeepOnce copies it. The pending name,
    // empty when none was made.
    std::string LinkBeforeReplace(const std::string& path);
    // `replaced`: the rename put the new file in place, so the name made by
    // LinkBeforeReplace holds the old file alone: it becomes a private copy
    // among the generations. Else it still names the live file and goes.
    void AfterReplace(const std::string& path, const std::string& link, bool replaced);
    // The copy the last KeepOnce call kept; empty when that call kept none
    // (one was kept earlier in the run, there was nothing to keep, or it
    // failed).
    const std::string& LastKept() const { return m_lastKept; }

    // Keeps a copy of the file at `path` as the one to fall back on while it
    // is overwritten in place. It is one copy per file, replaced each time,
    // and does not count among the generations. False when no copy could be
    // made (the file exists but cannot be read, or the store cannot be
    // written).
    bool KeepBeforeOverwrite(const std::string& path);

    // Keeps `bytes` as a new copy of the file at `path`, such as a roster a
    // window holds that is about to be dropped for what the file holds now.
    // False when it could not be kept.
    bool KeepCopy(const std::string& path, const std::string& bytes);

    // The most recently kept copy of `path`, from any run; empty when none.
    // A copy that is not whole (empty: one whose writing never ended) is
    // passed over.
    std::string Newest(const std::string& path) const;

    // The folder that holds the copies of `path` (it may not exist yet).
    std::string FolderFor(const std::string& path) const;
    const std::string& Folder() const { return m_folder; }

    // $XDG_DATA_HOME/tvkr/backups, or ~/.local/share/tvkr/backups.
    static std::string DefaultFolder();

private:
    // Writes a new generation copy of `bytes` in `folder`, then drops the
    // oldest ones beyond m_generations. The copy's path; empty on failure.
    std::string KeepGeneration(const std::string& folder, const std::string& baseName, const std::string& bytes);
    // The same for the file at `source`, copied by the system.
    std::string KeepFileGeneration(const std::string& folder, const std::string& baseName, const std::string& source);
    // Whether `path` (canonical) is still to be kept this run, and how big it
    // is; false when there is nothing to keep or it was kept.
    bool NeedsKeeping(const std::string& path, const std::string& canonical, bool& failed);
    void Prune(const std::string& folder, const std::string& justKept) const;

    std::string m_folder;
    size_t m_generations;
    std::set<std::string> m_kept;  // full paths kept (or found empty) in this run
    std::string m_lastKept;
};

}  // namespace fileio
