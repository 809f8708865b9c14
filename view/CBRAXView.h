#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "CharacterRecord.h"
#include "RosterFormats.h"
#include "FieldHistory.h"
#include "FieldText.h"
#include "form/FormModel.h"
#include "form/FormUi.h"

class CharacterListBox;
class FieldSearchWorker;
class FormHost;
class StepArrows;
namespace form {
struct DuRect;
}
class Roster;
enum class SaveResult;
class wxButton;
class wxContextMenuEvent;
class wxHtmlHelpController;
class wxHtmlEasyPrinting;
class wxMenu;
class wxListBox;
class wxMouseEvent;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The main form: the fourteen character fields, the character list, search
// and every menu command of the program. It keeps no character data and
// makes no rule: each handler runs a command of the form's model and then
// shows what the model's state says (ShowState, the one place that enables,
// shows or hides the form's controls). It is the user's side of the model
// (FormUi): its questions and dialogs, and the character being typed.
class CBRAXView : public wxPanel, private FormUi {
public:
    // `host` keeps the recent-file list and the menu bar; none in a form
    // without a frame.
    CBRAXView(wxWindow* parent, FormModel* model, FormHost* host = nullptr);
    ~CBRAXView() override;

    // The first update, after the document is new or a file was opened.
    void OnInitialUpdate();
    // Opens a roster file: `name` is the file name, `path` the full path.
    // False (with the message shown and everything as it was) when the file
    // cannot be read, is not a roster, or the user chose not to open it
    // (another window has it open, or a character being typed was kept).
    bool OpenRosterFile(const wxString& name, const wxString& path);
    // Opens a file of the recent-file list; one that has gone is taken off
    // the list after the load message.
    void OpenRecentFile(const wxString& path);
    // Asked before the window closes. A character being typed and a change
    // that could not be written are named, and the user may save them,
    // leave them, or go back (false: the window stays open).
    bool ConfirmExit();

    void FillCharacterList();
    void ShowSelectedCharacter();
    void SelectCharacter(int32_t number);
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
    // Reset without showing the first character: for commands that show
    // the one they changed.
    void ListEveryone();
    // Back to every character by last name, with the box empty and no
    // search under way, leaving the list as it is: for a caller that shows
    // a search at once.
    void ForgetSearch();
    void OnDocumentedStories();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnLockFile();
    void OnUnlockFile();
    void OnOpenBackup();
    // Web search: `kind` 0 dictionary, 1 Wikipedia, 2 Google, 3 thesaurus.
    void OnWebSearch(int kind);
    void OnCheckUpdates();
    // Export and text dump (view/ExportCommands.cpp).
    void OnFileExport();
    void OnTextDump();
    // Import of characters from CSV (view/ImportCommands.cpp).
    void OnFileImport();
    // Printing of character sheets (view/PrintCommands.cpp).
    void OnPrintPreview();
    void OnPrint();
    void OnPageSetup();
    // The Edit menu and the context menu, on the focused field
    // (view/EditCommands.cpp).
    void OnEditUndo();
    void OnEditRedo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    // The Tools menu (view/ToolsCommands.cpp).
    void OnAuthorEditMode();
    void OnAuthorIdSetup();
    void OnMemberIdList();
    // Help (view/HelpCommands.cpp).
    void OnHelp();

    // Chooses a command from the context menu: the popup, or in tests a
    // stand-in. Returns the command, or wxID_NONE. Returns the chooser that
    // was in place; an empty function restores the popup.
    using PopupChooser = std::function<int(wxWindow& owner, wxMenu& menu)>;
    static PopupChooser SetPopupChooser(PopupChooser chooser);

    // Rosters of at least this many characters are searched in "Any Field"
    // on another thread (tests set it low to see that path).
    static void SetBackgroundSearchFrom(size_t records);

    FormModel* GetModel() const { return m_model; }
    CharacterListBox* GetCharacterList() const { return m_characterList; }
    // The form's preferred client size: the template's size in dialog units.
    wxSize GetFormSize() const;
    // The smallest client size that shows every control without scrolling:
    // the template's width, with Notes and the list at their least height.
    wxSize GetMinFormSize() const;

private:
    Roster& roster();

    // Controls
    void CreateControls();
    wxTextCtrl* FieldCtrl(int index) const { return m_fields[index]; }
    void ApplyFieldFormat();
    void ClearFields();
    void ShowField(int index, const std::string& bytes);
    void ShowRecord(const CharacterRecord& record);
    void SetCount(size_t count);
    void FitCount();
    void SetSearchText(const std::string& text);
    std::string GetSearchText() const;
    void SelectSearchBy(int mode);
    // Sets every control of the form from the model's state: which buttons
    // show, which are enabled and what they read, whether the fields take
    // typing and the list and search may be used.
    void ShowState();

    // Adding and editing
    void BeginEntry(bool adding);
    // Presses the button that reads "Save"; true when the character was
    // committed (false: refused, and the form is still adding or editing).
    bool CommitEntry();
    // Before a command that would leave adding or editing: a character with
    // typed text is named and the user chooses to save it, leave it, or stay
    // (false).
    bool ResolvePendingEntry();
    wxString EntryName() const;

    // Writing, and showing what a write that found the file changed read.
    FormModel::WriteOutcome WriteRoster();
    void ShowIfReloaded();
    // Writes run in the background: the form shows how one ended once it
    // has, and Exit, New, Open and Save As first wait for the one under way.
    void WatchWrites();
    void OnWriteEnded();
    void SettleWrites();
    void RunSaveCommand(bool explicitSave);
    bool SaveRosterAs();

    // Reading
    // The name of the file at `path`, for messages.
    static wxString FileNameOf(const std::string& path);
    // `filterIndex`, when given, receives the index of the file type chosen.
    bool RunFileDialog(const wxString& title, const wxString& filter, long style, wxString& path,
                       const wxString& name = wxString(), int* filterIndex = nullptr);
    // Shows a roster the model has just opened.
    void ShowOpened();
    void TellIfDamaged();

    // The user's side of the model (view/FormAnswers.cpp).
    void Tell(FormNote note, const FormNoteArgs& args) override;
    bool OpenReadOnly(const std::string& name) override;
    Changed ChangedOnDisk(const std::string& name) override;
    ReloadLoss ReloadLoses(const std::string& name, size_t inFile, size_t inWindow, bool damaged) override;
    Pending UnsavedCharacter(bool adding) override;
    Unwritten ChangesNotSaved(const std::string& name) override;
    bool ConfirmDelete(const std::string& line) override;
    bool ChooseRosterFile(bool save, const std::string& proposed, std::string& path) override;
    bool ChoosePassword(std::string& password) override;
    void RosterFileNamed(const std::string& path) override;
    void Written(const std::string& name, size_t count, bool backupKept) override;
    void WriteUnderWay(const std::string& name, bool underWay) override;
    void WaitingForWrite(bool waiting) override;
    bool EntryChanged() override;
    bool ReadEntry(CharacterRecord& record) override;

    // Event handlers
    void OnEditButton(wxCommandEvent&) { OnEditButton(); }
    void OnAddButton(wxCommandEvent&) { OnAddButton(); }
    void OnClearButton(wxCommandEvent&) { OnClearButton(); }
    void OnDeleteButton(wxCommandEvent&) { OnDeleteButton(); }
    void OnBackButton(wxCommandEvent&) { OnBackButton(); }
    void OnCharacterDblClk(wxCommandEvent&);
    void OnCharacterSelChange(wxCommandEvent&);
    void OnSearchByChange(wxCommandEvent&);
    void OnSearchByDoubleClick(wxCommandEvent&);
    void OnSearchByWheel(wxMouseEvent& event);
    void StepSearchBy(int step);
    void OnCharacterListKey(wxKeyEvent& event);
    // Esc while adding or editing: back to viewing, as Back, after asking
    // about typed text.
    void OnEscapeKey(wxKeyEvent& event);
    // A key that would type, pressed in a field that does not take typing.
    void OnReadOnlyFieldKey(wxKeyEvent& event);
    // The fields' look: the theme's editable field, or read-only text.
    void ShowFieldsEditable(bool editable);

    // Placement: each control's place on the template and how it follows the
    // window when it grows (view/FormPlacement.cpp).
    enum class Anchor {
        Fixed,        // keeps its place in the Character Information group
        InfoGroup,    // the group: wider by the left share, taller
        Notes,        // wider by the left share, taller
        InfoBottom,   // the buttons and count below Notes: down
        ListGroup,    // right of the left share, wider by the right share, taller
        List,         // as its group, less what the Search group needs above
        SearchGroup,  // right and down, wider by the right share
        Search,       // right and down
    };
    struct Placed {
        wxWindow* window;
        wxRect rect;  // on the template, in pixels
        Anchor anchor;
    };
    wxWindow* Place(wxWindow* window, const form::DuRect& rect, Anchor anchor);
    void PlaceControls();
    void OnFormSize(wxSizeEvent& event);
    void OnSearchTextChange(wxCommandEvent&) { OnSearchTextChange(); }
    void OnReset(wxCommandEvent&) { OnReset(); }
    void OnDocumentedStories(wxCommandEvent&) { OnDocumentedStories(); }
    void OnFileNew(wxCommandEvent&) { OnFileNew(); }
    void OnFileOpen(wxCommandEvent&) { OnFileOpen(); }
    void OnFileSave(wxCommandEvent&) { OnFileSave(); }
    void OnFileSaveAs(wxCommandEvent&) { OnFileSaveAs(); }
    void OnLockFile(wxCommandEvent&) { OnLockFile(); }
    void OnUnlockFile(wxCommandEvent&) { OnUnlockFile(); }
    void OnOpenBackup(wxCommandEvent&) { OnOpenBackup(); }
    void OnWebSearch(wxCommandEvent& event);
    void OnCheckUpdates(wxCommandEvent&) { OnCheckUpdates(); }
    void OnUpdateLockFile(wxUpdateUIEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnUpdateUnlockFile(wxUpdateUIEvent& event);

    FormModel* m_model;
    FormHost* m_host;
    CharacterListBox* m_characterList = nullptr;  // 1000
    wxListBox* m_searchBy = nullptr;              // 1023
    StepArrows* m_searchByArrows = nullptr;
    std::vector<Placed> m_placed;
    wxButton* m_resetButton = nullptr;            // 1002
    wxButton* m_editButton = nullptr;             // 1016
    wxButton* m_addButton = nullptr;              // 1017
    wxButton* m_clearButton = nullptr;            // 1018
    wxButton* m_deleteButton = nullptr;           // 1020
    wxButton* m_backButton = nullptr;             // 1019
    wxTextCtrl* m_fields[14] = {};
    ShownField m_shown[14];          // what the program last put into each field
    wxTextCtrl* m_searchText = nullptr;           // 1048
    wxStaticText* m_count = nullptr;              // 1052
    wxStaticText* m_countLabel = nullptr;

    // ---- Export, Edit, Tools and Help commands
    bool ChooseExportFile(wxString& path, ExportFormat& format);
    wxString ExportFileName() const;
    // The roster's name as exports and printed pages name it.
    wxString RosterName() const;
    // Record indexes of the characters the list shows, in its order, each once.
    std::vector<size_t> ListedCharacters() const;
    void ImportRows(const std::vector<CharacterRecord>& records);
    // The characters to print (empty: nothing, or the user went back).
    std::vector<size_t> CharactersToPrint();
    wxHtmlEasyPrinting& Printing();
    wxString PrintPages(const std::vector<size_t>& which) const;
    bool ConfirmReplaceAddedName(const wxString& path);
    void AttachFieldHistories();
    void ResetHistory(wxTextCtrl* field);
    wxTextCtrl* FocusedText() const;
    FieldHistory* HistoryOf(const wxTextCtrl* field);
    bool CanEdit(int command);
    void ApplyHistory(wxTextCtrl* field, const FieldHistory::Change& change);
    void EditAsOneStep(wxTextCtrl* field, const std::function<void()>& edit);
    void PasteInto(wxTextCtrl* field);
    void RunEditCommand(int command);

    void OnFileExport(wxCommandEvent&) { OnFileExport(); }
    void OnTextDump(wxCommandEvent&) { OnTextDump(); }
    void OnFileImport(wxCommandEvent&) { OnFileImport(); }
    void OnUpdateImport(wxUpdateUIEvent& event);
    void OnPrintPreview(wxCommandEvent&) { OnPrintPreview(); }
    void OnPrint(wxCommandEvent&) { OnPrint(); }
    void OnPageSetup(wxCommandEvent&) { OnPageSetup(); }
    void OnUpdatePrint(wxUpdateUIEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // Spelling in the fields (view/SpellCommands.cpp).
    struct SpellTarget {
        wxTextCtrl* field = nullptr;  // none: the menu was not opened on a word
        long from = 0, to = 0;        // the word in the field
        std::vector<wxString> suggestions;
    };
    void AttachSpelling();
    void ShowSpelling();
    // Before the fields go: the checker lets go of them first.
    void DetachSpelling();
    SpellTarget AddSpellingItems(wxMenu& menu, const wxContextMenuEvent& event);
    bool RunSpellCommand(const SpellTarget& target, int command);
    void OnCheckSpelling(wxCommandEvent&);
    void OnUpdateCheckSpelling(wxUpdateUIEvent& event);
    bool m_spellChecking = false;  // the fields underline misspelled words
    void OnAuthorEditMode(wxCommandEvent&) { OnAuthorEditMode(); }
    // Shows or takes away the status bar's note that a guest cannot edit.
    void NoteGuest(bool guest);
    void OnAuthorIdSetup(wxCommandEvent&) { OnAuthorIdSetup(); }
    void OnMemberIdList(wxCommandEvent&) { OnMemberIdList(); }
    // The commands that have a handler but do nothing.
    void OnInertCommand(wxCommandEvent&) {}
    void OnHelp(wxCommandEvent&) { OnHelp(); }

    // ---- "Any Field" (view/AnyFieldCommands.cpp)
    void SearchAnyField();
    void StopAnyFieldSearch();
    void TakeAnyFieldBatch(uint64_t generation, const std::vector<uint32_t>& found, bool done);
    void ListQueuedFound();
    void ShowAnyFieldList(bool newSearch);
    void NoteNoMention();
    void ShowFirstMatch();
    void SelectMatch(size_t which);
    void StepMatch(int step);
    bool CanStepMatch() const;
    void OnFindNext(wxCommandEvent&) { StepMatch(1); }
    void OnFindPrevious(wxCommandEvent&) { StepMatch(-1); }
    void OnUpdateFind(wxUpdateUIEvent& event);
    std::vector<fieldsearch::Match> m_matches;  // in the fields of the character shown
    size_t m_match = 0;                          // the one selected
    bool m_noMentionNoted = false;               // the status bar says nothing was found
    // The search on another thread (shared, so that its type may stay
    // unknown here); it stops before the view goes.
    std::shared_ptr<FieldSearchWorker> m_fieldSearch;

    FieldHistory m_history[15];      // Undo and Redo of each field, then the search box
    bool m_applyingHistory = false;  // an Undo or Redo is putting its text in
    bool m_guestNoted = false;       // the status bar says a guest cannot edit
    struct HelpDeleter {
        void operator()(wxHtmlHelpController* help) const;
    };
    std::unique_ptr<wxHtmlHelpController, HelpDeleter> m_help;
    wxString m_helpBook;             // the book m_help has
    struct PrintingDeleter {
        void operator()(wxHtmlEasyPrinting* printing) const;
    };
    // One for the view's life, so that the page setup is kept.
    std::unique_ptr<wxHtmlEasyPrinting, PrintingDeleter> m_printing;

    class WriteWatch;
    struct WriteWatchDeleter {
        void operator()(WriteWatch* watch) const;
    };
    // Last: the word of ended writes stops before anything else goes.
    std::unique_ptr<WriteWatch, WriteWatchDeleter> m_writeWatch;

    wxDECLARE_EVENT_TABLE();
};
