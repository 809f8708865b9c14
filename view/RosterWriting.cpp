// Writing the roster from the form: the Save command, Exit's question about a
// write that failed, showing a file that a write found changed and read
// again, and the writes that run in the background.
#include "CBRAXView.h"

#include <utility>

#include <wx/modalhook.h>
#include <wx/utils.h>

#include "CharacterListBox.h"
#include "FormHost.h"
#include "Roster.h"
#include "Texts.h"
#include "platform/Cp1252.h"

// Passes the end of a background write to the form's thread, and holds it
// back while a modal dialog is up: how a write failed (and the reload the
// user may choose then) must not come in the middle of another question.
class CBRAXView::WriteWatch : public wxModalDialogHook {
public:
    explicit WriteWatch(CBRAXView& view) : m_view(view) {
        Register();
        // CallAfter queues an event, which is safe from the writing thread.
        m_view.m_model->SetWriteNotice([&view] { view.CallAfter(&CBRAXView::OnWriteEnded); });
    }
    ~WriteWatch() override { m_view.m_model->SetWriteNotice({}); }

    // True, and the end is shown once the dialogs are down, while one is up.
    bool Hold() {
        if (m_modals == 0) return false;
        m_held = true;
        return true;
    }

protected:
    int Enter(wxDialog*) override {
        ++m_modals;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (m_modals > 0 && --m_modals == 0 && std::exchange(m_held, false)) m_view.CallAfter(&CBRAXView::OnWriteEnded);
    }

private:
    CBRAXView& m_view;
    int m_modals = 0;
    bool m_held = false;
};

void CBRAXView::WriteWatchDeleter::operator()(WriteWatch* watch) const { delete watch; }

void CBRAXView::WatchWrites() { m_writeWatch.reset(new WriteWatch(*this)); }

void CBRAXView::OnWriteEnded() {
    if (m_writeWatch && m_writeWatch->Hold()) return;
    if (m_model->FinishWrites(*this) == FormModel::WriteOutcome::Started) return;
    ShowIfReloaded();
    ShowState();
}

void CBRAXView::SettleWrites() {
    if (!m_model->WriteUnderWay()) return;
    m_model->WaitForWrites(*this);
    ShowIfReloaded();
    ShowState();
}

void CBRAXView::WriteUnderWay(const std::string& name, bool underWay) {
    if (!m_host) return;
    // Written, or the failure's message, says how it ended.
    // The format as a string of its own: a translated text is made on the spot.
    const wxString format = txt::kStatusWritingFormat;
    m_host->ShowStatus(underWay ? wxString::Format(format, FromFsPath(name)) : wxString());
}

void CBRAXView::WaitingForWrite(bool waiting) {
    if (!waiting) {
        wxEndBusyCursor();
        return;
    }
    wxBeginBusyCursor();
    if (!m_host) return;
    const wxString format = txt::kStatusWaitingFormat;
    m_host->ShowStatus(wxString::Format(format, FileNameOf(roster().GetFilePath())));
    if (wxWindow* top = wxGetTopLevelParent(this)) top->Update();
}

FormModel::WriteOutcome CBRAXView::WriteRoster() {
    const FormModel::WriteOutcome outcome = m_model->Write(*this);
    ShowIfReloaded();
    return outcome;
}

// The file had changed on disk and was read again: the list shows what it
// holds now. While a character is being added or edited its fields are left
// as they are, so that it can be saved into what the file holds now.
void CBRAXView::ShowIfReloaded() {
    if (!m_model->TakeReloaded()) return;
    FillCharacterList();
    if (m_model->Editing()) {
        SetCount(roster().DisplayList().size());
    } else {
        ClearFields();
        ShowSelectedCharacter();
    }
    ShowState();
}

// The Save command's logic. After Add and Edit the commit has just written
// the file (or started writing it, and told the user if that failed), so only
// an untitled roster is asked for a name; the Save command itself writes a
// named file every time, which also retries a write that failed before.
void CBRAXView::RunSaveCommand(bool explicitSave) {
    if (m_model->IsMasterFile()) return;
    if (!m_model->HasFile() || m_model->IsReadOnly()) {
        OnFileSaveAs();
    } else if (explicitSave) {
        WriteRoster();
    }
}

bool CBRAXView::ConfirmExit() {
    if (!ResolvePendingEntry()) return false;
    const bool mayEnd = m_model->ConfirmExit(*this);
    ShowIfReloaded();
    return mayEnd;
}
