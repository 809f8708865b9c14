/*
 * Runs the progress window and messages of the update check and download. Transferring is called
 * repeatedly during a transfer: it shows the box on first use, disables other windows, shows a
 * busy cursor, updates the gauge, yields to the event loop, and returns false once the user has
 * stopped. TransferEnded drops the disabler and busy cursor, and hides the box only if it was
 * opened for the version check. ShowDownloading shows or hides the box for the installer download.
 * Cancel, Escape and the close box only set m_stopped, which the next Transferring call reports.
 */
#include "downloadingBox.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "Texts.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "resource.h"

wxIMPLEMENT_CLASS(downloadingBox, wxDialog);

namespace {

// The gauge counts thousandths, so progress shows to a tenth of a percent.
constexpr int kGaugeRange = 1000;

struct MessageText {
    const char* text;
    long icon;
};

// Only LatestVersion is informational; every other message is an error. A value outside the
// enumeration falls through to the connection failure text.
MessageText TextOf(UpdateMessage message) {
    switch (message) {
        case UpdateMessage::LibraryMissing: return {txt::kUpdateLibraryMissing, wxICON_ERROR};
        case UpdateMessage::LibraryUnusable: return {txt::kUpdateLibraryUnusable, wxICON_ERROR};
        case UpdateMessage::NoInternet: return {txt::kUpdateNoInternet, wxICON_ERROR};
        case UpdateMessage::CannotConnectToUrl: return {txt::kUpdateCannotConnectToUrl, wxICON_ERROR};
        case UpdateMessage::CannotCreateTempFile: return {txt::kUpdateCannotCreateTempFile, wxICON_ERROR};
        case UpdateMessage::CannotWriteTempFile: return {txt::kUpdateCannotWriteTempFile, wxICON_ERROR};
        case UpdateMessage::CannotOpenVersionFile: return {txt::kUpdateCannotOpenVersionFile, wxICON_ERROR};
        case UpdateMessage::CannotReadVersionFile: return {txt::kUpdateCannotReadVersionFile, wxICON_ERROR};
        case UpdateMessage::BadInstallerName: return {txt::kUpdateBadInstallerName, wxICON_ERROR};
        case UpdateMessage::LatestVersion: return {txt::kUpdateLatestVersion, wxICON_INFORMATION};
        case UpdateMessage::CannotMoveInstaller: return {txt::kUpdateCannotMove, wxICON_ERROR};
        case UpdateMessage::CannotStartInstaller: return {txt::kUpdateCannotStart, wxICON_ERROR};
        case UpdateMessage::InstallerTooLarge: return {txt::kUpdateInstallerTooLarge, wxICON_ERROR};
    }
    return {txt::kUpdateCannotConnectToUrl, wxICON_ERROR};
}

// One decimal place, with "0 B" for a count of zero.
wxString Size(uint64_t bytes) { return wxFileName::GetHumanReadableSize(wxULongLong(bytes), "0 B", 1); }

}  // namespace

downloadingBox::downloadingBox(wxWindow* mainWindow)
    : wxDialog(mainWindow, IDD_DOWNLOADING, wxString::FromUTF8(txt::kDownloadingCaption.c_str()), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_mainWindow(mainWindow) {
    // Converts dialog units to pixels so the layout grows with the dialog font.
    const auto du = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
    m_text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(txt::kDownloadingText.c_str()));
    m_text->Wrap(du(200, 0).x);
    m_gauge = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, du(200, 10));
    m_received =
        new wxStaticText(this, IDC_DOWNLOADED, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    auto* wait = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(txt::kDownloadingWait.c_str()));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8(txt::kCancel.c_str()));

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Every margin is 7 dialog units, converted as a horizontal measure even where it is vertical.
    column->Add(m_text, 0, wxALL, du(7, 0).x);
    column->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, du(7, 0).x);
    column->Add(m_received, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, du(7, 0).x);
    column->Add(wait, 0, wxALL, du(7, 0).x);
    column->Add(cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, du(7, 0).x);
    // As wide as the gauge, whatever the count says, so the box keeps its size.
    m_received->SetMinSize(wxSize(-1, m_received->GetCharHeight()));
    SetSizerAndFit(column);
    CentreOnParent();
    Bind(wxEVT_CLOSE_WINDOW, &downloadingBox::OnClose, this);
    // Cancel and Escape stop the check; the box goes when the check has ended.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_stopped = true; }, wxID_CANCEL);
}

// The box goes when the check ends; closing it only asks for that.
void downloadingBox::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed still goes ahead. m_stopped is set either way, so the next
    // Transferring call returns false.
    if (event.CanVeto()) event.Veto();
    m_stopped = true;
}

// Rewraps the new text at 200 dialog units and refits, since the checking and downloading texts
// differ. Resets m_stopped and the gauge so that each transfer starts from zero.
void downloadingBox::ShowBox(const char* text) {
    m_text->SetLabel(wxString::FromUTF8(text));
    m_text->Wrap(ConvertDialogToPixels(wxSize(200, 0)).x);
    GetSizer()->Fit(this);
    m_stopped = false;
    ShowProgress(0, 0);
    Show();
    Raise();
    // Update paints the box at once, before control returns to the caller.
    Update();
}

downloadingBox::~downloadingBox() = default;

void downloadingBox::Tell(UpdateMessage message) {
    const MessageText m = TextOf(message);
    TvkrMessageBox(wxString::FromUTF8(m.text), wxString::FromUTF8(txt::kUpdateCaption.c_str()), wxOK | m.icon);
}

bool downloadingBox::AskToDownload(const std::string& fileName, const std::string& folder) {
    // The download question and the save-as line are joined into one message. The file name and
    // folder are converted with FromFsPath for display.
    const wxString question =
        wxString::FromUTF8(txt::kUpdateAskDownload.c_str()) +
        wxString::Format(wxString::FromUTF8(txt::kUpdateAskSaveAsFormat.c_str()), FromFsPath(fileName), FromFsPath(folder));
    return TvkrMessageBox(question, wxString::FromUTF8(txt::kUpdateCaption.c_str()), wxOK | wxCANCEL | wxICON_QUESTION) ==
           wxID_OK;
}

void downloadingBox::ShowDownloading(bool show) {
    // A box shown here belongs to the download, so TransferEnded leaves it up;
    // ShowDownloading(false) hides it.
    m_checking = false;
    if (show) ShowBox(txt::kDownloadingText);
    else Hide();
}

bool downloadingBox::Transferring(uint64_t received, uint64_t total) {
    // The version file comes before any question: the box is there for it
    // too, so that the check can be stopped from its first moment.
    if (!IsShown()) {
        // Only a box opened here is marked as the check's, for TransferEnded to hide.
        m_checking = true;
        ShowBox(txt::kDownloadingCheckingText);
    }
    if (!m_disabler) {
        // Created once and kept until TransferEnded, so other windows stay disabled between calls.
        // The box, passed to the disabler, stays usable for Cancel.
        m_disabler = std::make_unique<wxWindowDisabler>(this);
        m_busy = std::make_unique<wxBusyCursor>();
    }
    ShowProgress(received, total);
    // Processes pending events, letting a Cancel click set m_stopped before the result is
    // returned. With true, a yield made from inside another yield is not reported as an error.
    wxTheApp->Yield(true);
    return !m_stopped;
}

void downloadingBox::TransferEnded() {
    m_busy.reset();
    m_disabler.reset();
    if (m_checking) Hide();
    m_checking = false;
}

void downloadingBox::ShowProgress(uint64_t received, uint64_t total) {
    if (total > 0) {
        // received is capped at total, so the gauge never passes its end: 3 MB of 4 MB gives 750.
        m_gauge->SetValue(static_cast<int>(std::min(received, total) * kGaugeRange / total));
        m_received->SetLabel(
            wxString::Format(wxString::FromUTF8(txt::kDownloadedOfFormat.c_str()), Size(received), Size(total)));
    } else {
        // The server did not say how much is coming.
        if (received > 0) m_gauge->Pulse();
        else m_gauge->SetValue(0);
        m_received->SetLabel(wxString::Format(wxString::FromUTF8(txt::kDownloadedFormat.c_str()), Size(received)));
    }
}

// With no callback set, the program may always end.
bool downloadingBox::MayEndProgram() { return !m_mayEnd || m_mayEnd(); }

bool downloadingBox::OpenInstaller(const std::string& path) { return ShellOpenFile(FromFsPath(path)); }

void downloadingBox::EndProgram() {
    // Close(true) forces the close, so the main window cannot veto it.
    if (m_mainWindow) m_mainWindow->Close(true);
}
