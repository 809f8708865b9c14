// The main window's toolbar, the recent files in the File menu, and the
// window's size and place kept between runs.
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/persist/toplevel.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "CMainFrame.h"
#include "RecentFiles.h"
#include "Texts.h"
#include "resource.h"
#include "view/CBRAXView.h"

namespace {

// A toolbar button: the command, the theme's icons for it (the first the
// theme has), and its status-bar prompt, which is also its tooltip.
struct Tool {
    int id;
    const char* label;
    std::initializer_list<const char*> icons;
    const char* prompt;
};

wxBitmapBundle ToolIcon(std::initializer_list<const char*> icons) {
    for (const char* icon : icons) {
        const wxBitmapBundle bundle = wxArtProvider::GetBitmapBundle(icon, wxART_TOOLBAR);
        if (bundle.IsOk()) return bundle;
    }
    return wxArtProvider::GetBitmapBundle(wxART_MISSING_IMAGE, wxART_TOOLBAR);
}

}  // namespace

// The commands people reach for most. Each tool is enabled exactly as its
// menu item is: the same update handlers of the form decide both.
void CMainFrame::CreateToolBarTools() {
    const Tool tools[] = {
        {ID_FILE_NEW, txt::kItemNew, {wxART_NEW, "document-new-symbolic"}, txt::kPromptNew},
        {ID_FILE_OPEN, txt::kItemOpen, {wxART_FILE_OPEN, "document-open-symbolic"}, txt::kPromptOpen},
        {ID_FILE_SAVE, txt::kItemSave, {wxART_FILE_SAVE, "document-save-symbolic"}, txt::kPromptSave},
        {ID_FILE_EXPORT, txt::kItemExport, {"document-send", "document-send-symbolic"}, txt::kPromptExport},
        {0, nullptr, {}, nullptr},
        {ID_LOCK_FILE, txt::kItemLockFile, {"changes-prevent", "changes-prevent-symbolic"}, txt::kPromptLockFile},
        {ID_UNLOCK_FILE, txt::kItemUnlockFile, {"changes-allow", "changes-allow-symbolic"}, txt::kPromptUnlockFile},
        {0, nullptr, {}, nullptr},
        {ID_DOCUMENTED_STORIES, txt::kItemDocumentedStories, {"view-list", "view-list-symbolic"},
         txt::kPromptDocumentedStories},
        {ID_HELP_CONTENTS, txt::kItemHelp, {wxART_HELP, "help-browser-symbolic"}, txt::kPromptHelp},
    };
    for (const Tool& tool : tools) {
        if (tool.id == 0) {
            m_toolBar->AddSeparator();
            continue;
        }
        wxString label = wxStripMenuCodes(tool.label, wxStrip_Mnemonics);
        label.Replace("...", "");
        m_toolBar->AddTool(tool.id, label, ToolIcon(tool.icons), tool.prompt, wxITEM_NORMAL);
        m_toolBar->SetToolLongHelp(tool.id, tool.prompt);
    }
    m_toolBar->Realize();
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
