// Search as you type, "Search By" and the story filter.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "dialogs/documentedStories.h"

void CBRAXView::OnSearchByChange() {
    Roster& r = roster();
    const std::string text = GetSearchText();
    const int mode = m_searchBy->GetSelection() == wxNOT_FOUND ? kSearchLastName : m_searchBy->GetSelection();
    m_model->SetSearchMode(mode);
    if (mode != kSearchStory) {
        m_model->RebuildByDisplayMode();
        SetSearchText(std::string());
    } else if (text.empty() || text == "n/a") {
        r.BuildLastFirst();
        OnDocumentedStories();
        return;  // the chooser has filled the list, or reset it
    } else {
        r.FilterByStory(text, m_model->SeveralStories());
        if (r.DisplayList().empty()) {
            r.BuildLastFirst();
            OnDocumentedStories();
            return;
        }
    }
    FillCharacterList();
    if (m_characterList->LineCount() > 0) ShowSelectedCharacter();
    Refresh();
}

void CBRAXView::OnSearchByDoubleClick(wxCommandEvent&) {
    SetSearchText(std::string());
    OnSearchByChange();
}

void CBRAXView::OnSearchTextChange() {
    if (m_model->SearchMode() == kSearchStory) {
        OnSearchByChange();
        return;
    }
    const std::string text = GetSearchText();
    if (text.empty()) {
        // An emptied box goes back to every character by last name. Listing
        // them in the current mode first would only be replaced at once.
        OnReset();
        if (m_characterList->LineCount() > 0) return;  // the first is shown
    } else {
        roster().SearchByName(text);
        FillCharacterList();
    }
    // The list repaints itself; the fields show the first line's character.
    ShowSelectedCharacter();
}

void CBRAXView::OnReset() {
    ListEveryone();
    // Each control repaints what changed in it; the whole form need not.
    if (m_characterList->LineCount() > 0) ShowSelectedCharacter();
}

void CBRAXView::ListEveryone() {
    m_model->SetSearchMode(kSearchLastName);
    SetSearchText(std::string());
    // Selecting in the one-line list lays it out again: only when it changes.
    if (m_searchBy->GetSelection() != kSearchLastName) SelectSearchBy(kSearchLastName);
    roster().BuildLastFirst();
    FillCharacterList();
}

void CBRAXView::OnDocumentedStories() {
    documentedStories chooser;
    chooser.m_storyNames = roster().CollectStories();
    if (chooser.ShowModal() != wxID_OK) {
        OnReset();
        return;
    }
    m_model->SetSeveralStories(chooser.m_multiple);
    SelectSearchBy(kSearchStory);
    SetSearchText(chooser.m_chosen);
    OnSearchByChange();
}
