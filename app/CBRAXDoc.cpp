#include "CBRAXDoc.h"

#include <filesystem>
#include <system_error>

#include <wx/frame.h>
#include <wx/utils.h>

#include "view/CBRAXView.h"
#include "Texts.h"
#include "platform/Cp1252.h"

namespace {

// The directory the program was started in. Read in full: a cut-off path
// would point the working file at some other folder.
std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    if (!error) return cwd.string();
    // The start-up directory no longer exists; the home folder is the one
    // place the user will surely find the working file again.
    return ToFsPath(wxGetHomeDir());
}

}  // namespace

CBRAXDoc::CBRAXDoc() : m_workDir(CurrentDirectory()), m_backups(fileio::BackupStore::DefaultFolder()) {
    m_exportFields.fill(true);
    m_roster.m_backups = &m_backups;
}

bool CBRAXDoc::OnNewDocument() {
    ClaimWorkFile();
    m_roster.BuildLastFirst();
    m_roster.SortDisplayList();
    m_editAllowed = true;
    m_fileLabel = txt::kUntitled;
    m_hasFile = false;
    m_readOnly = false;
    m_roster.m_locked = false;
    if (m_view) m_view->SetEditButtons(false);
    return true;
}

void CBRAXDoc::SetTitle(const wxString& title) {
    m_title = title;
    if (!m_frame) return;
    const wxString caption =
        title.empty() ? wxString(txt::kWindowTitle) : title + txt::kCaptionSeparator + txt::kWindowTitle;
    m_frame->SetTitle(caption);
}

std::string CBRAXDoc::DefaultWorkFile() const {
    return (std::filesystem::path(m_workDir) / txt::kDefaultWorkFile).string();
}

void CBRAXDoc::ClaimWorkFile() {
    const std::filesystem::path first(DefaultWorkFile());
    const std::string folder = fileio::FileClaim::DefaultLockFolder();
    std::string path = first.string();
    // Without a lock folder nothing is known of other windows: the first name.
    for (int n = 2; m_claim.Claim(path, folder) == fileio::FileClaim::Result::HeldElsewhere && n < 1000; ++n) {
        path = (first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + first.extension().string()))
                   .string();
    }
    m_workFile = path;
    m_roster.SetFilePath(path);
}
