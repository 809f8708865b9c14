#pragma once
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "Backups.h"
#include "FileIo.h"
#include "Roster.h"
#include "RosterExport.h"

class CBRAXView;
class wxFrame;

// The one document of the run: owns the roster and the form's status flags.
// New and Open refill it in place; it is never replaced.
class CBRAXDoc {
public:
    CBRAXDoc();
    virtual ~CBRAXDoc() = default;

    // Points the roster at the default working file and resets the flags.
    bool OnNewDocument();

    // The document title; the frame caption is title + " - " + window title.
    void SetTitle(const wxString& title);
    const wxString& GetTitle() const { return m_title; }

    void AttachView(CBRAXView* view) { m_view = view; }
    void AttachFrame(wxFrame* frame) { m_frame = frame; }
    CBRAXView* GetView() const { return m_view; }

    // m_workDir + separator + "save.tvkr"
    std::string DefaultWorkFile() const;
    // Claims the untitled roster's working file and points the roster at it:
    // "save.tvkr", or where another window has that one, "save-2.tvkr",
    // "save-3.tvkr" and so on, so that two windows never share one.
    void ClaimWorkFile();
    // The working file ClaimWorkFile chose.
    std::string m_workFile;

    bool m_editing = false;
    bool m_editAllowed = false;
    Roster m_roster;
    std::string m_workDir;        // current directory at construction
    wxString m_fileLabel;         // shown before " - File Locked/Unlocked"
    bool m_hasFile = false;
    // The last write of the roster failed: the file lags behind memory until
    // a write succeeds (Save retries it).
    bool m_saveArmed = false;
    bool m_openedByFramework = false;
    bool m_masterFile = false;
    ExportFlags m_exportFields;
    int32_t m_selectedId = 0;
    int32_t m_searchMode = kSearchLastName;
    // Full path of the current roster file, shared by the file dialogs and
    // the export (proposed name of Save As and Export).
    wxString m_fileNameBuffer;
    // The roster is shown for reading only (another window has the file
    // open, or it is a backup): nothing writes its file until Save As gives
    // it one of its own.
    bool m_readOnly = false;
    // This window's claim on the roster file it has open.
    fileio::FileClaim m_claim;
    // Copies of roster files from before this run first wrote them.
    fileio::BackupStore m_backups;

private:
    wxString m_title;
    CBRAXView* m_view = nullptr;
    wxFrame* m_frame = nullptr;
};
