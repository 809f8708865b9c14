// The File and Security menus: writing the roster, New, Open, Save, Save As,
// Lock File, Unlock File and Open Latest Backup.
#include "CBRAXView.h"

#include <filesystem>
#include <system_error>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterFile.h"
#include "Texts.h"
#include "app/CBRAXApp.h"
#include "app/CBRAXDoc.h"
#include "app/RecentFiles.h"
#include "dialogs/CTovikLockPack.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

namespace {

// The name of the file at `path`, for messages.
wxString FileNameOf(const std::string& path) { return wxFileName(FromFsPath(path)).GetFullName(); }

// Both names lead to one file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const fileio::FileStamp sa = fileio::StampOf(a), sb = fileio::StampOf(b);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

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

// ---------------------------------------------------------------------------
// Writing

// Writes the roster to its file. A failed write is told to the user and
// nothing in memory changes; the next Save retries it, and Exit asks.
CBRAXView::WriteOutcome CBRAXView::WriteRoster() {
    if (m_doc->m_readOnly) {
        TvkrMessageBox(txt::kReadOnlySave, txt::kReadOnlyCaption, wxOK | wxICON_INFORMATION, this);
        return WriteOutcome::Failed;
    }
    KeepEarlierWorkFile();
    return ReportSave(roster().Save());
}

CBRAXView::WriteOutcome CBRAXView::ReportSave(SaveResult result) {
    if (result == SaveResult::Ok) {
        m_doc->m_saveArmed = false;
        return WriteOutcome::Written;
    }
    m_doc->m_saveArmed = true;
    if (result == SaveResult::ChangedOnDisk) return ResolveChangedOnDisk();
    TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
    return WriteOutcome::Failed;
}

// Another program (or another window) changed the file since this window read
// or wrote it: nothing was written over it. The user reads it again or keeps
// this window's roster in a new file; either way the change just made is not
// lost (it stays in memory, or in the fields while adding or editing).
CBRAXView::WriteOutcome CBRAXView::ResolveChangedOnDisk() {
    const wxString text = wxString::Format(txt::kChangedOnDiskFormat, FileNameOf(roster().GetFilePath()));
    const int answer = TvkrMessageBox(text, txt::kChangedOnDiskCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                                      {txt::kReloadButton, txt::kSaveAsButton, wxString()});
    if (answer == wxID_YES) return ReloadRoster() ? WriteOutcome::Reloaded : WriteOutcome::Failed;
    if (answer == wxID_NO) return SaveRosterAs() ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
    return WriteOutcome::Failed;
}

// An untitled roster lives in the working file, which an earlier run (or the
// roster open before New) may have left full of characters. Before this
// roster first writes it, that file is kept as "save.tvkr.bak" (or the next
// free "save.tvkr.bakN"), never over an earlier one.
void CBRAXView::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_doc->m_hasFile) return;
    const std::string& path = roster().GetFilePath();
    if (path != m_doc->m_workFile) return;
    m_workFileClaimed = true;
    // Where it cannot be moved aside, the backup store still keeps a copy
    // before it is written.
    std::error_code ignored;
    if (HoldsCharacters(path)) std::filesystem::rename(path, FreeBackupName(path), ignored);
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (and told the user if that failed), so only an untitled roster is
// asked for a name; the Save command itself writes a named file every time,
// which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_doc->m_masterFile) return;
    if (!m_doc->m_hasFile || m_doc->m_readOnly) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

// ---------------------------------------------------------------------------
// Reading

// Runs the open or save dialog on the shared file name; false on Cancel.
bool CBRAXView::ChooseFile(bool save, wxString& name, wxString& path) {
    wxFileName proposed(save ? m_doc->m_fileNameBuffer : wxString());
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(this, save ? txt::kSaveAsDialogTitle : txt::kOpenDialogTitle, proposed.GetPath(),
                        proposed.GetFullName(), txt::kRosterFileFilter, style);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return false;
    // GTK answers GetPath() only for a dialog that was really shown; the
    // folder and the name are always there.
    wxFileName chosen(dialog.GetPath().empty() ? dialog.GetFilename() : dialog.GetPath());
    if (chosen.IsRelative()) chosen.MakeAbsolute(dialog.GetDirectory());
    if (save && !chosen.HasExt()) chosen.SetExt(txt::kRosterDefaultExt);
    name = chosen.GetFullName();
    path = chosen.GetFullPath();
    return true;
}

// Reads `path` into the roster, or its own file again when `path` is null.
// When that fails the user is told and the roster stays exactly as it was.
bool CBRAXView::ReadRoster(const std::string* path) {
    Roster& r = roster();
    Roster previous = r;
    if (path) r.SetFilePath(*path);
    r.ClearRecords();
    if (r.Load() != LoadResult::Ok) {
        r = std::move(previous);
        TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this);
        return false;
    }
    // The next write keeps the lock the file has, with its own password.
    r.m_savePassword = r.m_loadedPassword;
    return true;
}

// Reads the file into the roster and shows it. The open roster is kept until
// the new file has been read: a file that cannot be read, or is not a
// roster, leaves the form exactly as it was.
bool CBRAXView::LoadAndShow(const wxString& name, const wxString& path, bool readOnly) {
    const std::string fsPath = ToFsPath(path);
    if (!ReadRoster(&fsPath)) return false;
    Roster& r = roster();
    m_doc->SetTitle(name);
    r.BuildLastFirst();
    FillCharacterList();
    ClearFields();
    ShowSelectedCharacter();

    m_doc->m_fileLabel = name;
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_readOnly = readOnly;
    m_doc->m_fileNameBuffer = path;
    m_editButton->Enable();
    ApplyMasterRules(name);
    ShowFileState();
    EnableEditAndDelete();
    return true;
}

// A name ending in "qmnp" is the master file, and so is any file holding the
// community's marker character; both open locked.
void CBRAXView::ApplyMasterRules(const wxString& name) {
    Roster& r = roster();
    const bool masterName = name.length() >= 4 && name.Right(4) == "qmnp";
    m_doc->m_masterFile = masterName;
    if (masterName) r.m_locked = true;
    for (const CharacterRecord& record : r.Records()) {
        const std::string fullName =
            record.GetFirstName() + " " + record.GetMiddleName() + " " + record.GetLastName();
        if (fullName == "Orlan Wyeth Tarrow" && record.GetOriginalStory() == "Memories") {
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
// that it can be saved into what the file holds now.
bool CBRAXView::ReloadRoster() {
    if (!ReadRoster(nullptr)) return false;
    Roster& r = roster();
    m_doc->m_saveArmed = false;
    ApplyMasterRules(wxFileName(FromFsPath(r.GetFilePath())).GetFullName());
    r.m_displayMode = kSearchLastName;
    r.BuildLastFirst();
    FillCharacterList();
    if (m_doc->m_editing) {
        SetCount(r.DisplayList().size());
        SetTitleLocked(r.m_locked);
        if (!m_entryAdding) FollowEditAfterReload();
        return true;
    }
    ClearFields();
    ShowSelectedCharacter();
    ShowFileState();
    EnableEditAndDelete();
    return true;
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
    const bool same = m_doc->m_claim.Holds() && SameFile(fsPath, r.GetFilePath());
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
    if (WriteRoster() != WriteOutcome::Written) {
        r.SetFilePath(previousPath, previousStamp);
        r.m_accessCode = previousCode;
        m_doc->m_readOnly = wasReadOnly;
        m_doc->SetTitle(previousTitle);
        return false;
    }
    if (!same) m_doc->m_claim = std::move(claim);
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

bool CBRAXView::ConfirmExit() {
    if (!ResolvePendingEntry()) return false;
    while (m_doc->m_saveArmed) {
        const wxString text = wxString::Format(txt::kUnwrittenFormat, FileNameOf(roster().GetFilePath()));
        const int answer = TvkrMessageBox(text, txt::kUnwrittenCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                                          {txt::kTryAgainButton, txt::kExitAnywayButton, wxString()});
        if (answer == wxID_NO) return true;
        if (answer != wxID_YES) return false;
        // Tells the user itself when it fails again; then this asks again.
        if (WriteRoster() == WriteOutcome::Reloaded) return false;  // the user looks at the file first
    }
    return true;
}

// ---------------------------------------------------------------------------
// File lock

void CBRAXView::OnLockFile() {
    if (m_doc->m_readOnly || !ResolvePendingEntry()) return;
    if (!m_doc->m_hasFile) {
        TvkrMessageBox(txt::kNoFileToLock, txt::kNoFileToLockCaption, wxOK, this);
        return;
    }
    CTovikLockPack dialog;
    if (dialog.ShowModal() != wxID_OK) return;
    Roster& r = roster();
    const std::string previousPassword = r.m_savePassword;
    r.m_savePassword = dialog.m_password;
    r.m_locked = true;
    const WriteOutcome outcome = WriteRoster();
    if (outcome == WriteOutcome::Reloaded) return;  // the form shows the file as it is now
    if (outcome == WriteOutcome::Failed) {
        r.m_savePassword = previousPassword;
        r.m_locked = false;
        return;
    }
    // Unlock compares against the password the file carries now.
    r.m_loadedPassword = dialog.m_password;
    SetTitleLocked(true);
    SetEditButtons(true);
}

void CBRAXView::OnUnlockFile() {
    if (m_doc->m_readOnly || !ResolvePendingEntry()) return;
    CTovikLockPack dialog;
    if (dialog.ShowModal() != wxID_OK) return;
    Roster& r = roster();
    if (dialog.m_password != r.m_loadedPassword) {
        TvkrMessageBox(txt::kInvalidPassword, txt::kInvalidPasswordCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    const std::string previousPassword = r.m_savePassword;
    r.m_savePassword = dialog.m_password;
    r.m_locked = false;
    const WriteOutcome outcome = WriteRoster();
    if (outcome == WriteOutcome::Reloaded) return;
    if (outcome == WriteOutcome::Failed) {
        r.m_savePassword = previousPassword;
        r.m_locked = true;
        return;
    }
    SetEditButtons(false);
    EnableEditAndDelete();
    SetTitleLocked(false);
}

// Save and Save As do nothing on a master file.
void CBRAXView::OnUpdateSave(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_masterFile); }

void CBRAXView::OnUpdateLockFile(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_readOnly && !roster().m_locked); }

void CBRAXView::OnUpdateUnlockFile(wxUpdateUIEvent& event) { event.Enable(!m_doc->m_readOnly && roster().m_locked); }
