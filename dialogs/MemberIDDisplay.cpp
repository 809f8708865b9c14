/*
 * Shows the character IDs in a single-selection list with OK as its only button. The constructor
 * places a lone OK below the list itself and lets the two-argument FinishLayout add only the
 * margins. InitControls sorts and fills the list each time the dialog is shown.
 */
#include "MemberIDDisplay.h"

#include <algorithm>

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "CodePage.h"
#include "Texts.h"
#include "platform/Accessible.h"
#include "platform/Cp1252.h"
#include "resource.h"

wxIMPLEMENT_CLASS(MemberIDDisplay, TvkrDialog);

MemberIDDisplay::MemberIDDisplay(wxWindow* parent)
    : TvkrDialog(parent, Text(txt::kMemberIdsCaption), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    m_list = new wxListBox(this, IDC_MEMBER_LIST, wxDefaultPosition, DuSize(183, 316), 0, nullptr,
                           wxLB_SINGLE | wxLB_NEEDED_SB);
    SetAccessibleName(m_list, Text(txt::kMemberIdsCaption));
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(m_list, 1, wxEXPAND);
    content->AddSpacer(DuY(3));
    content->Add(MakeButtons(Text(txt::kOK), false, wxHORIZONTAL), 0, wxALIGN_CENTER_HORIZONTAL);
    FinishLayout(content, wxSize(197, 347));
}

void MemberIDDisplay::InitControls() {
    std::vector<std::pair<std::string, const std::string*>> sorted;
    sorted.reserve(m_lines.size());
    // Pairs each line's sort key with a pointer into m_lines rather than a copy, so m_lines must
    // stay unchanged until the list is filled.
    for (const std::string& line : m_lines) sorted.emplace_back(cp1252::ListSortKey(line), &line);
    // A stable sort keeps lines with equal keys in their m_lines order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    wxArrayString lines;
    lines.reserve(sorted.size());
    for (const auto& entry : sorted) lines.push_back(FromCp1252(*entry.second));
    m_list->Set(lines);
    // With no lines nothing is selected and the list stays empty.
    if (!lines.empty()) m_list->SetSelection(0);
}
