// Writing the form's roster: the write of every change and what its failures
// ask, Save As, Exit's question, and the untitled roster's working file.
#include "FormModel.h"

#include <filesystem>
#include <functional>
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

bool g_awaitEachWrite = false;

// True when the file holds characters worth keeping: anything but nothing or
// an empty roster.
bool HoldsCharacters(const std::string& path) {
    std::string bytes;
    if (!fileio::ReadWholeFile(path, bytes)) return false;
    return !bytes.empty() && bytes != rosterfile::Serialize({}, false, false, "");
}

}  // namespace

FormModel::WriteOutcome FormModel::Write(FormUi& ui) {
    WaitForWrites(ui);
    if (m_readOnly) {
        ui.Tell(FormNote::ReadOnlySave);
        return WriteOutcome::Failed;
    }
    KeepEarlierWorkFile();
    return ReportSave(m_roster.Save(), ui);
}

void FormModel::AwaitEachWrite(bool await) { g_awaitEachWrite = await; }

FormModel::WriteOutcome FormModel::WriteInBackground(FormUi& ui, std::function<void()> undo) {
    if (m_readOnly) {
        ui.Tell(FormNote::ReadOnlySave);
        if (undo) undo();
        return WriteOutcome::Failed;
    }
    if (m_writer.Busy()) {
        // Taken by one more write once this one ends; a failure then keeps
        // every change made since, as no single one can be taken back.
        m_writeAgain = true;
        m_writeUndo = nullptr;
        return WriteOutcome::Started;
    }
    KeepEarlierWorkFile();
    // Found at once, as a write in the foreground finds it, while what was
    // typed is still in the fields.
    if (m_roster.ChangedOnDisk()) {
        const WriteOutcome outcome = ReportSave(SaveResult::ChangedOnDisk, ui);
        if (outcome == WriteOutcome::Failed && undo) undo();
        return outcome;
    }
    m_writeUndo = std::move(undo);
    StartWrite(ui);
    return g_awaitEachWrite ? WaitForWrites(ui) : WriteOutcome::Started;
}

// The records are copied (they share their text with the roster's), so the
// roster may change while the copy is written.
void FormModel::StartWrite(FormUi& ui) {
    m_writeAgain = false;
    // The window shows the change (two frames, about) before the write
    // begins: a write of a large roster takes the memory the paint needs.
    m_writer.Start(m_roster.PrepareSave(), m_roster.Store(), std::chrono::milliseconds(30));
    ui.WriteUnderWay(FileNameOf(m_roster.GetFilePath()), true);
}

FormModel::WriteOutcome FormModel::FinishWrites(FormUi& ui) {
    SaveJob job;
    SaveResult result = SaveResult::Ok;
    if (!m_writer.Take(job, result)) return WriteOutcome::Started;
    m_roster.SaveFinished(job);
    std::function<void()> undo = std::exchange(m_writeUndo, nullptr);
    const bool again = std::exchange(m_writeAgain, false);
    ui.WriteUnderWay(FileNameOf(job.path), false);
    const WriteOutcome outcome = ReportSave(result, ui);
    if (outcome == WriteOutcome::Failed && undo) {
        undo();
        m_reloaded = true;  // the view shows the roster anew
    }
    // After a failure the user was told, Save tries again and Exit asks; a
    // reload or Save As has dealt with every change.
    if (again && outcome == WriteOutcome::Written) return WriteInBackground(ui);
    return outcome;
}

FormModel::WriteOutcome FormModel::WaitForWrites(FormUi& ui) {
    WriteOutcome outcome = WriteOutcome::Written;
    while (m_writer.Busy()) {
        if (!m_writer.Ended()) {
            ui.WaitingForWrite(true);
            m_writer.Wait();
            ui.WaitingForWrite(false);
        }
        outcome = FinishWrites(ui);
    }
    return outcome;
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
    WaitForWrites(ui);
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
    if (WaitForWrites(ui) == WriteOutcome::Reloaded) return false;  // the user looks at the file first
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
