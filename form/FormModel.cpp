// The form's state, New, adding and editing, Lock and Unlock, author mode,
// the searches and the export. Reading files is in FormReading.cpp, writing
// them in FormWriting.cpp.
#include "FormModel.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FieldValues.h"
#include "FilePaths.h"
#include "form/FormUi.h"
#include "res/Texts.h"

namespace {

std::string HomeFolder() {
    const std::string home = fileio::detail::HomeFolder();
    return home.empty() ? "/" : home;
}

// The directory the program was started in. Read in full: a cut-off path
// would point the working file at some other folder.
std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    if (!error) return cwd.u8string();
    // The start-up directory no longer exists; the home folder is the one
    // place the user will surely find the working file again.
    return HomeFolder();
}

}  // namespace

FormModel::FormModel() : m_workDir(CurrentDirectory()), m_backups(fileio::BackupStore::DefaultFolder()) {
    m_exportFields.fill(true);
    m_roster.m_backups = &m_backups;
}

FormState FormModel::State() const {
    const bool any = m_roster.RecordCount() > 0;
    FormState s{};
    s.entryButtonsShown = m_editAllowed;
    s.adding = m_editing && m_entryAdding;
    s.editing = m_editing && !m_entryAdding;
    s.editEnabled = m_editing ? !m_entryAdding : any;
    s.addEnabled = !s.editing;
    s.clearEnabled = m_editing;
    s.deleteEnabled = !m_editing && any;
    s.backShown = m_editing;
    s.fieldsEditable = m_editing;
    s.browsingEnabled = !m_editing;
    // Save and Save As do nothing on a master file.
    s.saveEnabled = !m_masterFile;
    s.lockEnabled = !m_readOnly && !m_roster.m_locked;
    s.unlockEnabled = !m_readOnly && m_roster.m_locked;
    return s;
}

// ---------------------------------------------------------------------------
// Title and file state

void FormModel::SetTitle(const std::string& title) {
    m_title = title;
    TitleChanged();
}

void FormModel::ShowLockInTitle(bool locked) {
    SetTitle(m_fileLabel + (locked ? txt::kFileLocked : txt::kFileUnlocked));
}

void FormModel::ShowFileState() {
    if (m_readOnly) {
        AllowEditing(false);
        SetTitle(m_fileLabel + txt::kFileReadOnly);
        return;
    }
    AllowEditing(!m_roster.m_locked);
    ShowLockInTitle(m_roster.m_locked);
}

void FormModel::AllowEditing(bool allowed) {
    m_editAllowed = allowed;
    if (allowed) m_roster.m_locked = false;
}

// ---------------------------------------------------------------------------
// New

bool FormModel::OnNewDocument() {
    ClaimWorkFile();
    m_roster.BuildLastFirst();
    m_roster.SortDisplayList();
    m_fileLabel = txt::kUntitled.c_str();
    m_hasFile = false;
    m_readOnly = false;
    AllowEditing(true);
    return true;
}

void FormModel::StartUntitled() {
    SetTitle(txt::kUntitledTvkr);
    m_fileNameBuffer = txt::kUntitledTvkr.c_str();
    m_hasFile = false;
    m_workFileClaimed = false;
    ShowLockInTitle(false);
    m_selectedId = 1;
    AllowEditing(!m_roster.m_locked);
}

void FormModel::NewRoster() {
    m_roster.ClearRecords();
    m_roster.BuildLastFirst();
    m_hasFile = false;
    m_masterFile = false;
    m_readOnly = false;
    SetTitle(txt::kUntitledTvkr);
    m_fileNameBuffer = txt::kUntitledTvkr.c_str();
    AllowEditing(true);  // and the lock goes
    m_roster.m_savePassword = "Marel";
    // A new roster must never write over the file that was open before: it
    // goes to a working file of its own until Save As names it.
    ClaimWorkFile();
    m_saveArmed = false;
    m_workFileClaimed = false;
}

std::string FormModel::DefaultWorkFile() const {
    return (std::filesystem::path(m_workDir) / txt::kDefaultWorkFile).string();
}

void FormModel::ClaimWorkFile() {
    const std::filesystem::path first(DefaultWorkFile());
    const std::string folder = fileio::FileClaim::DefaultLockFolder();
    std::string path = first.string();
    // Without a lock folder nothing is known of other windows: the first name.
    for (int n = 2; m_claim.Claim(path, folder) == fileio::FileClaim::Result::HeldElsewhere && n < 1000; ++n) {
        path = (first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + first.extension().string()))
                   .string();
    }
    m_workFile = path;
    m_roster.SetFilePath(path);
}

// ---------------------------------------------------------------------------
// Adding, editing, deleting

void FormModel::BeginEntry(bool adding, const CharacterRecord& original) {
    m_entryAdding = adding;
    m_entryOriginal = original;
    m_editing = true;
}

void FormModel::EndEntry() { m_editing = false; }

bool FormModel::CommitNew(CharacterRecord record, FormUi& ui) {
    record.SetNumber(static_cast<int32_t>(m_roster.RecordCount() + 1));
    record.SetId(m_roster.m_identity.NextId());
    m_roster.AppendRecord(record);
    // Read again because the file had changed: the new character is not in
    // it, but still in the fields, to be saved into what the file holds now.
    return WriteInBackground(ui) != WriteOutcome::Reloaded;
}

bool FormModel::CommitEdit(CharacterRecord record, FormUi& ui) {
    const int32_t id = m_selectedId;
    if (id < 1 || static_cast<size_t>(id) > m_roster.RecordCount()) return true;  // nothing to replace
    record.SetNumber(id);
    m_roster.ReplaceRecord(record, static_cast<size_t>(id - 1));
    const WriteOutcome outcome = WriteInBackground(ui);
    if (outcome == WriteOutcome::Reloaded) return false;  // the edit is still in the fields
    // Every edit leaves the roster as reading back the file it wrote would:
    // the file holds exactly what is written, so that is done in memory.
    if (outcome == WriteOutcome::Written || outcome == WriteOutcome::Started) m_roster.AdoptWrittenFile();
    return true;
}

FormModel::WriteOutcome FormModel::Import(const std::vector<CharacterRecord>& records, FormUi& ui) {
    if (m_readOnly) {
        ui.Tell(FormNote::ReadOnlySave);
        return WriteOutcome::Failed;
    }
    const size_t before = m_roster.RecordCount();
    const bool armed = m_saveArmed;
    for (CharacterRecord record : records) {
        record.SetNumber(static_cast<int32_t>(m_roster.RecordCount() + 1));
        record.SetId(m_roster.m_identity.NextId());
        m_roster.AppendRecord(record);
    }
    const WriteOutcome outcome = WriteInBackground(ui, [this, before, armed] {
        m_roster.TruncateRecords(before);
        m_saveArmed = armed;  // the file lags behind memory no more than it did
    });
    if (outcome == WriteOutcome::Written || outcome == WriteOutcome::Started) m_roster.AdoptWrittenFile();
    return outcome;
}

FormModel::DeleteOutcome FormModel::Delete(int32_t number, const std::string& line, FormUi& ui) {
    const bool valid = number >= 1 && static_cast<size_t>(number) <= m_roster.RecordCount();
    if (!valid || !ui.ConfirmDelete(line)) return DeleteOutcome::NotDeleted;
    m_roster.m_displayMode = kSearchLastName;
    m_roster.DropRecord(static_cast<size_t>(number - 1));
    if (WriteInBackground(ui) == WriteOutcome::Reloaded) {
        return DeleteOutcome::Reloaded;  // the form shows the file as it is now
    }
    --m_selectedId;
    return DeleteOutcome::Deleted;
}

// ---------------------------------------------------------------------------
// Lock and unlock

bool FormModel::Lock(FormUi& ui) {
    if (!m_hasFile) {
        ui.Tell(FormNote::NoFileToLock);
        return false;
    }
    WaitForWrites(ui);
    std::string password;
    if (!ui.ChoosePassword(password)) return false;
    std::function<void()> undo = UndoLockChange(false);
    m_roster.m_savePassword = password;
    m_roster.m_locked = true;
    const WriteOutcome outcome = WriteInBackground(ui, std::move(undo));
    // Reloaded: the form shows the file as it is now. Failed: undone.
    if (outcome == WriteOutcome::Reloaded || outcome == WriteOutcome::Failed) return false;
    // Unlock compares against the password the file carries now.
    m_roster.m_loadedPassword = password;
    ShowLockInTitle(true);
    AllowEditing(false);
    return true;
}

// Puts the lock, its passwords and what the form offers back as they are now
// (`locked`), for a Lock or Unlock whose write fails.
std::function<void()> FormModel::UndoLockChange(bool locked) {
    return [this, locked, save = m_roster.m_savePassword, loaded = m_roster.m_loadedPassword,
            allowed = m_editAllowed, title = m_title] {
        m_roster.m_savePassword = save;
        m_roster.m_loadedPassword = loaded;
        m_roster.m_locked = locked;
        m_editAllowed = allowed;
        SetTitle(title);
    };
}

bool FormModel::Unlock(FormUi& ui) {
    std::string password;
    if (!ui.ChoosePassword(password)) return false;
    if (password != m_roster.m_loadedPassword) {
        ui.Tell(FormNote::InvalidPassword);
        return false;
    }
    std::function<void()> undo = UndoLockChange(true);
    m_roster.m_savePassword = password;
    m_roster.m_locked = false;
    const WriteOutcome outcome = WriteInBackground(ui, std::move(undo));
    if (outcome == WriteOutcome::Reloaded || outcome == WriteOutcome::Failed) return false;
    AllowEditing(true);
    ShowLockInTitle(false);
    return true;
}

// ---------------------------------------------------------------------------
// Author mode

namespace {
// The code that unlocks author edit mode; anything else is a guest.
constexpr char kUnlockAccessCode[] = "KM2069431857";
}  // namespace

// An author may add, edit and delete; a guest may only look. The next New,
// Open, Lock or Unlock sets the buttons from the file's state again.
bool FormModel::EnterAuthorMode(const std::string& code) {
    const bool author = code == kUnlockAccessCode;
    m_roster.m_accessCode = author ? code : kResetAccessCode;
    if (!author) {
        SetTitle(txt::kTitleGuest);
        m_editAllowed = false;
        return false;
    }
    // A roster shown read-only stays so: nothing could save what is typed.
    if (!m_readOnly) m_editAllowed = true;
    SetTitle(txt::kTitleAuthor);
    return true;
}

// ---------------------------------------------------------------------------
// Searching and export

void FormModel::SetSearchMode(int32_t mode) {
    m_searchMode = mode;
    m_roster.m_displayMode = mode;
}

void FormModel::RebuildByDisplayMode() {
    switch (m_roster.m_displayMode) {
        case kSearchFirstName: m_roster.BuildFirstLast(); break;
        case kSearchNickName: m_roster.BuildNickLast(); break;
        default: m_roster.BuildLastFirst(); break;
    }
}

FormModel::SearchOutcome FormModel::ChangeSearchBy(int32_t mode, const std::string& text) {
    if (mode == kSearchAnyField) {
        // The list keeps its name form; the story filter's is last name first.
        m_searchMode = mode;
        if (m_roster.m_displayMode == kSearchStory) m_roster.m_displayMode = kSearchLastName;
        m_searchText = text;
        m_anyField.Begin(std::string(), m_roster);
        return SearchOutcome::Listed;
    }
    SetSearchMode(mode);
    if (mode != kSearchStory) {
        RebuildByDisplayMode();
        m_searchText.clear();
        return SearchOutcome::Listed;
    }
    m_searchText = text;
    if (!text.empty() && text != kNotApplicable) {
        m_roster.FilterByStory(text, m_severalStories);
        if (!m_roster.DisplayList().empty()) return SearchOutcome::Listed;
    }
    m_roster.BuildLastFirst();
    return SearchOutcome::ChooseStory;
}

void FormModel::SearchByName(const std::string& text) {
    m_searchText = text;
    TakeNamesAhead();
    m_roster.SearchByName(text);
}

void FormModel::ListEveryone() {
    SetSearchMode(kSearchLastName);
    m_searchText.clear();
    m_roster.BuildLastFirst();
}

SaveResult FormModel::Export(const std::string& path) const { return WriteExport(m_roster, m_exportFields, path); }
