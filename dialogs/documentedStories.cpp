#include "documentedStories.h"

#include <algorithm>
#include <numeric>

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "CodePage.h"
#include "Texts.h"
#include "platform/Accessible.h"
#include "platform/Cp1252.h"
#include "resource.h"

wxIMPLEMENT_CLASS(documentedStories, TvkrDialog);

documentedStories::documentedStories(wxWindow* parent)
    : TvkrDialog(parent, Text(txt::kStoriesCaption), wxCAPTION) {
    // The GTK list replaces the selection on a plain click; clicks are
    // handled below so that each one toggles its line instead.
    m_storyList = new wxListBox(this, IDC_STORY_LIST, wxDefaultPosition, DuSize(172, 157), 0, nullptr,
                                wxLB_MULTIPLE);
    SetAccessibleName(m_storyList, Text(txt::kStoriesCaption));
    m_storyList->Bind(wxEVT_LEFT_DOWN, &documentedStories::OnListMouseDown, this);
    m_storyList->Bind(wxEVT_LEFT_DCLICK, &documentedStories::OnListDoubleClick, this);

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(m_storyList, 1, wxEXPAND);
    FinishLayout(content, wxSize(186, 188), Text(txt::kOK));
}

void documentedStories::InitControls() {
    std::vector<std::string> keys;
    keys.reserve(m_storyNames.size());
    // Sorted as the character list is.
    for (const std::string& name : m_storyNames) keys.push_back(cp1252::ListSortKey(name));
    m_lineToName.resize(m_storyNames.size());
    std::iota(m_lineToName.begin(), m_lineToName.end(), size_t{0});
    std::stable_sort(m_lineToName.begin(), m_lineToName.end(),
                     [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });

    wxArrayString lines;
    lines.reserve(m_lineToName.size());
    for (size_t index : m_lineToName) lines.push_back(FromCp1252(m_storyNames[index]));
    m_storyList->Set(lines);
    if (!lines.empty()) m_storyList->SetSelection(0);
}

void documentedStories::OnOK() {
    if (m_storyList->IsEmpty()) return;

    wxArrayInt selected;
    m_storyList->GetSelections(selected);
    std::sort(selected.begin(), selected.end());

    if (selected.size() == 1) {
        // A lone blank or empty line cannot be filtered by; wait for another
        // choice.
        m_chosen = NameAt(selected[0]);
        if (m_chosen == " " || m_chosen.empty()) return;
        EndWith(wxID_OK);
        return;
    }

    m_multiple = true;
    m_chosen.clear();
    for (int line : selected) {
        const std::string& name = NameAt(line);
        if (name == " ") continue;
        m_chosen += name;
        m_chosen += ',';
    }
    EndWith(wxID_OK);
}

void documentedStories::OnListMouseDown(wxMouseEvent& event) {
    const int line = m_storyList->HitTest(event.GetPosition());
    if (line == wxNOT_FOUND) {
        event.Skip();
        return;
    }
    if (m_storyList->IsSelected(line))
        m_storyList->Deselect(line);
    else
        m_storyList->SetSelection(line);
    m_storyList->SetFocus();
}

// Each press of a double click has already toggled its line; the list's own
// double-click handling would select again.
void documentedStories::OnListDoubleClick(wxMouseEvent& event) {
    if (m_storyList->HitTest(event.GetPosition()) == wxNOT_FOUND) event.Skip();
}
