#include "CBRAXApp.h"

#include <wx/cmdline.h>
#include <wx/fileconf.h>

#include "CAboutBox.h"
#include "CBRAXDoc.h"
#include "CMainFrame.h"
#include "MainWindow.h"
#include "RecentFiles.h"
#include "Settings.h"
#include "Texts.h"
#include "resource.h"

wxBEGIN_EVENT_TABLE(CBRAXApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CBRAXApp::OnAppAbout)
wxEND_EVENT_TABLE()

CBRAXApp::CBRAXApp() = default;
// Out of line: the members' types are complete only here.
CBRAXApp::~CBRAXApp() = default;

void CBRAXApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(txt::kCmdLineFileParam, wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CBRAXApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.GetParamCount() > 0) m_fileArg = parser.GetParam(0);
    return wxApp::OnCmdLineParsed(parser);
}

bool CBRAXApp::OnInit() {
    SetVendorName(txt::kVendor);
    SetAppName(txt::kAppTitle);
    if (!wxApp::OnInit()) return false;

    wxFileConfig* config = CreateSettings(GetAppName(), GetVendorName());
    delete wxConfigBase::Set(config);
    m_recentFiles = std::make_unique<RecentFiles>(*config);
    InstallRecentFiles(m_recentFiles.get());

    m_doc = std::make_unique<CBRAXDoc>();
    CMainFrame* frame = CreateMainWindow(*m_doc, m_fileArg);
    SetTopWindow(frame);
    return true;
}

int CBRAXApp::OnExit() {
    InstallRecentFiles(nullptr);
    m_recentFiles.reset();
    delete wxConfigBase::Set(nullptr);
    return wxApp::OnExit();
}

void CBRAXApp::OnAppAbout(wxCommandEvent&) { RunAboutBox(GetTopWindow()); }
