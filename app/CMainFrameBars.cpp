// The main window's toolbar, the recent files in the File menu, and the
// window's size and place kept between runs.
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/persist/toplevel.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "Art.h"
#include "CMainFrame.h"
#include "RecentFiles.h"
#include "Texts.h"
#include "resource.h"
#include "view/CBRAXView.h"

namespace {

// A toolbar button: the command, the theme's icons for it (the first the
// theme has, else our own picture `art`), and its status-bar prompt, which is
// also its tooltip.
struct Tool {
    int id;
    txt::UiText label;  // translated where the toolbar is made, not here
    const char* icons[2];
    txt::UiText prompt;
    int art = 0;
};

// The commands people reach for most; id 0 is a separator. Symbolic icons
// first: painted in the theme's text colour they stand out from any toolbar,
// where coloured ones are drawn for light ones (a dark floppy, a white page).
const Tool kTools[] = {
    {ID_FILE_NEW, txt::kItemNew, {"document-new-symbolic", wxART_NEW}, txt::kPromptNew},
    {ID_FILE_OPEN, txt::kItemOpen, {"document-open-symbolic", wxART_FILE_OPEN}, txt::kPromptOpen},
    {ID_FILE_SAVE, txt::kItemSave, {"document-save-symbolic", wxART_FILE_SAVE}, txt::kPromptSave},
    {ID_FILE_EXPORT, txt::kItemExport, {"document-send-symbolic", "document-send"}, txt::kPromptExport, IDB_TOOL_EXPORT},
    {0, txt::UiText(""), {}, txt::UiText("")},
    {ID_LOCK_FILE, txt::kItemLockFile, {"changes-prevent-symbolic", "changes-prevent"}, txt::kPromptLockFile, IDB_TOOL_LOCK},
    {ID_UNLOCK_FILE, txt::kItemUnlockFile, {"changes-allow-symbolic", "changes-allow"}, txt::kPromptUnlockFile, IDB_TOOL_UNLOCK},
    {0, txt::UiText(""), {}, txt::UiText("")},
    {ID_DOCUMENTED_STORIES, txt::kItemDocumentedStories, {"view-list-symbolic", "view-list"},
     txt::kPromptDocumentedStories, IDB_TOOL_STORIES},
    {ID_HELP_CONTENTS, txt::kItemHelp, {"help-browser-symbolic", wxART_HELP}, txt::kPromptHelp},
};

// A symbolic icon comes from the theme in a fixed dark grey, unreadable on a
// dark toolbar: it is painted in the theme's text colour, as the theme's own
// toolbars paint it.
wxBitmapBundle ToolIcon(const Tool& tool) {
    wxBitmapBundle bundle;
    for (const char* icon : tool.icons) {
        bundle = wxArtProvider::GetBitmapBundle(icon, wxART_TOOLBAR);
        if (bundle.IsOk()) break;
    }
    if (!bundle.IsOk() && tool.art) bundle = ArtBundle(tool.art);
    if (!bundle.IsOk()) return wxArtProvider::GetBitmapBundle(wxART_MISSING_IMAGE, wxART_TOOLBAR);
    return InkedIfMonochrome(bundle, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                             bundle.GetDefaultSize());
}

}  // namespace

// Each tool is enabled exactly as its menu item is: the same update handlers
// of the form decide both.
void CMainFrame::CreateToolBarTools() {
    for (const Tool& tool : kTools) {
        if (tool.id == 0) {
            m_toolBar->AddSeparator();
            continue;
        }
        wxString label = wxStripMenuCodes(tool.label, wxStrip_Mnemonics);
        label.Replace("...", "");
        m_toolBar->AddTool(tool.id, label, ToolIcon(tool), tool.prompt, wxITEM_NORMAL);
        m_toolBar->SetToolLongHelp(tool.id, tool.prompt);
    }
    m_toolBar->Realize();
    // Another theme (light to dark) paints the symbolic icons anew.
    m_toolBar->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        for (const Tool& tool : kTools) {
            if (tool.id != 0) m_toolBar->SetToolNormalBitmap(tool.id, ToolIcon(tool));
        }
    });
}

// ---------------------------------------------------------------------------
// Recent files: numbered, just above Exit, as desktop programs show them.

void CMainFrame::RefreshRecentFiles() {
    wxMenuBar* bar = GetMenuBar();
    wxMenu* file = bar ? bar->GetMenu(0) : nullptr;
    if (!file) return;
    for (int id = wxID_FILE1; id < wxID_FILE1 + static_cast<int>(RecentFiles::kMaxFiles); ++id) {
        if (file->FindItem(id)) file->Destroy(id);
    }
    if (m_recentSeparator) {
        file->Destroy(m_recentSeparator);
        m_recentSeparator = nullptr;
    }
    const RecentFiles* recent = InstalledRecentFiles();
    if (!recent || recent->History().GetCount() == 0) return;

    size_t exitAt = 0;
    file->FindChildItem(ID_APP_EXIT, &exitAt);
    const wxFileHistory& history = recent->History();
    for (size_t i = 0; i < history.GetCount(); ++i) {
        const wxString path = history.GetHistoryFile(i);
        wxString name = wxFileName(path).GetFullName();
        name.Replace("&", "&&");
        file->Insert(exitAt + i, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%zu %s", i + 1, name), path);
    }
    m_recentSeparator = file->InsertSeparator(exitAt + history.GetCount());
}

void CMainFrame::OnRecentFile(wxCommandEvent& event) {
    RecentFiles* recent = InstalledRecentFiles();
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    if (!recent || index >= recent->History().GetCount() || !m_view) return;
    m_view->OpenRecentFile(recent->History().GetHistoryFile(index));
}

// ---------------------------------------------------------------------------
// Size and place

void CMainFrame::RememberPlacement() {
    // Only the program has settings; a window made by the tests keeps none.
    if (wxConfigBase::Get(false)) wxPersistentRegisterAndRestore(this, "MainWindow");
}
