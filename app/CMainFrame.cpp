#include "CMainFrame.h"

#include <algorithm>
#include <vector>

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "Art.h"
#include "RecentFiles.h"
#include "CBRAXDoc.h"
#include "platform/SpellCheck.h"
#include "view/CBRAXView.h"
#include "Texts.h"
#include "resource.h"

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_IDLE(CMainFrame::OnIdleIndicators)
    EVT_CHAR_HOOK(CMainFrame::OnKeyIndicators)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnAppExit)
    EVT_CLOSE(CMainFrame::OnCloseWindow)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, CMainFrame::OnRecentFile)
wxEND_EVENT_TABLE()

namespace {

constexpr int kInitialWidth = 650;
constexpr int kInitialHeight = 700;

// The keys of the commands. The first key of a command that has a menu item
// is the one its item shows; the others are alternatives the help lists.
constexpr struct {
    int flags;
    int key;
    int command;
} kKeys[] = {
    {wxACCEL_CTRL, 'N', ID_FILE_NEW},
    {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
    {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ID_FILE_SAVE_AS},
    {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
    {wxACCEL_CTRL, 'Q', ID_APP_EXIT},
    {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
    {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    // Redo as this desktop's programs offer it.
    {wxACCEL_CTRL, 'Y', ID_EDIT_REDO},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', ID_EDIT_REDO},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
    {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
    {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
    {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
    {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
    {wxACCEL_NORMAL, WXK_F1, ID_HELP_CONTENTS},
    {wxACCEL_NORMAL, WXK_F3, ID_FIND_NEXT},
    {wxACCEL_SHIFT, WXK_F3, ID_FIND_PREVIOUS},
    // The form has no panes: these reach no handler and change nothing.
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
    {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
};

// An item's label with the key that runs its command, as the menu shows it.
// GTK runs a menu key only when the focused control and the frame's table
// have not, so a key shown here acts once.
wxString ItemLabel(int command, const char* text) {
    for (const auto& k : kKeys)
        if (k.command == command) return wxString(text) + '\t' + wxAcceleratorEntry(k.flags, k.key).ToRawString();
    return text;
}

// One menu entry: a command, or a separator where id is 0.
struct MenuEntry {
    int id;
    const char* text;
    const char* prompt;
};
constexpr MenuEntry kSeparator = {0, nullptr, nullptr};

wxMenu* MakeMenu(std::initializer_list<MenuEntry> entries) {
    auto* menu = new wxMenu;
    for (const MenuEntry& e : entries) {
        if (e.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(e.id, ItemLabel(e.id, e.text), e.prompt ? e.prompt : "");
    }
    return menu;
}

wxMenuBar* MakeMainMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(MakeMenu({{ID_FILE_NEW, txt::kItemNew, txt::kPromptNew},
                          {ID_FILE_OPEN, txt::kItemOpen, txt::kPromptOpen},
                          {ID_FILE_SAVE, txt::kItemSave, txt::kPromptSave},
                          {ID_FILE_SAVE_AS, txt::kItemSaveAs, txt::kPromptSaveAs},
                          {ID_FILE_EXPORT, txt::kItemExport, txt::kPromptExport},
                          {ID_FILE_IMPORT, txt::kItemImport, txt::kPromptImport},
                          kSeparator,
                          {ID_FILE_PAGE_SETUP, txt::kItemPageSetup, txt::kPromptPageSetup},
                          {ID_FILE_PRINT_PREVIEW, txt::kItemPrintPreview, txt::kPromptPrintPreview},
                          {ID_FILE_PRINT, txt::kItemPrint, txt::kPromptPrint},
                          kSeparator,
                          {ID_FILE_OPEN_BACKUP, txt::kItemOpenBackup, txt::kPromptOpenBackup},
                          kSeparator,
                          {ID_APP_EXIT, txt::kItemExit, txt::kPromptExit}}),
                txt::kMenuFile);
    wxMenu* edit = MakeMenu({{ID_EDIT_UNDO, txt::kItemUndo, txt::kPromptUndo},
                             {ID_EDIT_REDO, txt::kItemRedo, txt::kPromptRedo},
                             kSeparator,
                             {ID_EDIT_CUT, txt::kItemCut, txt::kPromptCut},
                             {ID_EDIT_COPY, txt::kItemCopy, txt::kPromptCopy},
                             {ID_EDIT_PASTE, txt::kItemPaste, txt::kPromptPaste}});
    edit->AppendSeparator();
    // Without the library or a dictionary the item is disabled and says why.
    edit->AppendCheckItem(ID_EDIT_CHECK_SPELLING, txt::kItemCheckSpelling,
                          spell::Available() ? txt::kPromptCheckSpelling : txt::kPromptSpellingMissing);
    bar->Append(edit, txt::kMenuEdit);
    bar->Append(MakeMenu({{ID_LOCK_FILE, txt::kItemLockFile, txt::kPromptLockFile},
                          {ID_UNLOCK_FILE, txt::kItemUnlockFile, txt::kPromptUnlockFile}}),
                txt::kMenuSecurity);

    wxMenu* search = MakeMenu({{ID_DOCUMENTED_STORIES, txt::kItemDocumentedStories, txt::kPromptDocumentedStories},
                               kSeparator,
                               {ID_FIND_NEXT, txt::kItemFindNext, txt::kPromptFindNext},
                               {ID_FIND_PREVIOUS, txt::kItemFindPrevious, txt::kPromptFindPrevious},
                               kSeparator});
    search->AppendSubMenu(MakeMenu({{ID_SEARCH_WIKIPEDIA, txt::kItemWikipedia, txt::kPromptWikipedia},
                                    {ID_SEARCH_GOOGLE, txt::kItemGoogle, txt::kPromptGoogle},
                                    {ID_SEARCH_DICTIONARY, txt::kItemDictionary, txt::kPromptDictionary},
                                    {ID_SEARCH_THESAURUS, txt::kItemThesaurus, txt::kPromptThesaurus}}),
                          txt::kMenuWebSearch);
    bar->Append(search, txt::kMenuSearch);

    // The "Tool Section" the author edit mode's message sends the user to.
    bar->Append(MakeMenu({{ID_AUTHOR_EDIT_MODE, txt::kItemAuthorEditMode, txt::kPromptAuthorEditMode},
                          {ID_AUTHOR_ID_SETUP, txt::kItemAuthorIdSetup, txt::kPromptAuthorIdSetup},
                          {ID_MEMBER_ID_LIST, txt::kItemMemberIdList, txt::kPromptMemberIdList},
                          kSeparator,
                          {ID_TEXT_DUMP, txt::kItemTextDump, txt::kPromptTextDump}}),
                txt::kMenuTools);

    bar->Append(MakeMenu({{ID_HELP_CONTENTS, txt::kItemHelp, txt::kPromptHelp},
                          kSeparator,
                          {ID_CHECK_UPDATES, txt::kItemCheckUpdates, txt::kPromptCheckUpdates},
                          kSeparator,
                          {ID_APP_ABOUT, txt::kItemAbout, txt::kPromptAbout}}),
                txt::kMenuHelp);
    return bar;
}

wxAcceleratorTable MakeAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& k : kKeys) entries.emplace_back(k.flags, k.key, k.command);
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

// The lock-key panes after the message pane, in pane order.
struct Indicator {
    wxKeyCode key;
    txt::UiText text;
};
constexpr Indicator kIndicators[] = {
    {WXK_CAPITAL, txt::kIndicatorCaps},
    {WXK_NUMLOCK, txt::kIndicatorNum},
    {WXK_SCROLL, txt::kIndicatorScrl},
};
static_assert(WXSIZEOF(kIndicators) == CMainFrame::kPaneCount - 1);

}  // namespace

CMainFrame::CMainFrame(CBRAXDoc* doc)
    : wxFrame(nullptr, wxID_ANY, txt::kWindowTitle, wxDefaultPosition, wxSize(kInitialWidth, kInitialHeight)), m_doc(doc) {
    SetIcons(AppIconBundle());
    CreateMenuAndAccelerators();
    m_toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TOP);
    CreateToolBarTools();
    CreateStatusBarPanes();
    // The form never gets smaller than its least size: a frame smaller still
    // (a small screen) scrolls it, so that no control is out of reach.
    m_scroller = new wxScrolledWindow(this, wxID_ANY);
    m_view = new CBRAXView(m_scroller, doc, this);
    m_view->SetMinSize(m_view->GetMinFormSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_view, 1, wxEXPAND);
    m_scroller->SetSizer(sizer);
    m_scroller->SetScrollRate(10, 10);
    Bind(wxEVT_DISPLAY_CHANGED, &CMainFrame::OnDisplayChanged, this);
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        FitMinSizeToScreen();  // it may be on another screen now
        event.Skip();
    });
    m_doc->AttachFrame(this);
    if (RecentFiles* recent = InstalledRecentFiles()) recent->SetOnChange([this] { RefreshRecentFiles(); });
    RefreshRecentFiles();
}

CMainFrame::~CMainFrame() {
    if (RecentFiles* recent = InstalledRecentFiles()) recent->SetOnChange(nullptr);
    m_doc->AttachFrame(nullptr);
}

void CMainFrame::RememberFile(const wxString& path) { AddRecentFile(path); }

void CMainFrame::ForgetFile(const wxString& path) {
    if (RecentFiles* recent = InstalledRecentFiles()) recent->Remove(path);
}

void CMainFrame::ShowStatus(const wxString& text) { SetStatusText(text, kPaneMessage); }

void CMainFrame::CreateMenuAndAccelerators() {
    SetMenuBar(MakeMainMenu());
    SetAcceleratorTable(MakeAccelerators());
}

// A fresh copy of the main menu, as entering author edit mode gives it. The
// old menu is kept until the window goes: the command that asked for the new
// one may have come from it and still be running.
void CMainFrame::ResetMenuBar() {
    m_retiredMenuBars.emplace_back(GetMenuBar());
    m_recentSeparator = nullptr;  // it went with the old menu
    SetMenuBar(MakeMainMenu());
    RefreshRecentFiles();
}

namespace {

// The status bar wx draws itself (all but Windows') paints a field the moment
// its text changes, so a command that says "Writing …" waited for that paint
// and the window was then drawn a second time. Here the field is drawn with
// the rest of the window; a caller about to hold the window updates it itself.
class StatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
#ifndef __WXMSW__
    void DoUpdateStatusText(int number) override {
        wxRect field;
        if (GetFieldRect(number, field)) RefreshRect(field);
    }
#endif
};

}  // namespace

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) {
    auto* bar = new StatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void CMainFrame::CreateStatusBarPanes() {
    m_statusBar = CreateStatusBar(kPaneCount);
    int widths[kPaneCount] = {-1};
    int styles[kPaneCount] = {wxSB_NORMAL};
    const int padding = m_statusBar->FromDIP(12);
    for (int i = 1; i < kPaneCount; ++i) {
        widths[i] = m_statusBar->GetTextExtent(kIndicators[i - 1].text).x + padding;
        styles[i] = wxSB_SUNKEN;
    }
    m_statusBar->SetStatusWidths(kPaneCount, widths);
    m_statusBar->SetStatusStyles(kPaneCount, styles);
    UpdateIndicators();
}

void CMainFrame::FitToView() {
    if (!m_view) return;
    SetClientSize(m_view->GetFormSize());
    m_minFrameSize = m_view->GetMinFormSize() + (GetSize() - GetClientSize());
    FitMinSizeToScreen();
    KeepOnScreen();
    RememberPlacement();
    KeepOnScreen();
}

// The usable part of the screen the window is on (the primary one where it
// is on none).
wxRect CMainFrame::ScreenArea() const { return wxDisplay(this).GetClientArea(); }

// Never demand more than the screen holds; below the least form the user may
// shrink the window only where the screen forces it, and the form scrolls.
void CMainFrame::FitMinSizeToScreen() {
    if (m_minFrameSize == wxSize()) return;
    const wxSize area = ScreenArea().GetSize();
    const wxSize least(std::min(m_minFrameSize.x, area.x), std::min(m_minFrameSize.y, area.y));
    if (GetMinSize() != least) SetMinSize(least);
}

// A size or place remembered from another screen, or from a larger one,
// would leave part of the window out of reach: it is brought onto this one.
void CMainFrame::KeepOnScreen() {
    const wxRect area = ScreenArea();
    wxRect rect = GetRect();
    if (area.Contains(rect)) return;
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    // Through the client size: set as a whole before the window shows, GTK
    // maps it at a sliver of that size and the window manager places that.
    SetClientSize(rect.GetSize() - (GetSize() - GetClientSize()));
    Move(rect.GetPosition());
}

void CMainFrame::OnDisplayChanged(wxDisplayChangedEvent& event) {
    FitMinSizeToScreen();
    KeepOnScreen();
    event.Skip();
}

void CMainFrame::UpdateIndicators() {
    if (!m_statusBar) return;
    for (int pane = 1; pane < kPaneCount; ++pane) {
        const Indicator& indicator = kIndicators[pane - 1];
        const wxString text = wxGetKeyState(indicator.key) ? indicator.text.As<wxString>() : wxString();
        if (m_statusBar->GetStatusText(pane) != text) m_statusBar->SetStatusText(text, pane);
    }
}

bool CMainFrame::ShouldRouteToView(const wxEvent& event) const {
    if (!m_view) return false;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_MENU && type != wxEVT_UPDATE_UI) return false;
    // Events of the form and its controls have been through the form already.
    for (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow); w; w = w->GetParent())
        if (w == m_view) return false;
    return true;
}

bool CMainFrame::TryBefore(wxEvent& event) {
    if (ShouldRouteToView(event)) {
        // The form's handlers may send commands to the frame themselves; those
        // must not come back to the form in a loop.
        wxRecursionGuard guard(m_routingToView);
        if (!guard.IsInside() && m_view->GetEventHandler()->ProcessEventLocally(event)) return true;
    }
    return wxFrame::TryBefore(event);
}

void CMainFrame::OnIdleIndicators(wxIdleEvent& event) {
    UpdateIndicators();
    event.Skip();
}

void CMainFrame::OnKeyIndicators(wxKeyEvent& event) {
    UpdateIndicators();
    event.Skip();
}

void CMainFrame::OnAppExit(wxCommandEvent&) { Close(); }

// Every change is on disk already, except a character being typed and a
// change whose write failed: the form names those and may keep the window.
void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
    if (event.CanVeto() && m_view && !m_view->ConfirmExit()) {
        event.Veto();
        return;
    }
    Destroy();
}
