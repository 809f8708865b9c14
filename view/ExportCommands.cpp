// The export (File > Export...: text, CSV, Markdown or HTML) and the text
// dump (Tools > Text Dump to Desktop). Neither changes the roster; a file
// that cannot be written is told to the user, and nothing half-written is
// left at its place.
#include "CBRAXView.h"

#include <algorithm>
#include <iterator>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "FileIo.h"
#include "FormHost.h"
#include "Roster.h"
#include "CharacterListBox.h"
#include "RosterExport.h"
#include "RosterFormats.h"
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
    options.m_onlyListed = m_model->ExportOnlyListed();
    if (options.ShowModal() != wxID_OK) return;
    std::copy(options.m_fields.begin(), options.m_fields.end(), fields.begin());
    m_model->ExportOnlyListed() = options.m_onlyListed;

    wxString path;
    ExportFormat format = ExportFormat::Text;
    if (!ChooseExportFile(path, format)) return;
    // The Save command's logic first; the export follows whatever it did (a
    // cancelled Save As included).
    RunSaveCommand(m_model->SaveArmed());

    const std::string fsPath = ToFsPath(path);
    if (fileio::SameFile(fsPath, roster().GetFilePath())) {
        TvkrMessageBox(wxString::Format(txt::kExportOverRosterFormat, wxFileName(path).GetFullName()),
                       txt::kExportFailedCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    // The list as it is after the save, which may have read the file again.
    const std::vector<size_t> listed = ListedCharacters();
    const std::vector<size_t>* only = m_model->ExportOnlyListed() ? &listed : nullptr;
    const std::string title(RosterName().utf8_str());
    if (WriteExportFile(format, roster(), fields, only, fsPath, title) != SaveResult::Ok) {
        TvkrMessageBox(wxString::Format(txt::kExportFailedFormat, ShortenForMessage(path)), txt::kExportFailedCaption,
                       wxOK | wxICON_ERROR, this);
        return;
    }
    if (m_host) m_host->ShowStatus(wxString::Format(txt::kStatusExportedFormat, path));
}

// The save dialog of the export, proposing the roster's name with ".txt"
// for its extension. A name ending in a format's extension (".csv", ".md",
// ".html" ...) picks that format whatever file type is chosen; any other
// name gets the chosen type's extension added, also after another extension.
bool CBRAXView::ChooseExportFile(wxString& path, ExportFormat& format) {
    int filter = 0;
    if (!RunFileDialog(txt::kExportDialogTitle, txt::kExportFileFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path,
                       ExportFileName(), &filter))
        return false;
    // "All Files" and anything past the formats mean the text export.
    const bool typed = filter >= 0 && static_cast<size_t>(filter) < std::size(kExportFormats);
    const ExportFormat chosen = typed ? kExportFormats[filter] : ExportFormat::Text;
    const std::string name = ToFsPath(wxFileName(path).GetFullName());
    // A name whose extension decides gives the same format whatever is chosen.
    if (FormatForName(name, ExportFormat::Text) == FormatForName(name, ExportFormat::Csv)) {
        format = FormatForName(name, chosen);
        return true;
    }
    format = chosen;
    path += "." + wxString::FromUTF8(ExtensionOf(format));
    m_model->SetFileNameBuffer(ToFsPath(path));
    return ConfirmReplaceAddedName(path);
}

wxString CBRAXView::RosterName() const {
    // The name heads exports and printed pages, which stay in English.
    if (!m_model->HasFile()) return txt::kUntitled.Source();
    return wxFileName(FromFsPath(m_model->GetRoster().GetFilePath())).GetName();
}

// A character the list shows on several lines is exported once, where it
// first shows.
std::vector<size_t> CBRAXView::ListedCharacters() const {
    std::vector<size_t> only;
    std::vector<bool> seen(m_model->GetRoster().RecordCount(), false);
    for (size_t i = 0; i < m_characterList->LineCount(); ++i) {
        const int32_t number = m_characterList->GetLine(i).number;
        if (number < 1 || static_cast<size_t>(number) > seen.size() || seen[number - 1]) continue;
        seen[number - 1] = true;
        only.push_back(static_cast<size_t>(number - 1));
    }
    return only;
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
        return;
    }
    if (m_host) m_host->ShowStatus(wxString::Format(txt::kStatusTextDumpFormat, path));
}
