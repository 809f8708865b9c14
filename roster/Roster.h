#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "AuthorIdentity.h"
#include "CharacterRecord.h"
#include "DisplayList.h"
#include "FileIo.h"
#include "NameIndex.h"
#include "RecordStore.h"
#include "RosterFile.h"

namespace fileio {
class BackupStore;
}

// The "Search By" choice; also the roster's display mode.
enum SearchMode : int32_t {
    kSearchFirstName = 0,
    kSearchLastName = 1,
    kSearchNickName = 2,
    kSearchStory = 3,
    // Text anywhere in any field; the list keeps the name form it had.
    kSearchAnyField = 4,
};

inline constexpr char kResetAccessCode[] = "KM5180274936";

// Outcome of writing the roster file. On any failure the old file is left
// untouched on disk and the roster in memory is unchanged.
enum class SaveResult {
    Ok,
    Failed,
    // Something else changed the file since this roster last read or wrote
    // it; nothing was written.
    ChangedOnDisk,
};
// Outcome of reading the roster file.
enum class LoadResult {
    Ok,
    // Missing, unreadable, or not a regular file.
    CannotOpen,
    // The file does not start with a count of characters: a text file, a
    // picture, anything but a roster. An empty file is an empty roster.
    NotARoster,
};

// How much of its file the last Load took in.
struct LoadReport {
    size_t read = 0;       // characters read
    size_t announced = 0;  // characters the file's count announces
    bool leftOver = false; // the file holds data after what was read (see rosterfile::LockState)
    // Everything the file holds was read: writing the roster back loses nothing.
    bool Whole() const { return read >= announced && !leftOver; }
};

// One write of a roster's file, with everything it needs but the records, so
// that it can run on another thread over a copy of them (RecordStore copies
// share their text) while the roster goes on changing.
struct SaveJob {
    std::string path;
    bool master = false;
    bool locked = false;
    std::string password;
    fileio::FileStamp stamp;  // the file as the roster last read or wrote it
    fileio::BackupStore* backups = nullptr;
    // After Run: the file as written, where one took the path's place.
    fileio::FileStamp written;

    // Roster::Save for these records (see there).
    SaveResult Run(const RecordStore& records);
};

// The characters of one roster file, its display list and its file state.
class Roster {
public:
    Roster() = default;
    virtual ~Roster() = default;
    Roster(const Roster&) = default;
    Roster& operator=(const Roster&) = default;
    // Declared, as the destructor would make a move a copy.
    Roster(Roster&&) = default;
    Roster& operator=(Roster&&) = default;

    // Record collection
    size_t RecordCount() const { return m_records.size(); }
    CharacterRecord GetRecord(size_t index) const { return m_records.Get(index); }
    // Read-only access without a copy, for code that walks every record
    // (export, dump, the story chooser).
    RecordList Records() const { return RecordList(m_records); }
    // A copy of the records that shares their text and index (it costs next
    // to nothing), for a search on another thread; with ContentVersion(),
    // which changes with every change of any field, it tells whether what it
    // found still holds.
    RecordStore CopyRecords() const { return m_records; }
    uint64_t ContentVersion() const { return m_contentVersion; }
    void AppendRecord(const CharacterRecord& record);
    void ReplaceRecord(const CharacterRecord& record, size_t index);
    // Removes, renumbers, writes the file and rebuilds the display list by
    // m_displayMode. The result is that of the write.
    SaveResult RemoveRecord(size_t index);
    // The same without the write.
    void DropRecord(size_t index);
    void ClearRecords();
    // Drops the records from position `count` on, without writing: undoes
    // appends whose write failed.
    void TruncateRecords(size_t count);
    // Points the roster at `path`, which it has not read or written yet.
    void SetFilePath(const std::string& path);
    // Points the roster back at a path it knew, with the stamp it had there
    // (after a write elsewhere failed).
    void SetFilePath(const std::string& path, const fileio::FileStamp& stamp);
    const std::string& GetFilePath() const { return m_path; }

    // Display list
    void BuildFirstLast();
    void BuildLastFirst();
    void BuildNickLast();
    // Characters whose first+last, last+first, nick+last or last+nick name
    // starts with `text` (spaces and commas left out, case ignored), in the
    // form of m_displayMode; every character, last name first, when none does.
    void SearchByName(const std::string& text);
    // Characters whose story equals `text` (case ignored), last name first;
    // with `several`, `text` is a list of stories each closed by a comma.
    void FilterByStory(const std::string& text, bool several);
    // Lists records `records` (ascending) in the form of m_displayMode; the
    // first `kept` of them are those the list already shows, as a search that
    // lists what it finds as it goes calls it again.
    void ListRecords(const std::vector<uint32_t>& records, size_t kept);
    // The same for the `count` records marked in `marked` (bit i of word
    // i / 64 for record i), their entries made only when asked for, as a name
    // search's are: a view lists them from FoundRecords without a copy.
    void ListMarked(const std::vector<uint64_t>& marked, size_t count);
    // Index of the first entry whose text equals `text`, or the entry count.
    size_t FindDisplayEntry(const std::string& text) const;
    // Ascending by text lower-cased with apostrophes left out. Entries with
    // equal keys end where the list's classic exchange sort leaves them.
    void SortDisplayList();
    const ::DisplayList& DisplayList() const {
        if (m_foundPending) SettleFound();
        if (m_shown == kShownBuilt) return m_displayList;
        m_everyone[m_shown].m_records = &m_records;
        return m_everyone[m_shown];
    }
    // A name search makes its entries only when DisplayList() is asked for:
    // a view that keeps its own sorted list of everyone lists the records
    // found from this instead. `bits` (bit i of word i / 64 for record i) is
    // null when the list is not such a search.
    struct Found {
        const std::vector<uint64_t>* bits = nullptr;
        int32_t form = kSearchLastName;  // the name form (see DisplayList::Form)
        uint64_t version = 0;            // see DisplayList::Version
    };
    Found FoundRecords() const;
    // Builds the index SearchByName looks in, unless it is built. (A roster
    // read ahead gets one made from CopyRecords() on another thread: see
    // AdoptNameIndex.)
    void IndexNames();
    bool NamesIndexed() const { return m_names.Covers(m_records.size()); }
    // Changes with every change of the names and numbers the list shows
    // (each roster has versions of its own).
    uint64_t ListedVersion() const { return m_version; }
    // Takes an index of the names built elsewhere (NameIndex::Rebuild of
    // CopyRecords()) while the roster was at ListedVersion() `version`; a
    // roster whose names have changed since keeps its own.
    void AdoptNameIndex(NameIndex&& names, uint64_t version);
    // BuildLastFirst without IndexNames, which every build of a list of
    // everyone does after a Load or a Delete.
    void BuildLastFirstLeavingNames() { BuildAll(kSearchLastName, false); }
    // The number of entries of DisplayList(), without making them.
    size_t ListedCount() const { return m_foundPending ? m_foundCount : DisplayList().size(); }
    // Original stories, skipping "n/a" in any case, first spelling kept.
    std::vector<std::string> CollectStories() const;

    // Files
    // Resets the identity, then appends the file's characters, numbered by
    // their place in the roster, and takes the file's lock state. When the
    // file cannot be read, or is not a roster, records and lock state stay as
    // they were.
    LoadResult Load();
    // What the last Load that returned Ok found: a roster that is not whole
    // must not be written over its file.
    const LoadReport& LastLoad() const { return m_lastLoad; }
    // Becomes `loaded`, a new roster that SetFilePath() and Load() have just
    // filled: what this roster would be after SetFilePath(), ClearRecords()
    // and Load() of that file. Its display mode, save password and backup
    // store stay this roster's.
    void AdoptLoaded(Roster&& loaded);
    // Replaces the file at the path as a whole (see fileio::ReplacementFile);
    // on failure the old file is untouched. Fails, writing nothing, when a
    // field holds a byte the file cannot give back (0x08 in a one-line field
    // or the password, 0x00 in the notes, 0x18 anywhere): such a file would
    // lose every character after it when read. Writes nothing either when the
    // file on disk is no longer the one this roster last read or wrote
    // (ChangedOnDisk). With a backup store, the file as it was is kept there
    // before the first write of the run.
    SaveResult Save();
    // Save in two steps: the write as the roster is now, to Run anywhere
    // (with a copy of Store() where the roster changes meanwhile), then what
    // it wrote taken back here.
    SaveJob PrepareSave() const;
    void SaveFinished(const SaveJob& job);
    const RecordStore& Store() const { return m_records; }
    // The file on disk is no longer the one this roster last read or wrote:
    // a Save would write nothing (ChangedOnDisk).
    bool ChangedOnDisk() const;
    // After a Save that returned Ok: makes the roster what reading the file
    // it has just written would make it (Load after ClearRecords), without
    // reading it. The records are numbered by their place, lose their IDs
    // unless the file is a master file, and their display names; the
    // identity is reset and the lock is the one written (a master file
    // always reads as locked).
    void AdoptWrittenFile();
    // The file as this roster last read or wrote it; `exists` is false when
    // the roster has not read or written its path yet (then Save asks
    // nothing of the file on disk).
    const fileio::FileStamp& DiskStamp() const { return m_diskStamp; }
    // Keeps the roster as it is in memory among the backup copies of its file
    // (see fileio::BackupStore::KeepCopy). False without a backup store, or
    // when the copy could not be kept.
    bool KeepInBackups() const;
    // Writes the plain (unscrambled) dump of every field.
    SaveResult WriteTextDump(const std::string& path) const;
    void ResetIdentity();

    // True when the path's last four bytes are exactly "qmnp".
    static bool IsMasterPath(const std::string& path);

    // Callers set these directly.
    AuthorIdentity m_identity;
    std::string m_accessCode = kResetAccessCode;
    int32_t m_displayMode = kSearchLastName;
    bool m_locked = false;
    std::string m_loadedPassword;
    std::string m_savePassword;
    // Where Save keeps copies of the file before overwriting it; none when
    // null. Not owned.
    fileio::BackupStore* m_backups = nullptr;

private:
    static constexpr int kShownBuilt = 3;

    // Load of a file that changed while it was read: read whole again.
    LoadResult ReadAgain();
    // What every Load ends with: the file's stamp and lock state taken.
    void Loaded(const fileio::FileStamp& stamp, rosterfile::LockState lock, size_t before);

    // The lists of every character, one per name form, are kept from build to
    // build and brought up to date with the records that changed since: a
    // list of everyone is rebuilt only after a Delete or a Load. Searches and
    // filters write m_displayList, reusing its strings.
    void BuildAll(int32_t form, bool indexNames = true);
    // Entry `used` of m_displayList for record `index`, whose display name it
    // becomes; counts it. EndList drops the entries beyond `used`.
    void AddEntry(size_t& used, size_t index, int32_t form);
    void EndList(size_t used, int32_t form);
    void SetEntry(DisplayEntry& entry, size_t index, int32_t form) const;

    // Every change of a record's names or position number gets a new version;
    // changes of single records are logged (one past m_changesBase), so that
    // the lists of everyone can follow them.
    void RecordChanged(size_t index);
    void AllChanged();

    // Lists the m_foundCount records marked in m_foundBits in name form
    // `form`, their entries made only when asked for (see FoundRecords).
    void ListFound(int32_t form);
    // Makes the entries of a name search (see FoundRecords); called before
    // anything changes the records they are made from.
    void SettleFound() const;
    mutable ::DisplayList m_displayList;
    ::DisplayList m_everyone[3];  // by form; valid when its version is known
    int m_shown = kShownBuilt;    // a form, or kShownBuilt for m_displayList
    RecordStore m_records;
    NameIndex m_names;  // for SearchByName; rebuilt when it no longer covers the records
    std::vector<uint64_t> m_foundBits;  // a name search's records, one bit each
    size_t m_foundCount = 0;
    int32_t m_foundForm = kSearchLastName;
    mutable bool m_foundPending = false;  // its entries are not made yet
    std::string m_path;
    fileio::FileStamp m_diskStamp;
    LoadReport m_lastLoad;
    uint64_t m_version = 0;
    uint64_t m_contentVersion = 0;
    struct Change {
        uint64_t version;
        uint32_t record;
    };
    uint64_t m_changesBase = 0;
    std::vector<Change> m_changes;
};
