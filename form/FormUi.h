#pragma once
// The user's side of the form, as the form's model sees it: the questions it
// asks, the messages it tells, the dialogs that choose a file or a password,
// and the character being typed into the fields. The words, icons and
// buttons are the GUI's; the model only says which. The GUI implements this
// with its message boxes and dialogs; tests implement it with a script of
// answers.
#include <cstddef>
#include <string>

class CharacterRecord;

// Something the form tells the user, with an OK button.
enum class FormNote {
    LoadFailed,       // the file could not be read, or is not a roster
    SaveFailed,       // a write failed; memory keeps the change
    ReadOnlySave,     // a write of a roster shown read-only
    SaveAsElsewhere,  // Save As names a file another window has open (name)
    NoBackup,         // no backup kept yet of the roster (name)
    Damaged,          // only part of the file could be read (name, read, announced)
    DamagedTail,      // the file holds data after its characters (name, read)
    NoFileToLock,     // Lock File on a roster without a file
    InvalidPassword,  // Unlock File with the wrong password
    AuthorMode,       // author edit mode is on
};

// What a note names: the file (its name as the file system spells it) and
// counts of characters, where the note has them.
struct FormNoteArgs {
    std::string name;
    size_t read = 0;
    size_t announced = 0;
};

class FormUi {
public:
    virtual ~FormUi() = default;

    virtual void Tell(FormNote note, const FormNoteArgs& args = {}) = 0;

    // "File Already Open": another window has `name` open. True opens it
    // read-only.
    virtual bool OpenReadOnly(const std::string& name) = 0;

    // "Character File Changed": the file changed on disk since this window
    // read it, and nothing was written.
    enum class Changed { Reload, SaveAs, Cancel };
    virtual Changed ChangedOnDisk(const std::string& name) = 0;

    // Reading the file again would drop characters this window holds: the file
    // holds `inFile` (or is damaged), the window `inWindow`.
    enum class ReloadLoss { SaveAs, Reload, Cancel };
    virtual ReloadLoss ReloadLoses(const std::string& name, size_t inFile, size_t inWindow, bool damaged) = 0;

    // "Unsaved Character": a character being added (or edited) has typed text
    // that is not saved.
    enum class Pending { Save, Discard, Cancel };
    virtual Pending UnsavedCharacter(bool adding) = 0;

    // "Changes Not Saved": Exit after a write failed.
    enum class Unwritten { TryAgain, ExitAnyway, Cancel };
    virtual Unwritten ChangesNotSaved(const std::string& name) = 0;

    // The Delete question for the list line `line` (Windows-1252).
    virtual bool ConfirmDelete(const std::string& line) = 0;

    // The open or save dialog of roster files, starting at `proposed` (the
    // path last chosen in any file dialog); `path` receives the full path
    // chosen (with the roster extension added to a saved name without one).
    // False on Cancel.
    virtual bool ChooseRosterFile(bool save, const std::string& proposed, std::string& path) = 0;

    // The lock dialog: the password typed. False on Cancel.
    virtual bool ChoosePassword(std::string& password) = 0;

    // The roster now lives in the file at `path`: it was opened, or saved
    // under a new name (for the recent-file list).
    virtual void RosterFileNamed(const std::string& path) = 0;

    // A write of the roster succeeded: its file `name` now holds `count`
    // characters. `backupKept` when that write first kept a copy of the file
    // as it was among the backups.
    virtual void Written(const std::string& name, size_t count, bool backupKept) = 0;
    // A write of the file `name` runs in the background (true) or has ended
    // (false, right before Written or the failure is told).
    virtual void WriteUnderWay(const std::string& /*name*/, bool /*underWay*/) {}
    // The program waits for that write before it goes on (true), or has
    // stopped waiting (false).
    virtual void WaitingForWrite(bool /*waiting*/) {}

    // The character being typed: whether the fields differ from what they
    // showed, and the record they hold (false, after telling the user, when
    // a field holds text the file cannot store).
    virtual bool EntryChanged() = 0;
    virtual bool ReadEntry(CharacterRecord& record) = 0;
};
