#pragma once
#include <string>

#include <wx/panel.h>

#include "CharacterRecord.h"

class CBRAXDoc;
class CharacterListBox;
class Roster;
class wxButton;
class wxListBox;
class wxMouseEvent;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The main form: the fourteen character fields, the character list, search
// and every menu command of the program. It keeps no character data: each
// handler works on the document's roster and refills the list from the
// roster's display list.
class CBRAXView : public wxPanel {
public:
    CBRAXView(wxWindow* parent, CBRAXDoc* doc);

    // The first update, after the document is new or a file was opened.
    void OnInitialUpdate();
    // Opens a roster file: `name` is the file name, `path` the full path.
    // False (with the message shown and everything as it was) when the file
    // cannot be read.
    bool OpenRosterFile(const wxString& name, const wxString& path);
    void SetEditButtons(bool locked);

    void FillCharacterList();
    void ShowSelectedCharacter();
    bool CommitNewCharacter();
    bool CommitEditedCharacter();

    // Command bodies, also reachable through the menu and the buttons.
    void OnAddButton();
    void OnEditButton();
    void OnClearButton();
    void OnDeleteButton();
    void OnBackButton();
    void OnSearchByChange();
    void OnSearchTextChange();
    void OnReset();
    void OnDocumentedStories();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnLockFile();
    void OnUnlockFile();

    CBRAXDoc* GetDocument() const { return m_doc; }
    CharacterListBox* GetCharacterList() const { return m_characterList; }
    // The form's preferred client size: the template's size in dialog units.
    wxSize GetFormSize() const;

private:
    Roster& roster();

    // Controls
    void CreateControls();
    wxTextCtrl* FieldCtrl(int index) const { return m_fields[index]; }
    void ApplyFieldFormat();
    void SetFieldsEditable(bool editable);
    void ClearFields();
    void ShowRecord(const CharacterRecord& record);
    // Reads every field into `record`; false (after telling the user and
    // focusing the field) when a field holds text the file cannot store.
    bool ReadFields(CharacterRecord& record);
    void SetCount(size_t count);
    void SetSearchText(const std::string& text);
    std::string GetSearchText() const;
    void SelectSearchBy(int mode);
    void SetSearchMode(int mode);
    void SetTitleLocked(bool locked);
    void EnableEditAndDelete();

    // Commands
    void BeginEntry(wxButton* pressed, wxButton* other);
    void EndEntry(wxButton* pressed, const char* label, wxButton* other);
    void LeaveEditing();
    void RunSaveCommand(bool explicitSave);
    bool WriteRoster();
    void KeepEarlierWorkFile();
    void RebuildByDisplayMode();
    bool ChooseFile(bool save, wxString& name, wxString& path);

    // Event handlers
    void OnEditButton(wxCommandEvent&) { OnEditButton(); }
    void OnAddButton(wxCommandEvent&) { OnAddButton(); }
    void OnClearButton(wxCommandEvent&) { OnClearButton(); }
    void OnDeleteButton(wxCommandEvent&) { OnDeleteButton(); }
    void OnBackButton(wxCommandEvent&) { OnBackButton(); }
    void OnCharacterDblClk(wxCommandEvent&);
    void OnCharacterSelChange(wxCommandEvent&);
    void OnSearchByChange(wxCommandEvent&) { OnSearchByChange(); }
    void OnSearchByDoubleClick(wxCommandEvent&);
    void OnSearchByWheel(wxMouseEvent& event);
    void OnSearchTextChange(wxCommandEvent&) { OnSearchTextChange(); }
    void OnReset(wxCommandEvent&) { OnReset(); }
    void OnDocumentedStories(wxCommandEvent&) { OnDocumentedStories(); }
    void OnFileNew(wxCommandEvent&) { OnFileNew(); }
    void OnFileOpen(wxCommandEvent&) { OnFileOpen(); }
    void OnFileSave(wxCommandEvent&) { OnFileSave(); }
    void OnFileSaveAs(wxCommandEvent&) { OnFileSaveAs(); }
    void OnLockFile(wxCommandEvent&) { OnLockFile(); }
    void OnUnlockFile(wxCommandEvent&) { OnUnlockFile(); }
    void OnUpdateLockFile(wxUpdateUIEvent& event);
    void OnUpdateUnlockFile(wxUpdateUIEvent& event);
    void OnUpdateNotYetAvailable(wxUpdateUIEvent& event);

    CBRAXDoc* m_doc;
    CharacterListBox* m_characterList = nullptr;  // 1000
    wxListBox* m_searchBy = nullptr;              // 1023
    wxButton* m_resetButton = nullptr;            // 1002
    wxButton* m_editButton = nullptr;             // 1016
    wxButton* m_addButton = nullptr;              // 1017
    wxButton* m_clearButton = nullptr;            // 1018
    wxButton* m_deleteButton = nullptr;           // 1020
    wxButton* m_backButton = nullptr;             // 1019
    bool m_severalStories = false;
    bool m_workFileClaimed = false;  // this untitled roster has written its working file
    wxTextCtrl* m_fields[14] = {};
    wxTextCtrl* m_searchText = nullptr;           // 1048
    wxStaticText* m_count = nullptr;              // 1052
    wxStaticText* m_countLabel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
