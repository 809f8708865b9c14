// The File menu: New, Open, the recent files, Save, Save As and Open Latest
// Backup, and showing a roster the model has read.
#include "CBRAXView.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "CharacterListBox.h"
#include "FormHost.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/Cp1252.h"

wxString CBRAXView::FileNameOf(const std::string& path) { return wxFileName(FromFsPath(path)).GetFullName(); }

// Runs a file dialog that starts with the path last chosen in any of the
// program's file dialogs (the shared file name), and remembers the path
// chosen; false on Cancel. A `name` proposes that name in the shared path's
// folder instead of the shared name.
bool CBRAXView::RunFileDialog(const wxString& title, const wxString& filter, long style, wxString& path,
                              const wxString& name, int* filterIndex) {
    const wxFileName proposed(FromFsPath(m_model->FileNameBuffer()));
    wxFileDialog dialog(this, title, proposed.GetPath(), name.empty() ? proposed.GetFullName() : name, filter,
                        style);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return false;
    // GTK answers GetPath() only for a dialog that was really shown; the
    // folder and the name are always there.
    wxFileName chosen(dialog.GetPath().empty() ? dialog.GetFilename() : dialog.GetPath());
    if (chosen.IsRelative()) chosen.MakeAbsolute(dialog.GetDirectory());
    path = chosen.GetFullPath();
    m_model->SetFileNameBuffer(ToFsPath(path));
    if (filterIndex) *filterIndex = dialog.GetFilterIndex();
    return true;
}

// Shows a roster the model has just read: everyone, last name first, and the
// first of them.
void CBRAXView::ShowOpened() {
    if (std::unique_ptr<SortedLines> order = m_model->TakePreloadedOrder()) m_characterList->AdoptOrder(std::move(*order));
    FillCharacterList();
    ClearFields();
    ShowSelectedCharacter();
    NoteGuest(false);
    ShowState();
}

void CBRAXView::OnFileNew() {
    if (!ResolvePendingEntry()) return;
    SettleWrites();
    m_model->NewRoster();
    FillCharacterList();
    ShowSelectedCharacter();
    ClearFields();
    ShowState();
}

void CBRAXView::OnFileOpen() {
    if (!ResolvePendingEntry()) return;
    std::string path;
    if (!ChooseRosterFile(false, m_model->FileNameBuffer(), path)) return;
    OpenRosterFile(FileNameOf(path), FromFsPath(path));
}

bool CBRAXView::OpenRosterFile(const wxString&, const wxString& path) {
    if (!ResolvePendingEntry()) return false;
    SettleWrites();
    if (m_model->Open(ToFsPath(path), *this) != FormModel::OpenOutcome::Opened) return false;
    ShowOpened();
    TellIfDamaged();
    return true;
}

// A file opened as the program starts is told about once its window shows.
void CBRAXView::TellIfDamaged() {
    const wxWindow* top = wxGetTopLevelParent(this);
    if (top && top->IsShown()) {
        m_model->TellIfDamaged(*this);
    } else {
        CallAfter([this] { m_model->TellIfDamaged(*this); });
    }
}

void CBRAXView::OpenRecentFile(const wxString& path) {
    if (OpenRosterFile(wxFileName(path).GetFullName(), path) || wxFileName::Exists(path)) return;
    if (m_host) m_host->ForgetFile(path);
}

void CBRAXView::OnFileSave() {
    // Save first commits the character being typed, as the form's Save does;
    // the commit writes the file.
    if (m_model->Editing()) {
        CommitEntry();
        return;
    }
    RunSaveCommand(true);
}

void CBRAXView::OnFileSaveAs() {
    if (m_model->IsMasterFile()) return;
    if (m_model->Editing() && !CommitEntry()) return;
    SaveRosterAs();
}

bool CBRAXView::SaveRosterAs() {
    const bool saved = m_model->SaveAs(*this);
    ShowIfReloaded();
    ShowState();
    return saved;
}

void CBRAXView::OnOpenBackup() {
    if (!ResolvePendingEntry()) return;
    SettleWrites();
    if (m_model->OpenLatestBackup(*this) != FormModel::OpenOutcome::Opened) return;
    ShowOpened();
    TellIfDamaged();
}

void CBRAXView::OnUpdateSave(wxUpdateUIEvent& event) { event.Enable(m_model->State().saveEnabled); }
