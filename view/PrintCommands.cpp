// File > Print Preview..., Print... and Page Setup...: character sheets laid
// out as the HTML export lays them out, the roster's name and the page
// numbers at the foot of every page.
#include "CBRAXView.h"

#include <wx/html/htmprint.h>
#include <wx/print.h>

#include "CharacterListBox.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/MessageBox.h"

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

wxString EscapedHtml(const wxString& text) {
    wxString out;
    for (wxUniChar c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

void CBRAXView::PrintingDeleter::operator()(wxHtmlEasyPrinting* printing) const { delete printing; }

wxHtmlEasyPrinting& CBRAXView::Printing() {
    if (!m_printing) m_printing.reset(new wxHtmlEasyPrinting(Utf8(txt::kPrintingName), wxGetTopLevelParent(this)));
    m_printing->SetFooter(wxString::Format(Utf8(txt::kPrintFooterFormat), EscapedHtml(RosterName())));
    return *m_printing;
}

// The selected character, or every character the list shows: asked when
// both are there and differ.
std::vector<size_t> CBRAXView::CharactersToPrint() {
    std::vector<size_t> listed = ListedCharacters();
    if (listed.empty()) {
        TvkrMessageBox(Utf8(txt::kPrintNothing), Utf8(txt::kPrintWhichCaption), wxOK | wxICON_INFORMATION, this);
        return {};
    }
    const int line = m_characterList->GetSelection();
    if (line == wxNOT_FOUND || listed.size() == 1) return listed;
    const wxString question = wxString::Format(Utf8(txt::kPrintWhichQuestion), listed.size());
    const int answer =
        TvkrMessageBox(question, Utf8(txt::kPrintWhichCaption), wxYES_NO | wxCANCEL | wxICON_QUESTION, this,
                       MessageButtons{Utf8(txt::kPrintSelected), Utf8(txt::kPrintListed), wxString()});
    if (answer == wxID_CANCEL) return {};
    if (answer == wxID_NO) return listed;
    return {static_cast<size_t>(m_characterList->GetLine(line).number - 1)};
}

// Every field, whatever the export was last set to: a sheet is the whole
// character.
wxString CBRAXView::PrintPages(const std::vector<size_t>& which) const {
    ExportFlags every;
    every.fill(true);
    const std::string title(RosterName().utf8_str());
    return wxString::FromUTF8(ExportText(ExportFormat::Html, m_model->GetRoster(), every, &which, title));
}

void CBRAXView::OnPrintPreview() {
    const std::vector<size_t> which = CharactersToPrint();
    if (which.empty()) return;
    if (!Printing().PreviewText(PrintPages(which))) return;
    // The preview opens at the toolkit's small default size: a page is only
    // readable when it takes most of the main window.
    wxWindow* main = wxGetTopLevelParent(this);
    for (wxWindow* window : wxTopLevelWindows) {
        auto* preview = wxDynamicCast(window, wxPreviewFrame);
        if (!preview || !main) continue;
        const wxRect area = main->GetRect();
        preview->SetSize(area.x + area.width / 16, area.y + area.height / 16, area.width * 7 / 8, area.height * 7 / 8);
    }
}

void CBRAXView::OnPrint() {
    const std::vector<size_t> which = CharactersToPrint();
    if (which.empty()) return;
    Printing().PrintText(PrintPages(which));
}

void CBRAXView::OnPageSetup() { Printing().PageSetup(); }

void CBRAXView::OnUpdatePrint(wxUpdateUIEvent& event) { event.Enable(m_characterList->LineCount() > 0); }
