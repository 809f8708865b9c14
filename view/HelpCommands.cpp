// Help: the program's user guide, a wx HTML help book shown in a window of
// its own.
#include "HelpCommands.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/html/helpctrl.h>
#include <wx/display.h>
#include <wx/html/helpfrm.h>
#include <wx/image.h>
#include <wx/splitter.h>
#include <wx/stdpaths.h>

#include "CBRAXView.h"
#include "Texts.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

namespace {

// share/tvkr in the folder above the binary's (<prefix>/share/tvkr once
// installed), then in each folder further up: the build puts the book in
// <build>/share/tvkr, so that a program or test run from any folder of the
// build tree finds it without the tree's path being built into it.
std::vector<wxString> DefaultFolders() {
    std::vector<wxString> folders;
    wxFileName above(wxStandardPaths::Get().GetExecutablePath());
    above.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    while (above.GetDirCount() > 0) {
        above.RemoveLastDir();
        wxFileName data(above);
        data.AppendDir("share");
        data.AppendDir("tvkr");
        folders.push_back(data.GetPath());
    }
    folders.push_back(TVKR_HELP_INSTALL_DIR);
    return folders;
}

std::vector<wxString>& Folders() {
    static std::vector<wxString> folders = DefaultFolders();
    return folders;
}

// One book, its pages listed at the top of the contents; no bookmarks, which
// would only keep their list in the settings.
constexpr int kHelpStyle = wxHF_TOOLBAR | wxHF_FLAT_TOOLBAR | wxHF_CONTENTS | wxHF_INDEX | wxHF_SEARCH | wxHF_PRINT |
                           wxHF_MERGE_BOOKS;

// The toolkit's first size for the window is small for the guide's pictures:
// a new window gets most of the screen, up to a size that suits the pages,
// unless the settings keep the size the user gave it.
void SizeHelpWindow(wxHtmlHelpController& help) {
    wxHtmlHelpFrame* frame = help.GetFrame();
    if (!frame) return;
    const wxConfigBase* config = wxConfigBase::Get(false);
    if (config && config->HasEntry("/wxWindows/wxHtmlHelpController/hcW")) return;
    const wxRect screen = wxDisplay(frame).GetClientArea();
    const wxSize wanted = frame->FromDIP(wxSize(960, 760));
    frame->SetSize(wxSize(std::min(wanted.x, screen.width * 9 / 10), std::min(wanted.y, screen.height * 9 / 10)));
    frame->Centre();
    // Room for the titles of the contents and the three tabs above them.
    for (wxWindow* child : frame->GetHelpWindow()->GetChildren()) {
        if (auto* splitter = wxDynamicCast(child, wxSplitterWindow)) splitter->SetSashPosition(frame->FromDIP(300));
    }
}

// The book is a zip archive of pages and pictures.
void PrepareToolkit() {
    static bool done = false;
    if (done) return;
    done = true;
    wxFileSystem::AddHandler(new wxZipFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

}  // namespace

std::vector<wxString> SetHelpFolders(std::vector<wxString> folders) { return std::exchange(Folders(), std::move(folders)); }

wxString FindHelpBook(const std::string& startFolder) {
    std::vector<wxString> folders{FromFsPath(startFolder)};
    folders.insert(folders.end(), Folders().begin(), Folders().end());
    for (const wxString& folder : folders) {
        const wxFileName book(folder, txt::kHelpBookFile);
        if (!folder.empty() && book.FileExists()) return book.GetFullPath();
    }
    return wxString();
}

// The help window lives as long as the form; it goes with it.
void CBRAXView::HelpDeleter::operator()(wxHtmlHelpController* help) const { delete help; }

void CBRAXView::OnHelp() {
    const wxString book = FindHelpBook(m_model->WorkDir());
    if (!book.empty() && (!m_help || book != m_helpBook)) {
        PrepareToolkit();
        std::unique_ptr<wxHtmlHelpController, HelpDeleter> help(new wxHtmlHelpController(kHelpStyle));
        help->SetTitleFormat(txt::kHelpTitleFormat);
        if (help->AddBook(wxFileName(book), false)) {
            m_help = std::move(help);
            m_helpBook = book;
        }
    }
    if (book.empty() || book != m_helpBook) {
        TvkrMessageBox(txt::kHelpNotFound, txt::kHelpNotFoundCaption, wxOK, this);
        return;
    }
    const bool opening = !m_help->GetFrame();
    m_help->DisplayContents();
    if (opening) SizeHelpWindow(*m_help);
}
