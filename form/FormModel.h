#pragma once
// The form's model: the roster a window shows, the state of its form and the
// rules of its commands, without the toolkit. The view turns clicks into the
// commands here and then sets every control from the state (see FormState);
// what the user must be asked goes through FormUi.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Backups.h"
#include "FileClaim.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterExport.h"
#include "form/BackgroundWrite.h"
#include "form/AnyFieldSearch.h"
#include "form/SortedLines.h"

#include "form/FormUi.h"

// What the form's controls show, as the model's state decides it.
struct FormState {
    bool entryButtonsShown;  // Edit, Add, Clear and Delete (hidden for a guest, a locked or read-only file)
    bool adding;             // Add reads "Save"
    bool editing;            // Edit reads "Save"
    bool editEnabled;
    bool addEnabled;
    bool clearEnabled;
    bool deleteEnabled;
    bool backShown;
    bool fieldsEditable;
    bool browsingEnabled;    // the list, the search box, "Search By" and Reset
    bool saveEnabled;        // Save and Save As
    bool lockEnabled;
    bool unlockEnabled;
};

class FormModel {
public:
    FormModel();
    virtual ~FormModel() = default;
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;

    FormState State() const;

    // ---- What the view reads of the state (and sets, where a control holds it).
    Roster& GetRoster() { return m_roster; }
    const Roster& GetRoster() const { return m_roster; }
    bool Editing() const { return m_editing; }
    bool EditAllowed() const { return m_editAllowed; }
    bool HasFile() const { return m_hasFile; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsMasterFile() const { return m_masterFile; }
    // The roster holds the community's marker character, which makes its
    // file the master file.
    static bool HoldsMarkerCharacter(const Roster& roster);
    // The same, looked up in `everyone`, the sorted order of the roster's
    // list of everyone, last name first.
    static bool HoldsMarkerCharacter(const Roster& roster, const SortedLines& everyone);
    bool SaveArmed() const { return m_saveArmed; }
    int32_t SelectedId() const { return m_selectedId; }
    void SelectId(int32_t id) { m_selectedId = id; }
    int32_t SearchMode() const { return m_searchMode; }
    bool SeveralStories() const { return m_severalStories; }
    void SetSeveralStories(bool several) { m_severalStories = several; }
    const std::string& FileNameBuffer() const { return m_fileNameBuffer; }
    void SetFileNameBuffer(const std::string& path) { m_fileNameBuffer = path; }
    ExportFlags& ExportFields() { return m_exportFields; }
    // The export writes only the characters the list shows (false: everyone).
    bool& ExportOnlyListed() { return m_exportOnlyListed; }
    const std::string& WorkDir() const { return m_workDir; }
    // True once, when a file opened by the program's start fills the form.
    bool TakeOpenedByFramework() { return std::exchange(m_openedByFramework, false); }

    // ---- The title: the document title, which the window's caption shows.
    // Text in the file system's spelling (UTF-8 on this platform).
    void SetTitle(const std::string& title);
    const std::string& Title() const { return m_title; }
    // The file label with " - File Locked" or " - File Unlocked".
    void ShowLockInTitle(bool locked);
    // Buttons and title from the file's state: read-only, locked or not.
    void ShowFileState();
    // Edit, Add, Clear and Delete are offered (false: a locked file). Offering
    // them clears the roster's lock.
    void AllowEditing(bool allowed);

    // ---- New
    // Points the roster at the default working file and resets the flags.
    bool OnNewDocument();
    // The form's first state, before anything was opened.
    void StartUntitled();
    // File > New, once a character being typed is settled.
    void NewRoster();
    // m_workDir + separator + "save.tvkr"
    std::string DefaultWorkFile() const;
    // Claims the untitled roster's working file and points the roster at it:
    // "save.tvkr", or where another window has that one, "save-2.tvkr",
    // "save-3.tvkr" and so on, so that two windows never share one.
    void ClaimWorkFile();

    // ---- Opening and reading
    enum class OpenOutcome {
        Opened,
        Declined,  // another window has it, and the user did not open it read-only
        Failed,    // told to the user; the form is as it was
    };
    // Opens the roster file at `path` (the file system's path). The window
    // claims the file it opens; a file another window has is offered
    // read-only. The open roster is kept until the new file has been read.
    OpenOutcome Open(const std::string& path, FormUi& ui);
    // Opens the newest copy the backup store kept of the current roster,
    // read-only, and lets go of the current file's claim.
    OpenOutcome OpenLatestBackup(FormUi& ui);
    // After an open that the view has shown: a file of which only part could
    // be read is told about.
    void TellIfDamaged(FormUi& ui) const;
    // The order of the list of everyone that a read at start-up made, for the
    // character list to take; empty when none.
    std::unique_ptr<SortedLines> TakePreloadedOrder() { return std::move(m_preloadedOrder); }

    // ---- Writing
    enum class WriteOutcome {
        Written,
        Failed,          // told to the user; memory keeps the change
        Reloaded,        // the file had changed and was read again
        SavedElsewhere,  // the file had changed; the roster went to a new file
        Started,         // under way in the background; FinishWrites tells how it ended
    };
    // Writes the roster to its file. A failed write is told to the user and
    // nothing in memory changes; the next Save retries it, and Exit asks.
    WriteOutcome Write(FormUi& ui);
    // What a write that returned `result` means for the form.
    WriteOutcome ReportSave(SaveResult result, FormUi& ui);
    // Writes the roster under a name the user chooses; true when it was
    // written. The new file becomes this window's (claimed, and writable if
    // it was shown read-only).
    bool SaveAs(FormUi& ui);
    // Whether the roster was read again (its file had changed on disk) since
    // this was last asked: the view then shows it anew.
    bool TakeReloaded() { return std::exchange(m_reloaded, false); }

    // ---- Writes in the background
    // Add, Edit, Delete, Lock, Unlock and Import change memory and return at
    // once (Started) while the file is written on a thread of its own. A
    // change made while a write runs is taken by one more write after it.
    bool WriteUnderWay() const { return m_writer.Busy(); }
    // Tells how the write that has ended went, as Write tells it, and starts
    // the one more write that changes made meanwhile need. Started while the
    // write still runs (nothing is done then).
    WriteOutcome FinishWrites(FormUi& ui);
    // Waits for the write under way and for the one that follows it (the
    // user is shown that the program waits), telling how they went: Exit,
    // New, Open, Lock and Save As do so first. The outcome of the last one.
    WriteOutcome WaitForWrites(FormUi& ui);
    // `notice` runs on the writing thread when a write ends: it passes the
    // word to the form's thread, which then calls FinishWrites.
    void SetWriteNotice(std::function<void()> notice) { m_writer.SetNotice(std::move(notice)); }
    // For tests that check the file right after a command: each command
    // waits for the write it started and returns how it went.
    static void AwaitEachWrite(bool await);

    // Before Exit, once a character being typed is settled: a write that
    // failed is named, and the user may try again, leave it, or stay (false).
    bool ConfirmExit(FormUi& ui);
    // An untitled roster lives in the working file, which an earlier run may
    // have left full of characters: before this roster first writes it, that
    // file is kept as "save.tvkr.bak" (or the next free "save.tvkr.bakN").
    void KeepEarlierWorkFile();

    // ---- Adding, editing, deleting
    void BeginEntry(bool adding, const CharacterRecord& original);
    void EndEntry();
    // Adds `record` (read from the fields) and writes the file. False when
    // the form stays in adding (the file had changed and was read again).
    bool CommitNew(CharacterRecord record, FormUi& ui);
    // Replaces the selected character with `record` and writes the file.
    // False when the form stays in editing.
    bool CommitEdit(CharacterRecord record, FormUi& ui);
    // Deletes the character with position number `number` after asking with
    // its list line; the outcome of the write, or Failed when not asked or
    // declined.
    enum class DeleteOutcome { Deleted, NotDeleted, Reloaded };
    DeleteOutcome Delete(int32_t number, const std::string& line, FormUi& ui);
    bool IsAdding() const { return m_entryAdding; }

    // Adds `records` (numbered and given IDs as Add gives them) in one
    // write. Written: all were added. Anything else: none was (a failed or
    // refused write takes them out again; a reload shows the file as it is).
    WriteOutcome Import(const std::vector<CharacterRecord>& records, FormUi& ui);

    // ---- Lock and unlock
    // Both write the file; false when nothing changed (cancelled, refused,
    // failed, or the file had changed and was read again).
    bool Lock(FormUi& ui);
    bool Unlock(FormUi& ui);

    // ---- Author mode
    // `code` is what the user typed; true when it unlocks author edit mode.
    bool EnterAuthorMode(const std::string& code);

    // ---- Searching
    // "Search By": the search mode, which is also the roster's display mode.
    void SetSearchMode(int32_t mode);
    // The list of everyone, in the form of the display mode.
    void RebuildByDisplayMode();
    // "Search By" became `mode` with `text` in the search box. A name form
    // lists everyone in that form (the box is emptied); the story filter
    // lists the characters of the stories in the box, or, with none (or none
    // found), asks for stories to be chosen (ChooseStory).
    enum class SearchOutcome { Listed, ChooseStory };
    SearchOutcome ChangeSearchBy(int32_t mode, const std::string& text);
    // Search as you type: characters whose names start with `text`.
    void SearchByName(const std::string& text);
    // Everyone, last name first, with the search box empty.
    void ListEveryone();
    // "Any Field": what the search box's text found anywhere.
    AnyFieldSearch& AnyField() { return m_anyField; }
    // The text the list was last searched or filtered by (Windows-1252).
    const std::string& SearchText() const { return m_searchText; }

    // ---- Export and text dump
    // The export of the chosen fields, and the plain dump of every field.

    // Both leave the roster as it is.
    SaveResult Export(const std::string& path) const;
    SaveResult TextDump(const std::string& path) const { return m_roster.WriteTextDump(path); }

    // The state, as the document always kept it. Read by the commands above
    // and by tests; the view reads it through the functions above.
    std::string m_workFile;  // the working file ClaimWorkFile chose
    bool m_editing = false;
    bool m_editAllowed = false;
    Roster m_roster;
    std::string m_workDir;    // current directory at construction
    std::string m_fileLabel;  // shown before " - File Locked/Unlocked"
    bool m_hasFile = false;
    // The last write of the roster failed: the file lags behind memory until
    // a write succeeds (Save retries it).
    bool m_saveArmed = false;
    bool m_openedByFramework = false;
    bool m_masterFile = false;
    ExportFlags m_exportFields;
    bool m_exportOnlyListed = false;
    int32_t m_selectedId = 0;
    int32_t m_searchMode = kSearchLastName;
    // Full path of the current roster file, shared by the file dialogs and
    // the export (proposed name of Save As and Export).
    std::string m_fileNameBuffer;
    // The roster is shown for reading only (another window has the file
    // open, or it is a backup, or damaged): nothing writes its file until
    // Save As gives it one of its own.
    bool m_readOnly = false;
    // This window's claim on the roster file it has open.
    fileio::FileClaim m_claim;
    // Copies of roster files from before this run first wrote them.
    fileio::BackupStore m_backups;
    // Story filter: the chosen text is a list of stories.
    bool m_severalStories = false;

protected:
    // Called whenever the title changes, for the window's caption.
    virtual void TitleChanged() {}

private:
    // Writes the roster in the background (see Started); a roster shown
    // read-only, or a file changed on disk, is told about at once. `undo`
    // takes back the change when its write fails (Failed), unless later
    // changes were made meanwhile.
    WriteOutcome WriteInBackground(FormUi& ui, std::function<void()> undo = {});
    void StartWrite(FormUi& ui);
    std::function<void()> UndoLockChange(bool locked);

    bool ReadRoster(const std::string* path, FormUi& ui, FormUi::ReloadLoss* declined = nullptr);
    OpenOutcome LoadFile(const std::string& path, bool readOnly, FormUi& ui);
    WriteOutcome ResolveChangedOnDisk(FormUi& ui);
    WriteOutcome Reload(FormUi& ui);
    void ApplyMasterRules(const std::string& name);
    // What the read-ahead found of the marker character in the roster just
    // read (-1: not looked for, so ApplyMasterRules looks).
    int m_preloadedMarker = -1;
    // The index search as you type looks in, for a roster read ahead: made
    // on another thread from a copy of the records while the window shows
    // the roster the first time, and taken by the first search (which helps
    // make it if it is not made yet).
    void IndexNamesAhead();
    void TakeNamesAhead();
    struct NamesAhead;
    std::shared_ptr<NamesAhead> m_namesAheadWork;
    std::future<void> m_namesAhead;
    uint64_t m_namesAheadVersion = 0;
    void FollowEditAfterReload();

    std::string m_title;
    std::string m_searchText;
    AnyFieldSearch m_anyField;
    bool m_workFileClaimed = false;  // this untitled roster has written its working file
    bool m_entryAdding = false;      // while m_editing: adding (else editing)
    CharacterRecord m_entryOriginal;  // the character as it was when Edit began
    std::unique_ptr<SortedLines> m_preloadedOrder;
    bool m_reloaded = false;
    bool m_writeAgain = false;  // changed since the write under way took its copy
    std::function<void()> m_writeUndo;  // for the one change the write under way holds
    // Last: the write under way ends before the roster and the backup store go.
    BackgroundWrite m_writer;
};
