/*
 * Builds a resizable preview of an import from lines the owner has already worded: a summary, a
 * wrapped note on ignored columns, a header chosen by whether any row was refused, and the list of
 * refused rows. It has no members to fill or read back, so its only result is the return code.
 */
#include "ImportPreview.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Texts.h"
#include "resource.h"

wxIMPLEMENT_CLASS(ImportPreview, TvkrDialog);

ImportPreview::ImportPreview(wxWindow* parent, const wxString& summary, const wxString& ignored,
                             const std::vector<wxString>& refused, bool canAdd)
    : TvkrDialog(parent, Text(txt::kImportPreviewCaption), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    auto* content = new wxBoxSizer(wxVERTICAL);
    m_summary = new wxStaticText(this, IDC_IMPORT_SUMMARY, summary);
    content->Add(m_summary, 0, wxBOTTOM, DuY(4));
    m_ignored = new wxStaticText(this, IDC_IMPORT_IGNORED, ignored);
    m_ignored->Wrap(DuX(240));
    content->Add(m_ignored, 0, wxBOTTOM, DuY(6));
    wxArrayString lines;
    for (const wxString& line : refused) lines.push_back(line);
    content->Add(new wxStaticText(this, wxID_ANY,
                                  Text(refused.empty() ? txt::kImportNoneRefused : txt::kImportRefusedHeader)),
                 0, wxBOTTOM, DuY(2));
    // Wide enough for the longest reason where the screen allows: GTK's list
    // has no horizontal scroll bar, so a cut line could not be read.
    int widest = DuX(240);
    for (const wxString& line : refused) widest = std::max(widest, GetTextExtent(line).x + DuX(16));
    const wxWindow* screenOf = parent ? parent : static_cast<wxWindow*>(this);
    // Each line needs its text width plus 16 dialog units, with 240 units as the least. The result
    // is capped at four fifths of the usable width of the parent's screen, so a 1000-pixel-wide
    // area holds the list to 800 pixels.
    widest = std::min(widest, wxDisplay(screenOf).GetClientArea().width * 4 / 5);
    // An empty list stays 24 dialog units tall, otherwise 100. Its proportion of 1 gives it any
    // height added by resizing.
    m_refused = new wxListBox(this, IDC_IMPORT_REFUSED, wxDefaultPosition,
                              wxSize(widest, DuY(refused.empty() ? 24 : 100)), lines,
                              wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB);
    content->Add(m_refused, 1, wxEXPAND);
    FinishLayout(content, wxSize(250, 60), Text(txt::kImportButton));
    // Nothing to add: only Cancel means anything.
    if (auto* ok = wxDynamicCast(FindWindow(wxID_OK), wxButton); ok && !canAdd) {
        ok->Disable();
        if (auto* cancel = FindWindow(wxID_CANCEL)) cancel->SetFocus();
    }
}
