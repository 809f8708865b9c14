// The File and Security menus: writing the roster, New, Open, Save, Save As,
// Lock File and Unlock File.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "app/CBRAXApp.h"
#include "dialogs/CTovikLockPack.h"

// Writes the roster to its file. A failed write is told to the user and
// nothing in memory changes; the next Save retries it.
bool CBRAXView::WriteRoster() {
    KeepEarlierWorkFile();
    if (roster().Save() == SaveResult::Ok) {
        m_doc->m_saveArmed = false;
        return true;
    }
    m_doc->m_saveArmed = true;
    TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
    return false;
}

// An untitled roster lives in the working file, which an earlier run (or the
// roster open before New) may have left full of characters. Before this
// roster first writes it, that file is kept as "save.tvkr.bak".
void CBRAXView::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_doc->m_hasFile) return;
    const std::string& path = roster().GetFilePath();
    if (path != m_doc->DefaultWorkFile()) return;
    m_workFileClaimed = true;
    const wxString file = FromFsPath(path);
    if (wxFileExists(file)) wxRenameFile(file, file + txt::kBackupSuffix, true);
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (and told the user if that failed), so only an untitled roster is
// asked for a name; the Save command itself writes a named file every time,
// which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_doc->m_masterFile) return;
    if (!m_doc->m_hasFile) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

// ---------------------------------------------------------------------------
// File commands

void CBRAXView::OnFileNew() {
    LeaveEditing();
    Roster& r = roster();
    m_editButton->Disable();
    r.ClearRecords();
    r.BuildLastFirst();
    FillCharacterList();
    ShowSelectedCharacter();
    m_doc->m_hasFile = false;
    m_doc->m_masterFile = false;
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
    // goes to the default working file until Save As names it.
    r.SetFilePath(m_doc->DefaultWorkFile());
    m_doc->m_saveArmed = false;
    m_workFileClaimed = false;
}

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

void CBRAXView::OnFileOpen() {
    LeaveEditing();
    m_doc->m_fileNameBuffer.clear();
    wxString name, path;
    if (!ChooseFile(false, name, path)) return;
    ClearFields();
    OpenRosterFile(name, path);
    EnableEditAndDelete();
}

bool CBRAXView::OpenRosterFile(const wxString& name, const wxString& path) {
    LeaveEditing();
    Roster& r = roster();
    // Keep the open roster until the new file has been read: a file that
    // cannot be read must not leave the form pointing at it.
    Roster previous = r;
    const wxString previousTitle = m_doc->GetTitle();
    m_doc->SetTitle(name);
    r.SetFilePath(ToFsPath(path));
    r.ClearRecords();
    if (r.Load() != LoadResult::Ok) {
        r = std::move(previous);
        m_doc->SetTitle(previousTitle);
        TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this);
        return false;
    }
    r.BuildLastFirst();
    FillCharacterList();
    ShowSelectedCharacter();

    const bool masterName = name.length() >= 4 && name.Right(4) == "qmnp";
    m_doc->m_masterFile = masterName;
    if (masterName) r.m_locked = true;
    m_doc->m_fileLabel = name;
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_fileNameBuffer = path;
    m_editButton->Enable();
    for (const CharacterRecord& record : r.Records()) {
        const std::string fullName =
            record.GetFirstName() + " " + record.GetMiddleName() + " " + record.GetLastName();
        if (fullName == "Orlan Wyeth Tarrow" && record.GetOriginalStory() == "Memories") {
            m_doc->m_masterFile = true;
            r.m_locked = true;
            break;
        }
    }
    SetEditButtons(r.m_locked);
    SetTitleLocked(r.m_locked);
    AddRecentFile(path);
    return true;
}

void CBRAXView::OnFileSave() {
    LeaveEditing();
    RunSaveCommand(true);
}

void CBRAXView::OnFileSaveAs() {
    if (m_doc->m_masterFile) return;
    wxString name, path;
    if (!ChooseFile(true, name, path)) return;
    Roster& r = roster();
    const std::string previousPath = r.GetFilePath();
    const std::string previousCode = r.m_accessCode;
    const wxString previousTitle = m_doc->GetTitle();
    m_doc->SetTitle(name);
    r.SetFilePath(ToFsPath(path));
    if (!WriteRoster()) {
        r.SetFilePath(previousPath);
        r.m_accessCode = previousCode;
        m_doc->SetTitle(previousTitle);
        return;
    }
    m_doc->m_hasFile = true;
    m_doc->m_saveArmed = false;
    m_doc->m_fileNameBuffer = path;
    AddRecentFile(path);
}

// ---------------------------------------------------------------------------
// File lock

void CBRAXView::OnLockFile() {
    LeaveEditing();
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
    if (!WriteRoster()) {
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
    LeaveEditing();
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
    if (!WriteRoster()) {
        r.m_savePassword = previousPassword;
        r.m_locked = true;
        return;
    }
    SetEditButtons(false);
    EnableEditAndDelete();
    SetTitleLocked(false);
}

void CBRAXView::OnUpdateLockFile(wxUpdateUIEvent& event) { event.Enable(!roster().m_locked); }

void CBRAXView::OnUpdateUnlockFile(wxUpdateUIEvent& event) { event.Enable(roster().m_locked); }

void CBRAXView::OnUpdateNotYetAvailable(wxUpdateUIEvent& event) { event.Enable(false); }
