// The text export (File > Export...) and the text dump (Tools > Text Dump to
// Desktop). Neither changes the roster; a file that cannot be written is
// told to the user, and nothing half-written is left at its place.
#include "CBRAXView.h"

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "FileIo.h"
#include "Roster.h"
#include "RosterExport.h"
#include "Texts.h"
#include "dialogs/ExportingOptions.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

static_assert(std::tuple_size<ExportFlags>::value == ExportingOptions::kFieldCount);

void CBRAXView::OnFileExport() {
    ExportingOptions options;
    ExportFlags& fields = m_model->ExportFields();
    std::copy(fields.begin(), fields.end(), options.m_fields.begin());
    if (options.ShowModal() != wxID_OK) return;
    std::copy(options.m_fields.begin(), options.m_fields.end(), fields.begin());

    wxString path;
    if (!ChooseExportFile(path)) return;
    // The Save command's logic first; the export follows whatever it did (a
    // cancelled Save As included).
    RunSaveCommand(m_model->SaveArmed());

    const std::string fsPath = ToFsPath(path);
    if (fileio::SameFile(fsPath, roster().GetFilePath())) {
        TvkrMessageBox(wxString::Format(txt::kExportOverRosterFormat, wxFileName(path).GetFullName()),
                       txt::kExportFailedCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    if (m_model->Export(fsPath) != SaveResult::Ok) {
        TvkrMessageBox(wxString::Format(txt::kExportFailedFormat, ShortenForMessage(path)), txt::kExportFailedCaption,
                       wxOK | wxICON_ERROR, this);
    }
}

// The save dialog of the export, proposing the roster's name with ".txt"
// for its extension. The name chosen always ends in ".txt": it is added to a
// name without it, also after another extension.
bool CBRAXView::ChooseExportFile(wxString& path) {
    if (!RunFileDialog(txt::kExportDialogTitle, txt::kExportFileFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path,
                       ExportFileName()))
        return false;
    const wxString ext(txt::kExportExtension);
    if (path.Lower().EndsWith(ext)) return true;
    path += ext;
    m_model->SetFileNameBuffer(ToFsPath(path));
    return ConfirmReplaceAddedName(path);
}

// Never the roster's own name: the dialog would offer to replace the roster.
wxString CBRAXView::ExportFileName() const {
    const wxString ext(txt::kExportExtension);
    if (!m_model->HasFile()) return txt::kUntitled + ext;
    const wxFileName roster(FromFsPath(m_model->GetRoster().GetFilePath()));
    const wxString name = roster.GetName() + ext;
    return name == roster.GetFullName() ? name + ext : name;
}

// The dialog asked about replacing the name as typed; the file written is
// another one, so the question is asked again for it.
bool CBRAXView::ConfirmReplaceAddedName(const wxString& path) {
    if (!wxFileName::Exists(path)) return true;
    const wxString text = wxString::Format(txt::kReplaceFileFormat, ShortenForMessage(wxFileName(path).GetFullName()));
    return TvkrMessageBox(text, txt::kExportDialogTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxID_YES;
}

// Every field of every character, unscrambled, to a fixed file on the
// desktop, or in the home folder where there is no desktop folder.
void CBRAXView::OnTextDump() {
    wxString folder = DesktopFolder();
    if (folder.empty() || !wxFileName::DirExists(folder)) folder = wxGetHomeDir();
    const wxString path = wxFileName(folder, txt::kTextDumpFileName).GetFullPath();
    if (m_model->TextDump(ToFsPath(path)) != SaveResult::Ok) {
        TvkrMessageBox(wxString::Format(txt::kTextDumpFailedFormat, ShortenForMessage(path)),
                       txt::kTextDumpFailedCaption, wxOK | wxICON_ERROR, this);
    }
}
