// Search as you type, "Search By" and the story filter.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "CharacterListBox.h"
#include "Texts.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "dialogs/documentedStories.h"

void CBRAXView::OnSearchByChange() {
    const int mode = m_searchBy->GetSelection() == wxNOT_FOUND ? kSearchLastName : m_searchBy->GetSelection();
    const FormModel::SearchOutcome outcome = m_model->ChangeSearchBy(mode, GetSearchText());
    if (mode == kSearchAnyField) {
        // The text typed stays, and is looked for everywhere.
        SearchAnyField();
        return;
    }
    StopAnyFieldSearch();
    NoteNoMention();
    if (mode != kSearchStory) SetSearchText(std::string());
    if (outcome == FormModel::SearchOutcome::ChooseStory) {
        OnDocumentedStories();
        return;  // the chooser has filled the list, or reset it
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
    if (m_model->SearchMode() == kSearchAnyField) {
        SearchAnyField();
        return;
    }
    const std::string text = GetSearchText();
    if (text.empty()) {
        // An emptied box goes back to every character by last name. Listing
        // them in the current mode first would only be replaced at once.
        OnReset();
        if (m_characterList->LineCount() > 0) return;  // the first is shown
    } else {
        m_model->SearchByName(text);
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
    ForgetSearch();
    FillCharacterList();
}

void CBRAXView::ForgetSearch() {
    StopAnyFieldSearch();
    m_model->ListEveryone();
    NoteNoMention();
    SetSearchText(std::string());
    // Selecting in the one-line list lays it out again: only when it changes.
    if (m_searchBy->GetSelection() != kSearchLastName) SelectSearchBy(kSearchLastName);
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
