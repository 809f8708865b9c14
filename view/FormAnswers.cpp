// The user's side of the form's model: its messages and questions through
// the program's message box, its file and password dialogs, and the recent
// file list through the frame.
#include "CBRAXView.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "FormHost.h"
#include "Texts.h"
#include "dialogs/CTovikLockPack.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

namespace {

// Widens a size_t to unsigned long long, so each count handed to wxString::Format has the same
// type whatever size_t is on the platform.
unsigned long long Count(size_t n) { return static_cast<unsigned long long>(n); }

}  // namespace

// Shows one note with an OK button and returns nothing; each case picks its own text, caption and
// icon, and only some of them use the fields of args.
void CBRAXView::Tell(FormNote note, const FormNoteArgs& args) {
    // Converted once for every case, though only the save-elsewhere, no-backup, damaged and
    // damaged-tail notes put the name in their text.
    const wxString name = FromFsPath(args.name);
    switch (note) {
        case FormNote::LoadFailed: TvkrMessageBox(txt::kLoadFailed, txt::kLoadCaption, wxOK, this); break;
        case FormNote::SaveFailed:
            TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
            break;
        case FormNote::ReadOnlySave:
            TvkrMessageBox(txt::kReadOnlySave, txt::kReadOnlyCaption, wxOK | wxICON_INFORMATION, this);
            break;
        case FormNote::SaveAsElsewhere:
            TvkrMessageBox(wxString::Format(txt::kSaveAsElsewhereFormat, name), txt::kSaveCaption,
                           wxOK | wxICON_WARNING, this);
            break;
        case FormNote::NoBackup:
            TvkrMessageBox(wxString::Format(txt::kNoBackupFormat, name), txt::kNoBackupCaption,
                           wxOK | wxICON_INFORMATION, this);
            break;
        case FormNote::Damaged:
            // The text shows how many records were read next to how many the file announced.
            TvkrMessageBox(wxString::Format(txt::kDamagedFileFormat, name, Count(args.read), Count(args.announced)),
                           txt::kDamagedFileCaption, wxOK | wxICON_WARNING, this);
            break;
        case FormNote::DamagedTail:
            TvkrMessageBox(wxString::Format(txt::kDamagedTailFormat, name, Count(args.read)), txt::kDamagedFileCaption,
                           wxOK | wxICON_WARNING, this);
            break;
        case FormNote::NoFileToLock: TvkrMessageBox(txt::kNoFileToLock, txt::kNoFileToLockCaption, wxOK, this); break;
        case FormNote::InvalidPassword:
            TvkrMessageBox(txt::kInvalidPassword, txt::kInvalidPasswordCaption, wxOK | wxICON_ERROR, this);
            break;
        case FormNote::AuthorMode: TvkrMessageBox(txt::kAuthorMessage, txt::kAuthorMessageCaption, wxOK, this); break;
    }
}

bool CBRAXView::OpenReadOnly(const std::string& name) {
    // True only for the OK button, labelled from kOpenReadOnlyButton; Cancel or closing the box
    // gives false.
    return TvkrMessageBox(wxString::Format(txt::kOpenElsewhereFormat, FromFsPath(name)), txt::kOpenElsewhereCaption,
                          wxOK | wxCANCEL | wxICON_WARNING, this,
                          {txt::kOpenReadOnlyButton, wxString(), wxString()}) == wxID_OK;
}

FormUi::Changed CBRAXView::ChangedOnDisk(const std::string& name) {
    const wxString text = wxString::Format(txt::kChangedOnDiskFormat, FromFsPath(name));
    // Yes answers Reload and No answers Save As, the first and second labels; any other result,
    // such as Cancel or closing the box, falls to Cancel.
    switch (TvkrMessageBox(text, txt::kChangedOnDiskCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                           {txt::kReloadButton, txt::kSaveAsButton, wxString()})) {
        case wxID_YES: return Changed::Reload;
        case wxID_NO: return Changed::SaveAs;
        default: return Changed::Cancel;
    }
}

FormUi::ReloadLoss CBRAXView::ReloadLoses(const std::string& name, size_t inFile, size_t inWindow, bool damaged) {
    const wxString file = FromFsPath(name);
    // Both texts take the same three values: the file name, the count in the file and the count in
    // the window, for example 10 and 12. Only the wording differs when the file is damaged.
    const wxString text =
        damaged ? wxString::Format(txt::kReloadDamagedFormat, file, Count(inFile), Count(inWindow))
                : wxString::Format(txt::kReloadLosesFormat, file, Count(inFile), Count(inWindow));
    // Unlike ChangedOnDisk, Yes here is Save As and No is the reload, matching the order of the
    // labels.
    switch (TvkrMessageBox(text, txt::kReloadLosesCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                           {txt::kSaveAsButton, txt::kReloadAnywayButton, wxString()})) {
        case wxID_YES: return ReloadLoss::SaveAs;
        case wxID_NO: return ReloadLoss::Reload;
        default: return ReloadLoss::Cancel;
    }
}

FormUi::Pending CBRAXView::UnsavedCharacter(bool adding) {
    // adding picks the add wording over the edit wording; EntryName() supplies the character's
    // name for both.
    const wxString text = wxString::Format(adding ? txt::kUnsavedAddFormat : txt::kUnsavedEditFormat, EntryName());
    switch (TvkrMessageBox(text, txt::kUnsavedCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                           {txt::kSaveButton, txt::kDiscardButton, wxString()})) {
        case wxID_YES: return Pending::Save;
        case wxID_NO: return Pending::Discard;
        default: return Pending::Cancel;
    }
}

FormUi::Unwritten CBRAXView::ChangesNotSaved(const std::string& name) {
    const wxString text = wxString::Format(txt::kUnwrittenFormat, FromFsPath(name));
    // Yes asks the caller to try the write again, No lets it exit without it, and anything else
    // cancels.
    switch (TvkrMessageBox(text, txt::kUnwrittenCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                           {txt::kTryAgainButton, txt::kExitAnywayButton, wxString()})) {
        case wxID_YES: return Unwritten::TryAgain;
        case wxID_NO: return Unwritten::ExitAnyway;
        default: return Unwritten::Cancel;
    }
}

// The name goes in as it is (a '%' in it is just a character), cut short in
// the middle when it would make the question too wide.
bool CBRAXView::ConfirmDelete(const std::string& line) {
    // The line arrives in code page 1252 and is converted before it is shortened, so the cut falls
    // between characters rather than bytes.
    const wxString question =
        txt::kDeleteQuestionPrefix + ShortenForMessage(FromCp1252(line)) + txt::kDeleteQuestionSuffix;
    // Only OK confirms; Cancel or closing the box keeps the character.
    return TvkrMessageBox(question, txt::kDeleteCaption, wxOK | wxCANCEL, this) == wxID_OK;
}

// A saved name without an extension gets the roster's.
bool CBRAXView::ChooseRosterFile(bool save, const std::string&, std::string& path) {
    // Saving asks before replacing an existing file; opening accepts only a file that exists.
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxString chosenPath;
    // On Cancel, path is left as the caller passed it.
    if (!RunFileDialog(save ? txt::kSaveAsDialogTitle : txt::kOpenDialogTitle, txt::kRosterFileFilter, style,
                       chosenPath))
        return false;
    wxFileName chosen(chosenPath);
    // Only a save gets the extension: "cast" becomes "cast" with kRosterDefaultExt, while a name
    // picked to open is kept exactly as chosen.
    if (save && !chosen.HasExt()) chosen.SetExt(txt::kRosterDefaultExt);
    path = ToFsPath(chosen.GetFullPath());
    return true;
}

bool CBRAXView::ChoosePassword(std::string& password) {
    CTovikLockPack dialog;
    // Any answer but OK leaves password unchanged and returns false.
    if (dialog.ShowModal() != wxID_OK) return false;
    password = dialog.m_password;
    return true;
}

void CBRAXView::RosterFileNamed(const std::string& path) {
    // Without a host the recent-file list is not told.
    if (m_host) m_host->RememberFile(FromFsPath(path));
}

void CBRAXView::Written(const std::string& name, size_t count, bool backupKept) {
    if (!m_host) return;
    // Exactly one record uses the singular text; any other count, 0 included, uses the plural text
    // with the number, so 3 reads as three records saved.
    wxString text = count == 1 ? wxString::Format(txt::kStatusSavedOneFormat, FromFsPath(name))
                               : wxString::Format(txt::kStatusSavedFormat, FromFsPath(name), Count(count));
    // The backup note is appended to the same status line rather than shown on its own.
    if (backupKept) text += txt::kStatusBackupKept;
    m_host->ShowStatus(text);
}
