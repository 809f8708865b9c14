// Writing the form's roster: the write of every change and what its failures
// ask, Save As, Exit's question, and the untitled roster's working file.
#include "FormModel.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "RosterFile.h"
#include "form/FileNames.h"
#include "form/FormUi.h"
#include "res/Texts.h"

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

FormModel::WriteOutcome FormModel::Write(FormUi& ui) {
    if (m_readOnly) {
        ui.Tell(FormNote::ReadOnlySave);
        return WriteOutcome::Failed;
    }
    KeepEarlierWorkFile();
    return ReportSave(m_roster.Save(), ui);
}

FormModel::WriteOutcome FormModel::ReportSave(SaveResult result, FormUi& ui) {
    if (result == SaveResult::Ok) {
        m_saveArmed = false;
        // A save by rename put a new file (a new inode) in place: the claim
        // goes with it, so other windows still find the file claimed.
        m_claim.Follow(m_roster.GetFilePath());
        const fileio::BackupStore* backups = m_roster.m_backups;
        ui.Written(FileNameOf(m_roster.GetFilePath()), m_roster.RecordCount(),
                   backups && !backups->LastKept().empty());
        return WriteOutcome::Written;
    }
    m_saveArmed = true;
    if (result == SaveResult::ChangedOnDisk) return ResolveChangedOnDisk(ui);
    ui.Tell(FormNote::SaveFailed);
    return WriteOutcome::Failed;
}

// Another program (or another window) changed the file since this window read
// or wrote it: nothing was written over it. The user reads it again or keeps
// this window's roster in a new file; either way the change just made is not
// lost (it stays in memory, or in the fields while adding or editing).
FormModel::WriteOutcome FormModel::ResolveChangedOnDisk(FormUi& ui) {
    switch (ui.ChangedOnDisk(FileNameOf(m_roster.GetFilePath()))) {
        case FormUi::Changed::Reload: return Reload(ui);
        case FormUi::Changed::SaveAs: return SaveAs(ui) ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
        case FormUi::Changed::Cancel: break;
    }
    return WriteOutcome::Failed;
}

void FormModel::KeepEarlierWorkFile() {
    if (m_workFileClaimed || m_hasFile) return;
    const std::string& path = m_roster.GetFilePath();
    if (path != m_workFile) return;
    m_workFileClaimed = true;
    // Where it cannot be moved aside, the backup store still keeps a copy
    // before it is written.
    std::error_code ignored;
    if (HoldsCharacters(path)) std::filesystem::rename(path, FreeBackupName(path), ignored);
}

bool FormModel::SaveAs(FormUi& ui) {
    std::string path;
    if (!ui.ChooseRosterFile(true, m_fileNameBuffer, path)) return false;
    m_fileNameBuffer = path;
    const bool same = m_claim.Holds() && fileio::SameFile(path, m_roster.GetFilePath());
    fileio::FileClaim claim;
    if (!same && claim.Claim(path, fileio::FileClaim::DefaultLockFolder()) ==
                     fileio::FileClaim::Result::HeldElsewhere) {
        ui.Tell(FormNote::SaveAsElsewhere, {FileNameOf(path)});
        return false;
    }
    const std::string previousPath = m_roster.GetFilePath();
    const std::string previousCode = m_roster.m_accessCode;
    const fileio::FileStamp previousStamp = m_roster.DiskStamp();
    const std::string previousTitle = m_title;
    const bool wasReadOnly = m_readOnly;
    SetTitle(FileNameOf(path));
    m_roster.SetFilePath(path);
    m_readOnly = false;
    // The new file's claim is the window's while it is written, so that the
    // claim follows the file the write puts in place.
    if (!same) std::swap(m_claim, claim);
    if (Write(ui) != WriteOutcome::Written) {
        if (!same) std::swap(m_claim, claim);
        m_roster.SetFilePath(previousPath, previousStamp);
        m_roster.m_accessCode = previousCode;
        m_readOnly = wasReadOnly;
        SetTitle(previousTitle);
        return false;
    }
    claim.Release();  // the file the window had before
    m_hasFile = true;
    m_saveArmed = false;
    m_fileNameBuffer = path;
    if (wasReadOnly) AllowEditing(!m_roster.m_locked);
    ui.RosterFileNamed(path);
    return true;
}

bool FormModel::ConfirmExit(FormUi& ui) {
    while (m_saveArmed) {
        switch (ui.ChangesNotSaved(FileNameOf(m_roster.GetFilePath()))) {
            case FormUi::Unwritten::ExitAnyway: return true;
            case FormUi::Unwritten::Cancel: return false;
            case FormUi::Unwritten::TryAgain: break;
        }
        // Tells the user itself when it fails again; then this asks again.
        if (Write(ui) == WriteOutcome::Reloaded) return false;  // the user looks at the file first
    }
    return true;
}
