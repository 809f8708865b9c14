#pragma once
#include <functional>
#include <memory>

#include <wx/dialog.h>

#include "UpdateChecker.h"

class wxBusyCursor;
class wxGauge;
class wxStaticText;
class wxWindowDisabler;

// The update check's side facing the user: its messages and question go
// through the program's message box, and this modeless box shows how far a
// file has come: the version file (hidden again once it is in), then the
// installer. While a file is fetched the windows keep painting and every
// other window is disabled, so no other command can start. Cancel, Escape or
// closing the box stops the check.
class downloadingBox : public wxDialog, public UpdateUi {
public:
    // `mainWindow` is closed, as Exit closes it, when the installer starts.
    explicit downloadingBox(wxWindow* mainWindow);
    ~downloadingBox() override;

    // Asked before the installer starts; may ask the user about unsaved
    // work. Without it, the program may always end.
    std::function<bool()> m_mayEnd;

    void Tell(UpdateMessage message) override;
    bool AskToDownload(const std::string& fileName, const std::string& folder) override;
    void ShowDownloading(bool show) override;
    bool Transferring(uint64_t received, uint64_t total) override;
    void TransferEnded() override;
    bool MayEndProgram() override;
    bool OpenInstaller(const std::string& path) override;
    void EndProgram() override;

private:
    void ShowProgress(uint64_t received, uint64_t total);
    void ShowBox(const char* text);
    void OnClose(wxCloseEvent& event);

    wxWindow* m_mainWindow;
    wxStaticText* m_text;
    wxGauge* m_gauge;
    wxStaticText* m_received;
    std::unique_ptr<wxWindowDisabler> m_disabler;
    std::unique_ptr<wxBusyCursor> m_busy;
    bool m_stopped = false;   // the user closed the box during the transfer
    bool m_checking = false;  // shown for the version file only

    wxDECLARE_CLASS(downloadingBox);
};
