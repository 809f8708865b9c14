#include "CWebSearch.h"

#include <iterator>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Texts.h"
#include "WebSearch.h"
#include "platform/Accessible.h"
#include "platform/Shell.h"
#include "resource.h"

wxIMPLEMENT_CLASS(CWebSearch, TvkrDialog);

CWebSearch::CWebSearch(wxWindow* parent)
    : TvkrDialog(parent, Text(txt::kWebSearchCaption), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    m_text = new wxTextCtrl(this, IDC_WEB_SEARCH_TEXT);
    // As wide as the template has it, as tall as the theme needs.
    m_text->SetMinSize(wxSize(DuX(172), -1));
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(m_text, 0, wxEXPAND);
    FinishLayout(content, wxSize(186, 48), Text(txt::kWebSearchGo));
    m_text->SetFocus();
}

void CWebSearch::InitControls() {
    if (m_searchKind >= 0 && m_searchKind < static_cast<int>(std::size(txt::kWebSearchCaptions)))
        SetTitle(Text(txt::kWebSearchCaptions[m_searchKind]));
    // The box has no label: the title says what it searches.
    SetAccessibleName(m_text, GetTitle());
}

// Opens the page whatever the browser makes of it: there is nothing to tell
// the user that the browser would not show better.
void CWebSearch::OnOK() {
    const std::string url = WebSearchUrl(m_searchKind, std::string(m_text->GetValue().utf8_str()));
    if (!url.empty()) ShellOpenUrl(wxString::FromUTF8(url));
    EndWith(wxID_OK);
}
