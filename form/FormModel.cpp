#include "FormModel.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FieldValues.h"
#include "RosterFile.h"
#include "form/FormUi.h"
#include "form/RosterPreload.h"
#include "res/Texts.h"

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

// The directory the program was started in. Read in full: a cut-off path
// would point the working file at some other folder.
std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    if (!error) return cwd.string();
    // The start-up directory no longer exists; the home folder is the one
    // place the user will surely find the working file again.
    return HomeFolder();
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The first of "save.tvkr.bak", "save.tvkr.bak2", "save.tvkr.bak3", ... that
// is free, so an earlier working file is never written over.
std::string FreeBackupName(const std::string& path) {
    std::error_code error;
    std::string name = path + txt::kBackupSuffix;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, error)); ++n)
        name = path + txt::kBackupSuffix + std::to_string(n);
    return name;
}

// True when the file holds characters worth keeping: anything but nothing or
// an empty roster.
bool HoldsCharacters(const std::string& path) {
    std::string bytes;
    if (!fileio::ReadWholeFile(path, bytes)) return false;
    return !bytes.empty() && bytes != rosterfile::Serialize({}, false, false, "");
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
    m_editAllowed = true;
    m_fileLabel = txt::kUntitled;
    m_hasFile = false;
    m_readOnly = false;
    AllowEditing(true);
    return true;
}

void FormModel::StartUntitled() {
    SetTitle(txt::kUntitledTvkr);
    m_fileNameBuffer = txt::kUntitledTvkr;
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
    m_fileNameBuffer = txt::kUntitledTvkr;
    AllowEditing(true);
    m_roster.m_locked = false;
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
// Reading

// Reads `path` into the roster, or its own file again when `path` is null.
// When that fails the user is told and the roster stays exactly as it was.
// A reload (`declined` given) of a file that now holds fewer characters than
// the window, or is damaged, asks first; `declined` then receives what the
// user chose instead of reading it.
bool FormModel::ReadRoster(const std::string* path, FormUi& ui, FormUi::ReloadLoss* declined) {
    Roster& r = m_roster;
    // The file is read into a roster of its own, which this one becomes only
    // once it is read: nothing is copied to be put back. A roster read while
    // the program started is taken as it is.
    std::unique_ptr<PreloadedRoster> ahead = path ? preload::Take(*path) : nullptr;
    Roster fresh;
    Roster& read = ahead ? ahead->roster : fresh;
    if (!ahead) {
        fresh.SetFilePath(path ? *path : r.GetFilePath());
        if (fresh.Load() != LoadResult::Ok) {
            ui.Tell(FormNote::LoadFailed);
            return false;
        }
    }
    if (declined && (!read.LastLoad().Whole() || read.RecordCount() < r.RecordCount())) {
        *declined = ui.ReloadLoses(FileNameOf(read.GetFilePath()), read.RecordCount(), r.RecordCount(),
                                   !read.LastLoad().Whole());
        if (*declined != FormUi::ReloadLoss::Reload) return false;
        r.KeepInBackups();  // the user chose to reload: a copy is all that can be kept
    }
    // Reading the same file again keeps the author's code.
    const std::string accessCode = r.m_accessCode;
    r.AdoptLoaded(std::move(read));
    if (!path) r.m_accessCode = accessCode;
    m_preloadedOrder = ahead ? std::make_unique<SortedLines>(std::move(ahead->order)) : nullptr;
    // The next write keeps the lock the file has, with its own password.
    r.m_savePassword = r.m_loadedPassword;
    return true;
}

// Reads the file into the roster. The open roster is kept until the new file
// has been read: a file that cannot be read, or is not a roster, leaves the
// form exactly as it was. A file of which only part could be read is shown
// read-only: writing what was read over it would lose the rest.
FormModel::OpenOutcome FormModel::LoadFile(const std::string& path, bool readOnly, FormUi&) {
    const std::string name = FileNameOf(path);
    SetTitle(name);
    m_roster.BuildLastFirst();
    m_fileLabel = name;
    m_hasFile = true;
    m_saveArmed = false;
    m_readOnly = readOnly || !m_roster.LastLoad().Whole();
    m_fileNameBuffer = path;
    ApplyMasterRules(name);
    ShowFileState();
    return OpenOutcome::Opened;
}

void FormModel::TellIfDamaged(FormUi& ui) const {
    const LoadReport& report = m_roster.LastLoad();
    if (report.Whole()) return;
    FormNoteArgs args{FileNameOf(m_roster.GetFilePath()), report.read, report.announced};
    ui.Tell(report.read < report.announced ? FormNote::Damaged : FormNote::DamagedTail, args);
}

// The community's marker character: a file that holds it is the master file.
constexpr char kMarkerName[] = "Orlan Wyeth Tarrow";
constexpr char kMarkerStory[] = "Memories";

// A name ending in "qmnp" is the master file, and so is any file holding the
// community's marker character; both open locked.
void FormModel::ApplyMasterRules(const std::string& name) {
    const bool masterName = Roster::IsMasterPath(name);
    m_masterFile = masterName;
    if (masterName) m_roster.m_locked = true;
    for (const RecordRef record : m_roster.Records()) {
        if (FullNameIs(record.Field(RecordField::FirstName), record.Field(RecordField::MiddleName),
                       record.Field(RecordField::LastName), kMarkerName) &&
            record.Field(RecordField::OriginalStory) == kMarkerStory) {
            m_masterFile = true;
            m_roster.m_locked = true;
            break;
        }
    }
}

// The window claims the file it opens. A file that another window has open is
// offered read-only: two windows writing one file would undo each other.
FormModel::OpenOutcome FormModel::Open(const std::string& path, FormUi& ui) {
    const std::string folder = fileio::FileClaim::DefaultLockFolder();
    // This window's own claim must not count as another window's.
    const std::string previousPath = m_roster.GetFilePath();
    const bool hadClaim = m_claim.Holds();
    m_claim.Release();

    fileio::FileClaim claim;
    const bool elsewhere = claim.Claim(path, folder) == fileio::FileClaim::Result::HeldElsewhere;
    OpenOutcome outcome = OpenOutcome::Declined;
    if (!elsewhere || ui.OpenReadOnly(FileNameOf(path))) {
        outcome = ReadRoster(&path, ui) ? LoadFile(path, elsewhere, ui) : OpenOutcome::Failed;
    }
    if (outcome != OpenOutcome::Opened) {
        if (hadClaim) m_claim.Claim(previousPath, folder);
        return outcome;
    }
    m_claim = std::move(claim);
    ui.RosterFileNamed(path);
    return outcome;
}

FormModel::OpenOutcome FormModel::OpenLatestBackup(FormUi& ui) {
    const std::string current = m_roster.GetFilePath();
    const std::string newest = m_backups.Newest(current);
    if (newest.empty()) {
        ui.Tell(FormNote::NoBackup, {FileNameOf(current)});
        return OpenOutcome::Declined;
    }
    if (!ReadRoster(&newest, ui)) return OpenOutcome::Failed;
    LoadFile(newest, true, ui);
    m_claim.Release();
    return OpenOutcome::Opened;
}

// Reads the roster's own file again, after it changed on disk. While a
// character is being added or edited its fields are left as they are, so
// that it can be saved into what the file holds now. A file that now holds
// fewer characters than the window, or is damaged, is not read before the
// user has chosen: Save As keeps the window's roster, and a reload keeps a
// copy of it among the backups first.
FormModel::WriteOutcome FormModel::Reload(FormUi& ui) {
    FormUi::ReloadLoss answer = FormUi::ReloadLoss::Reload;
    if (!ReadRoster(nullptr, ui, &answer)) {
        if (answer == FormUi::ReloadLoss::SaveAs) return SaveAs(ui) ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
        return WriteOutcome::Failed;
    }
    m_saveArmed = false;
    m_reloaded = true;
    if (!m_roster.LastLoad().Whole()) m_readOnly = true;
    ApplyMasterRules(FileNameOf(m_roster.GetFilePath()));
    m_roster.m_displayMode = kSearchLastName;
    m_roster.BuildLastFirst();
    if (m_editing) {
        if (m_readOnly) {
            SetTitle(m_fileLabel + txt::kFileReadOnly);
        } else {
            ShowLockInTitle(m_roster.m_locked);
        }
        if (!m_entryAdding) FollowEditAfterReload();
        return WriteOutcome::Reloaded;
    }
    ShowFileState();
    return WriteOutcome::Reloaded;
}

// The file was read again in the middle of an edit. The character being
// edited is looked for as it was when Edit began; when the file no longer
// holds it, saving the fields adds it instead of replacing someone else.
void FormModel::FollowEditAfterReload() {
    const RecordList records = m_roster.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        bool same = true;
        for (int f = 0; same && f < kRecordFieldCount; ++f) {
            const RecordField field = static_cast<RecordField>(f);
            // Ordinary files do not store the ID.
            same = field == RecordField::Id || records[i].Field(field) == m_entryOriginal.Field(field);
        }
        if (same) {
            m_selectedId = static_cast<int32_t>(i + 1);
            return;
        }
    }
    m_entryAdding = true;
}

// ---------------------------------------------------------------------------
// Writing

FormModel::WriteOutcome FormModel::Write(FormUi& ui) {
    if (m_readOnly) {
        ui.Tell(FormNote::ReadOnlySave);
        return WriteOutcome::Failed;
    }
    KeepEarlierWorkFile();
    return ReportSave(m_roster.Save(), ui);
}

FormModel::WriteOutcome FormModel::ReportSave(SaveResult result, FormUi& ui) {
    if (result == SaveResult::Ok) {
        m_saveArmed = false;
        // A save by rename put a new file (a new inode) in place: the claim
        // goes with it, so other windows still find the file claimed.
        m_claim.Follow(m_roster.GetFilePath());
        const fileio::BackupStore* backups = m_roster.m_backups;
        ui.Written(FileNameOf(m_roster.GetFilePath()), m_roster.RecordCount(),
                   backups && !backups->LastKept().empty());
        return WriteOutcome::Written;
    }
    m_saveArmed = true;
    if (result == SaveResult::ChangedOnDisk) return ResolveChangedOnDisk(ui);
    ui.Tell(FormNote::SaveFailed);
    return WriteOutcome::Failed;
}

// Another program (or another window) changed the file since this window read
// or wrote it: nothing was written over it. The user reads it again or keeps
// this window's roster in a new file; either way the change just made is not
// lost (it stays in memory, or in the fields while adding or editing).
FormModel::WriteOutcome FormModel::ResolveChangedOnDisk(FormUi& ui) {
    switch (ui.ChangedOnDisk(FileNameOf(m_roster.GetFilePath()))) {
        case FormUi::Changed::Reload: return Reload(ui);
        case FormUi::Changed::SaveAs: return SaveAs(ui) ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
        case FormUi::Changed::Cancel: break;
    }
    return WriteOutcome::Failed;
}

void FormModel::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_hasFile) return;
    const std::string& path = m_roster.GetFilePath();
    if (path != m_workFile) return;
    m_workFileClaimed = true;
    // Where it cannot be moved aside, the backup store still keeps a copy
    // before it is written.
    std::error_code ignored;
    if (HoldsCharacters(path)) std::filesystem::rename(path, FreeBackupName(path), ignored);
}

bool FormModel::SaveAs(FormUi& ui) {
    std::string path;
    if (!ui.ChooseRosterFile(true, m_fileNameBuffer, path)) return false;
    m_fileNameBuffer = path;
    const bool same = m_claim.Holds() && fileio::SameFile(path, m_roster.GetFilePath());
    fileio::FileClaim claim;
    if (!same && claim.Claim(path, fileio::FileClaim::DefaultLockFolder()) ==
                     fileio::FileClaim::Result::HeldElsewhere) {
        ui.Tell(FormNote::SaveAsElsewhere, {FileNameOf(path)});
        return false;
    }
    const std::string previousPath = m_roster.GetFilePath();
    const std::string previousCode = m_roster.m_accessCode;
    const fileio::FileStamp previousStamp = m_roster.DiskStamp();
    const std::string previousTitle = m_title;
    const bool wasReadOnly = m_readOnly;
    SetTitle(FileNameOf(path));
    m_roster.SetFilePath(path);
    m_readOnly = false;
    // The new file's claim is the window's while it is written, so that the
    // claim follows the file the write puts in place.
    if (!same) std::swap(m_claim, claim);
    if (Write(ui) != WriteOutcome::Written) {
        if (!same) std::swap(m_claim, claim);
        m_roster.SetFilePath(previousPath, previousStamp);
        m_roster.m_accessCode = previousCode;
        m_readOnly = wasReadOnly;
        SetTitle(previousTitle);
        return false;
    }
    claim.Release();  // the file the window had before
    m_hasFile = true;
    m_saveArmed = false;
    m_fileNameBuffer = path;
    if (wasReadOnly) AllowEditing(!m_roster.m_locked);
    ui.RosterFileNamed(path);
    return true;
}

bool FormModel::ConfirmExit(FormUi& ui) {
    while (m_saveArmed) {
        switch (ui.ChangesNotSaved(FileNameOf(m_roster.GetFilePath()))) {
            case FormUi::Unwritten::ExitAnyway: return true;
            case FormUi::Unwritten::Cancel: return false;
            case FormUi::Unwritten::TryAgain: break;
        }
        // Tells the user itself when it fails again; then this asks again.
        if (Write(ui) == WriteOutcome::Reloaded) return false;  // the user looks at the file first
    }
    return true;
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
    return Write(ui) != WriteOutcome::Reloaded;
}

bool FormModel::CommitEdit(CharacterRecord record, FormUi& ui) {
    const int32_t id = m_selectedId;
    if (id < 1 || static_cast<size_t>(id) > m_roster.RecordCount()) return true;  // nothing to replace
    record.SetNumber(id);
    m_roster.ReplaceRecord(record, static_cast<size_t>(id - 1));
    const WriteOutcome outcome = Write(ui);
    if (outcome == WriteOutcome::Reloaded) return false;  // the edit is still in the fields
    // Every edit leaves the roster as reading back the file it wrote would:
    // the file holds exactly what was written, so that is done in memory.
    if (outcome == WriteOutcome::Written) m_roster.AdoptWrittenFile();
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
    const WriteOutcome outcome = Write(ui);
    if (outcome == WriteOutcome::Failed) {
        m_roster.TruncateRecords(before);
        m_saveArmed = armed;  // the file lags behind memory no more than it did
    }
    if (outcome == WriteOutcome::Written) m_roster.AdoptWrittenFile();
    return outcome;
}

FormModel::DeleteOutcome FormModel::Delete(int32_t number, const std::string& line, FormUi& ui) {
    const bool valid = number >= 1 && static_cast<size_t>(number) <= m_roster.RecordCount();
    if (!valid || !ui.ConfirmDelete(line)) return DeleteOutcome::NotDeleted;
    m_roster.m_displayMode = kSearchLastName;
    KeepEarlierWorkFile();
    if (ReportSave(m_roster.RemoveRecord(static_cast<size_t>(number - 1)), ui) == WriteOutcome::Reloaded) {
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
    std::string password;
    if (!ui.ChoosePassword(password)) return false;
    const std::string previousPassword = m_roster.m_savePassword;
    m_roster.m_savePassword = password;
    m_roster.m_locked = true;
    const WriteOutcome outcome = Write(ui);
    if (outcome == WriteOutcome::Reloaded) return false;  // the form shows the file as it is now
    if (outcome == WriteOutcome::Failed) {
        m_roster.m_savePassword = previousPassword;
        m_roster.m_locked = false;
        return false;
    }
    // Unlock compares against the password the file carries now.
    m_roster.m_loadedPassword = password;
    ShowLockInTitle(true);
    AllowEditing(false);
    return true;
}

bool FormModel::Unlock(FormUi& ui) {
    std::string password;
    if (!ui.ChoosePassword(password)) return false;
    if (password != m_roster.m_loadedPassword) {
        ui.Tell(FormNote::InvalidPassword);
        return false;
    }
    const std::string previousPassword = m_roster.m_savePassword;
    m_roster.m_savePassword = password;
    m_roster.m_locked = false;
    const WriteOutcome outcome = Write(ui);
    if (outcome == WriteOutcome::Reloaded) return false;
    if (outcome == WriteOutcome::Failed) {
        m_roster.m_savePassword = previousPassword;
        m_roster.m_locked = true;
        return false;
    }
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
    m_roster.SearchByName(text);
}

void FormModel::ListEveryone() {
    SetSearchMode(kSearchLastName);
    m_searchText.clear();
    m_roster.BuildLastFirst();
}

SaveResult FormModel::Export(const std::string& path) const { return WriteExport(m_roster, m_exportFields, path); }
