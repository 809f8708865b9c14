// The File menu: New, Open, the recent files, Save, Save As and Open Latest
// Backup, and reading a roster into the form.
#include "CBRAXView.h"


#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterPreload.h"
#include "Texts.h"
#include "app/CBRAXApp.h"
#include "app/CBRAXDoc.h"
#include "app/RecentFiles.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

wxString CBRAXView::FileNameOf(const std::string& path) { return wxFileName(FromFsPath(path)).GetFullName(); }

// ---------------------------------------------------------------------------
// Reading

// Runs a file dialog that starts with the path last chosen in any of the
// program's file dialogs (the shared file name), and remembers the path
// chosen; false on Cancel.
bool CBRAXView::RunFileDialog(const wxString& title, const wxString& filter, long style, wxString& path) {
    const wxFileName proposed(m_doc->m_fileNameBuffer);
    wxFileDialog dialog(this, title, proposed.GetPath(), proposed.GetFullName(), filter, style);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return false;
    // GTK answers GetPath() only for a dialog that was really shown; the
    // folder and the name are always there.
    wxFileName chosen(dialog.GetPath().empty() ? dialog.GetFilename() : dialog.GetPath());
    if (chosen.IsRelative()) chosen.MakeAbsolute(dialog.GetDirectory());
    path = chosen.GetFullPath();
    m_doc->m_fileNameBuffer = path;
    return true;
}

// The open or save dialog of roster files; false on Cancel.
bool CBRAXView::ChooseFile(bool save, wxString& name, wxString& path) {
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!RunFileDialog(save ? txt::kSaveAsDialogTitle : txt::kOpenDialogTitle, txt::kRosterFileFilter, style, path))
        return false;
    wxFileName chosen(path);
    if (save && !chosen.HasExt()) {
        chosen.SetExt(txt::kRosterDefaultExt);
        path = m_doc->m_fileNameBuffer = chosen.GetFullPath();
    }
    name = chosen.GetFullName();
    return true;
}

// Reads `path` into the roster, or its own file again when `path` is null.
// When that fails, or `accept` turns down what was read, the roster stays
// exactly as it was (the user was told why, or asked).
bool CBRAXView::ReadRoster(const std::string* path, const std::function<bool(const Roster&)>& accept) {
    Roster& r = roster();
    // The file is read into a roster of its own, which this one becomes only
    // once it is read: nothing is copied to be put back. A roster read while
    // the program started is taken as it is.
    std::unique_ptr<PreloadedRoster> ahead = path ? preload::Take(*path) : nullptr;
    Roster fresh;
    Roster& read = ahead ? ahead->roster : fresh;
    if (!ahead) {
        fresh.SetFilePath(path ? *path : r.GetFilePath());
        if (fresh.Load() != LoadResult::Ok) {
            TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this);
            return false;
        }
    }
    if (accept && !accept(read)) return false;
    // Reading the same file again keeps the author's code.
    const std::string accessCode = r.m_accessCode;
    r.AdoptLoaded(std::move(read));
    if (!path) r.m_accessCode = accessCode;
    if (ahead) m_characterList->AdoptOrder(std::move(ahead->order));
    // The next write keeps the lock the file has, with its own password.
    r.m_savePassword = r.m_loadedPassword;
    return true;
}

// A file of which only part could be read is shown read-only: writing what
// was read over it would lose the rest.
void CBRAXView::TellDamaged(const wxString& name) {
    const LoadReport& report = roster().LastLoad();
    const auto read = static_cast<unsigned long long>(report.read);
    const wxString text =
        report.read < report.announced
            ? wxString::Format(txt::kDamagedFileFormat, name, read, static_cast<unsigned long long>(report.announced))
            : wxString::Format(txt::kDamagedTailFormat, name, read);
    TvkrMessageBox(text, txt::kDamagedFileCaption, wxOK | wxICON_WARNING, this);
}

// Reads the file into the roster and shows it. The open roster is kept until
// the new file has been read: a file that cannot be read, or is not a
// roster, leaves the form exactly as it was.
bool CBRAXView::LoadAndShow(const wxString& name, const wxString& path, bool readOnly) {
    const std::string fsPath = ToFsPath(path);
    if (!ReadRoster(&fsPath)) return false;
    Roster& r = roster();
    const bool damaged = !r.LastLoad().Whole();
    m_doc->SetTitle(name);
    r.BuildLastFirst();
    FillCharacterList();
    ClearFields();
    ShowSelectedCharacter();

    m_doc->m_fileLabel = name;
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_readOnly = readOnly || damaged;
    m_doc->m_fileNameBuffer = path;
    m_editButton->Enable();
    ApplyMasterRules(name);
    ShowFileState();
    EnableEditAndDelete();
    if (damaged) TellDamaged(name);
    return true;
}

// A name ending in "qmnp" is the master file, and so is any file holding the
// community's marker character; both open locked.
void CBRAXView::ApplyMasterRules(const wxString& name) {
    Roster& r = roster();
    const bool masterName = name.length() >= 4 && name.Right(4) == "qmnp";
    m_doc->m_masterFile = masterName;
    if (masterName) r.m_locked = true;
    for (const RecordRef record : r.Records()) {
        // "first middle last" is "Orlan Wyeth Tarrow" for these three names
        // only: a blank inside one would make a third blank. Compared in
        // place, as this runs over every character of a file being opened.
        if (record.Field(RecordField::FirstName) == "Orlan" && record.Field(RecordField::MiddleName) == "Wyeth" &&
            record.Field(RecordField::LastName) == "Tarrow" && record.Field(RecordField::OriginalStory) == "Memories") {
            m_doc->m_masterFile = true;
            r.m_locked = true;
            break;
        }
    }
}

void CBRAXView::ShowFileState() {
    if (m_doc->m_readOnly) {
        SetEditButtons(true);
        m_doc->SetTitle(m_doc->m_fileLabel + txt::kFileReadOnly);
        return;
    }
    SetEditButtons(roster().m_locked);
    SetTitleLocked(roster().m_locked);
}

// Reads the roster's own file again, after it changed on disk. While a
// character is being added or edited its fields are left as they are, so
// that it can be saved into what the file holds now. A file that now holds
// fewer characters than the window, or is damaged, is not read before the
// user has chosen: Save As keeps the window's roster, and a reload keeps a
// copy of it among the backups first.
CBRAXView::WriteOutcome CBRAXView::ReloadRoster() {
    Roster& r = roster();
    int answer = wxID_NO;
    const auto mayDrop = [&](const Roster& read) {
        if (read.LastLoad().Whole() && read.RecordCount() >= r.RecordCount()) return true;
        answer = AskReloadLoss(read);
        if (answer != wxID_NO) return false;
        r.KeepInBackups();  // the user chose to reload: a copy is all that can be kept
        return true;
    };
    if (!ReadRoster(nullptr, mayDrop)) {
        if (answer == wxID_YES) return SaveRosterAs() ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
        return WriteOutcome::Failed;
    }
    m_doc->m_saveArmed = false;
    if (!r.LastLoad().Whole()) m_doc->m_readOnly = true;
    ApplyMasterRules(wxFileName(FromFsPath(r.GetFilePath())).GetFullName());
    r.m_displayMode = kSearchLastName;
    r.BuildLastFirst();
    FillCharacterList();
    if (m_doc->m_editing) {
        SetCount(r.DisplayList().size());
        if (m_doc->m_readOnly) {
            m_doc->SetTitle(m_doc->m_fileLabel + txt::kFileReadOnly);
        } else {
            SetTitleLocked(r.m_locked);
        }
        if (!m_entryAdding) FollowEditAfterReload();
        return WriteOutcome::Reloaded;
    }
    ClearFields();
    ShowSelectedCharacter();
    ShowFileState();
    EnableEditAndDelete();
    return WriteOutcome::Reloaded;
}

// Save As (wxID_YES), Reload (wxID_NO) or Cancel, for a reload that would drop
// characters this window holds.
int CBRAXView::AskReloadLoss(const Roster& read) {
    const wxString name = FileNameOf(read.GetFilePath());
    const auto inFile = static_cast<unsigned long long>(read.RecordCount());
    const auto inWindow = static_cast<unsigned long long>(roster().RecordCount());
    const wxString text = read.LastLoad().Whole() ? wxString::Format(txt::kReloadLosesFormat, name, inFile, inWindow)
                                                  : wxString::Format(txt::kReloadDamagedFormat, name, inFile, inWindow);
    return TvkrMessageBox(text, txt::kReloadLosesCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                          {txt::kSaveAsButton, txt::kReloadAnywayButton, wxString()});
}

// ---------------------------------------------------------------------------
// File commands

void CBRAXView::OnFileNew() {
    if (!ResolvePendingEntry()) return;
    Roster& r = roster();
    m_editButton->Disable();
    r.ClearRecords();
    r.BuildLastFirst();
    FillCharacterList();
    ShowSelectedCharacter();
    m_doc->m_hasFile = false;
    m_doc->m_masterFile = false;
    m_doc->m_readOnly = false;
    m_doc->SetTitle(txt::kUntitledTvkr);
    m_doc->m_fileNameBuffer = txt::kUntitledTvkr;
    ClearFields();
    SetEditButtons(false);
    r.m_locked = false;
    r.m_savePassword = "Marel";
    m_doc->m_editAllowed = true;
    m_editButton->Disable();
    m_deleteButton->Disable();
    // A new roster must never write over the file that was open before: it
    // goes to a working file of its own until Save As names it.
    m_doc->ClaimWorkFile();
    m_doc->m_saveArmed = false;
    m_workFileClaimed = false;
}

void CBRAXView::OnFileOpen() {
    if (!ResolvePendingEntry()) return;
    wxString name, path;
    if (!ChooseFile(false, name, path)) return;
    OpenRosterFile(name, path);
}

// The window claims the file it opens. A file that another window has open is
// offered read-only: two windows writing one file would undo each other.
bool CBRAXView::OpenRosterFile(const wxString& name, const wxString& path) {
    if (!ResolvePendingEntry()) return false;
    const std::string fsPath = ToFsPath(path);
    const std::string folder = fileio::FileClaim::DefaultLockFolder();
    // This window's own claim must not count as another window's.
    const std::string previousPath = roster().GetFilePath();
    const bool hadClaim = m_doc->m_claim.Holds();
    m_doc->m_claim.Release();

    fileio::FileClaim claim;
    const bool elsewhere = claim.Claim(fsPath, folder) == fileio::FileClaim::Result::HeldElsewhere;
    bool opened = !elsewhere || TvkrMessageBox(wxString::Format(txt::kOpenElsewhereFormat, name),
                                               txt::kOpenElsewhereCaption, wxOK | wxCANCEL | wxICON_WARNING, this,
                                               {txt::kOpenReadOnlyButton, wxString(), wxString()}) == wxID_OK;
    if (opened) opened = LoadAndShow(name, path, elsewhere);
    if (!opened) {
        if (hadClaim) m_doc->m_claim.Claim(previousPath, folder);
        return false;
    }
    m_doc->m_claim = std::move(claim);
    AddRecentFile(path);
    return true;
}

void CBRAXView::OpenRecentFile(const wxString& path) {
    if (OpenRosterFile(wxFileName(path).GetFullName(), path) || wxFileName::Exists(path)) return;
    if (RecentFiles* recent = InstalledRecentFiles()) recent->Remove(path);
}

void CBRAXView::OnFileSave() {
    // Save first commits the character being typed, as the form's Save does;
    // the commit writes the file.
    if (m_doc->m_editing) {
        CommitEntry();
        return;
    }
    RunSaveCommand(true);
}

void CBRAXView::OnFileSaveAs() {
    if (m_doc->m_masterFile) return;
    if (m_doc->m_editing && !CommitEntry()) return;
    SaveRosterAs();
}

// Writes the roster under a name the user chooses; true when it was written.
// The new file becomes this window's (claimed, and writable if it was shown
// read-only).
bool CBRAXView::SaveRosterAs() {
    wxString name, path;
    if (!ChooseFile(true, name, path)) return false;
    Roster& r = roster();
    const std::string fsPath = ToFsPath(path);
    const bool same = m_doc->m_claim.Holds() && fileio::SameFile(fsPath, r.GetFilePath());
    fileio::FileClaim claim;
    if (!same && claim.Claim(fsPath, fileio::FileClaim::DefaultLockFolder()) ==
                     fileio::FileClaim::Result::HeldElsewhere) {
        TvkrMessageBox(wxString::Format(txt::kSaveAsElsewhereFormat, name), txt::kSaveCaption,
                       wxOK | wxICON_WARNING, this);
        return false;
    }
    const std::string previousPath = r.GetFilePath();
    const std::string previousCode = r.m_accessCode;
    const fileio::FileStamp previousStamp = r.DiskStamp();
    const wxString previousTitle = m_doc->GetTitle();
    const bool wasReadOnly = m_doc->m_readOnly;
    m_doc->SetTitle(name);
    r.SetFilePath(fsPath);
    m_doc->m_readOnly = false;
    // The new file's claim is the window's while it is written, so that the
    // claim follows the file the write puts in place.
    if (!same) std::swap(m_doc->m_claim, claim);
    if (WriteRoster() != WriteOutcome::Written) {
        if (!same) std::swap(m_doc->m_claim, claim);
        r.SetFilePath(previousPath, previousStamp);
        r.m_accessCode = previousCode;
        m_doc->m_readOnly = wasReadOnly;
        m_doc->SetTitle(previousTitle);
        return false;
    }
    claim.Release();  // the file the window had before
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_fileNameBuffer = path;
    if (wasReadOnly) {
        SetEditButtons(r.m_locked);
        EnableEditAndDelete();
    }
    AddRecentFile(path);
    return true;
}

// Opens the newest copy the backup store kept of the current roster,
// read-only, so that a user can look for what a mistaken change took away
// and keep it with Save As.
void CBRAXView::OnOpenBackup() {
    if (!ResolvePendingEntry()) return;
    const std::string& current = roster().GetFilePath();
    const std::string newest = m_doc->m_backups.Newest(current);
    if (newest.empty()) {
        TvkrMessageBox(wxString::Format(txt::kNoBackupFormat, FileNameOf(current)), txt::kNoBackupCaption,
                       wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (LoadAndShow(FileNameOf(newest), FromFsPath(newest), true)) m_doc->m_claim.Release();
}

// Save and Save As do nothing on a master file.
void CBRAXView::OnUpdateSave(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_masterFile); }
