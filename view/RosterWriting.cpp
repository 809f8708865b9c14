// Writing the roster: the write and what its failures ask of the user (a
// file changed on disk, a write that failed before Exit), and the untitled
// roster's working file.
#include "CBRAXView.h"

#include <wx/button.h>
#include <wx/filename.h>

#include "Roster.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

#include <filesystem>
#include <system_error>

#include "FileIo.h"
#include "RosterFile.h"

namespace {

// The first of "save.tvkr.bak", "save.tvkr.bak2", "save.tvkr.bak3", ... that
// is free, so an earlier working file is never written over.
std::string FreeBackupName(const std::string& path) {
    std::error_code error;
    std::string name = path + txt::kBackupSuffix;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, error)); ++n)
        name = path + txt::kBackupSuffix + std::to_string(n);
    return name;
}

// True when the file holds characters worth keeping: anything but nothing or
// an empty roster.
bool HoldsCharacters(const std::string& path) {
    std::string bytes;
    if (!fileio::ReadWholeFile(path, bytes)) return false;
    return !bytes.empty() && bytes != rosterfile::Serialize({}, false, false, "");
}

}  // namespace


// Writes the roster to its file. A failed write is told to the user and
// nothing in memory changes; the next Save retries it, and Exit asks.
CBRAXView::WriteOutcome CBRAXView::WriteRoster() {
    if (m_doc->m_readOnly) {
        TvkrMessageBox(txt::kReadOnlySave, txt::kReadOnlyCaption, wxOK | wxICON_INFORMATION, this);
        return WriteOutcome::Failed;
    }
    KeepEarlierWorkFile();
    return ReportSave(roster().Save());
}

CBRAXView::WriteOutcome CBRAXView::ReportSave(SaveResult result) {
    if (result == SaveResult::Ok) {
        m_doc->m_saveArmed = false;
        // A save by rename put a new file (a new inode) in place: the claim
        // goes with it, so other windows still find the file claimed.
        m_doc->m_claim.Follow(roster().GetFilePath());
        return WriteOutcome::Written;
    }
    m_doc->m_saveArmed = true;
    if (result == SaveResult::ChangedOnDisk) return ResolveChangedOnDisk();
    TvkrMessageBox(txt::kSaveFailed, txt::kSaveCaption, wxOK | wxICON_ERROR, this);
    return WriteOutcome::Failed;
}

// Another program (or another window) changed the file since this window read
// or wrote it: nothing was written over it. The user reads it again or keeps
// this window's roster in a new file; either way the change just made is not
// lost (it stays in memory, or in the fields while adding or editing).
CBRAXView::WriteOutcome CBRAXView::ResolveChangedOnDisk() {
    const wxString text = wxString::Format(txt::kChangedOnDiskFormat, FileNameOf(roster().GetFilePath()));
    const int answer = TvkrMessageBox(text, txt::kChangedOnDiskCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                                      {txt::kReloadButton, txt::kSaveAsButton, wxString()});
    if (answer == wxID_YES) return ReloadRoster();
    if (answer == wxID_NO) return SaveRosterAs() ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
    return WriteOutcome::Failed;
}

// An untitled roster lives in the working file, which an earlier run (or the
// roster open before New) may have left full of characters. Before this
// roster first writes it, that file is kept as "save.tvkr.bak" (or the next
// free "save.tvkr.bakN"), never over an earlier one.
void CBRAXView::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_doc->m_hasFile) return;
    const std::string& path = roster().GetFilePath();
    if (path != m_doc->m_workFile) return;
    m_workFileClaimed = true;
    // Where it cannot be moved aside, the backup store still keeps a copy
    // before it is written.
    std::error_code ignored;
    if (HoldsCharacters(path)) std::filesystem::rename(path, FreeBackupName(path), ignored);
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (and told the user if that failed), so only an untitled roster is
// asked for a name; the Save command itself writes a named file every time,
// which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_doc->m_masterFile) return;
    if (!m_doc->m_hasFile || m_doc->m_readOnly) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

bool CBRAXView::ConfirmExit() {
    if (!ResolvePendingEntry()) return false;
    while (m_doc->m_saveArmed) {
        const wxString text = wxString::Format(txt::kUnwrittenFormat, FileNameOf(roster().GetFilePath()));
        const int answer = TvkrMessageBox(text, txt::kUnwrittenCaption, wxYES_NO | wxCANCEL | wxICON_WARNING, this,
                                          {txt::kTryAgainButton, txt::kExitAnywayButton, wxString()});
        if (answer == wxID_NO) return true;
        if (answer != wxID_YES) return false;
        // Tells the user itself when it fails again; then this asks again.
        if (WriteRoster() == WriteOutcome::Reloaded) return false;  // the user looks at the file first
    }
    return true;
}
