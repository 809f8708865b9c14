// File > Import Characters...: characters read from a CSV file, shown in a
// preview first, then added in one write, or not at all.
#include "CBRAXView.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "CsvImport.h"
#include "RosterFormats.h"
#include "Texts.h"
#include "dialogs/ImportPreview.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

namespace {

// The texts are stored as UTF-8 bytes, so each one is converted before formatting.
wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// Why nothing could be read from the file named `name`.
wxString FileErrorText(const csvimport::Result& result, const wxString& name) {
    using csvimport::FileError;
    // Only the row-too-long and unclosed-quote texts use these two numbers.
    const size_t row = result.errorPlace.row, line = result.errorPlace.line;
    switch (result.error) {
        case FileError::Empty: return wxString::Format(Utf8(txt::kImportEmptyFormat), name);
        case FileError::TooLarge: return wxString::Format(Utf8(txt::kImportTooLargeFormat), name);
        case FileError::RowTooLong: return wxString::Format(Utf8(txt::kImportRowTooLongFormat), name, row, line);
        case FileError::UnclosedQuote:
            return wxString::Format(Utf8(txt::kImportUnclosedQuoteFormat), name, row, line);
        case FileError::NotCsv: return wxString::Format(Utf8(txt::kImportNotCsvFormat), name);
        // Both fall through to the generic cannot-read text after the switch.
        case FileError::CannotRead:
        case FileError::None: break;
    }
    return wxString::Format(Utf8(txt::kImportCannotReadFormat), name);
}

// At least four hex digits: 0x20AC gives "U+20AC", while 0x1F600 gives "U+1F600".
wxString CodeOf(char32_t c) { return wxString::Format("U+%04X", static_cast<unsigned>(c)); }

wxString ProblemText(const csvimport::RefusedRow& row) {
    using csvimport::RowProblem;
    const wxString field = Utf8(FieldLabel(row.field));
    switch (row.problem) {
        case RowProblem::TooManyValues: return wxString::Format(Utf8(txt::kImportTooManyValuesFormat), row.count);
        case RowProblem::NoName: return Utf8(txt::kImportNoName);
        case RowProblem::NotInCodePage: {
            // The character itself is shown next to its code, so the user can find it in the file.
            const wxString shown(wxUniChar(static_cast<wxUint32>(row.character)));
            return wxString::Format(Utf8(txt::kImportNotInCodePageFormat), field, shown, CodeOf(row.character));
        }
        case RowProblem::LineBreakInLine: return wxString::Format(Utf8(txt::kImportLineBreakFormat), field);
        case RowProblem::UnstorableByte:
            return wxString::Format(Utf8(txt::kImportUnstorableFormat), field, CodeOf(row.character));
    }
    return wxString();
}

wxString RefusedText(const csvimport::RefusedRow& row) {
    const csvimport::RowPlace& at = row.place;
    if (at.line == at.row) return wxString::Format(Utf8(txt::kImportRowFormat), at.row, ProblemText(row));
    return wxString::Format(Utf8(txt::kImportRowLineFormat), at.row, at.line, ProblemText(row));
}

wxString SummaryText(size_t count) {
    if (count == 0) return Utf8(txt::kImportWillAddNone);
    if (count == 1) return Utf8(txt::kImportWillAddOne);
    return wxString::Format(Utf8(txt::kImportWillAddFormat), count);
}

// Two ignored columns, say Age in column 3 and a second Name in column 5, become one
// comma-separated list. The duplicate uses its own format, and the list is wrapped in
// kImportIgnoredFormat.
wxString IgnoredText(const std::vector<csvimport::IgnoredColumn>& ignored) {
    if (ignored.empty()) return Utf8(txt::kImportNoneIgnored);
    wxString list;
    for (const csvimport::IgnoredColumn& column : ignored) {
        if (!list.empty()) list += ", ";
        const char* format = column.duplicate ? txt::kImportIgnoredDuplicateFormat : txt::kImportIgnoredColumnFormat;
        list += wxString::Format(Utf8(format), wxString::FromUTF8(column.name), column.column);
    }
    return wxString::Format(Utf8(txt::kImportIgnoredFormat), list);
}

}  // namespace

void CBRAXView::OnFileImport() {
    // A character being added or edited is settled first; if the user cancels that, no file is
    // asked for.
    if (!ResolvePendingEntry()) return;
    wxString path;
    if (!RunFileDialog(Utf8(txt::kImportDialogTitle), txt::kImportFileFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST, path))
        return;
    // Rows are read with kDefaultStory as the import's default story.
    const csvimport::Result result = csvimport::ReadFile(ToFsPath(path), csvimport::Options{txt::kDefaultStory});
    if (result.error != csvimport::FileError::None) {
        // Only the file's own name, shortened, goes into the message, not its folder.
        const wxString name = ShortenForMessage(wxFileName(path).GetFullName());
        TvkrMessageBox(FileErrorText(result, name), Utf8(txt::kImportFailedCaption), wxOK | wxICON_ERROR, this);
        return;
    }
    std::vector<wxString> refused;
    for (const csvimport::RefusedRow& row : result.refused) refused.push_back(RefusedText(row));
    ImportPreview preview(this, SummaryText(result.accepted.size()), IgnoredText(result.ignored), refused,
                          !result.accepted.empty());
    // Even an OK adds nothing when no row was accepted.
    if (preview.ShowModal() != wxID_OK || result.accepted.empty()) return;

    std::vector<CharacterRecord> records;
    records.reserve(result.accepted.size());
    for (const csvimport::AcceptedRow& row : result.accepted) records.push_back(row.record);
    ImportRows(records);
}

// Adds the records in one write; a write that fails or finds the file changed
// adds none (the model told the user why).
void CBRAXView::ImportRows(const std::vector<CharacterRecord>& records) {
    // Taken before the import, so the first new character can be found afterwards.
    const size_t before = roster().RecordCount();
    const FormModel::WriteOutcome outcome = m_model->Import(records, *this);
    // Runs whatever the outcome, since the write may have found the file changed and read it
    // again.
    ShowIfReloaded();
    // A background write that has begun counts as success here; any other outcome leaves the list
    // as it was.
    if (outcome == FormModel::WriteOutcome::Written || outcome == FormModel::WriteOutcome::Started) {
        ListEveryone();
        // Selects the number after the old count: with 12 characters before the import, number 13.
        SelectCharacter(static_cast<int32_t>(before + 1));
    }
    ShowState();
}

// A read-only or locked roster and a guest take no new characters.
void CBRAXView::OnUpdateImport(wxUpdateUIEvent& event) {
    // Enabled only while the entry buttons are shown and the roster can be written.
    event.Enable(m_model->State().entryButtonsShown && !m_model->IsReadOnly());
}
