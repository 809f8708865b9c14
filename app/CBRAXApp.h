#pragma once
#include <memory>

#include <wx/app.h>

class CBRAXDoc;
class RecentFiles;
class wxCmdLineParser;

// The application: settings, the recent-file list, the one document and the
// main window.
class CBRAXApp : public wxApp {
public:
    CBRAXApp();
    ~CBRAXApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    void OnAppAbout(wxCommandEvent& event);

    wxString m_fileArg;
    std::unique_ptr<CBRAXDoc> m_doc;
    std::unique_ptr<RecentFiles> m_recentFiles;
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CBRAXApp);

// Puts a roster file at the top of the recent-file list kept in the settings.
// Does nothing where no list is installed (the GUI tests).
void AddRecentFile(const wxString& path);
