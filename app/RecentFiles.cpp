#include "RecentFiles.h"

#include <wx/config.h>
#include <wx/log.h>

#include "CBRAXApp.h"

namespace {

constexpr char kGroup[] = "/Recent File List";

RecentFiles*& Installed() {
    static RecentFiles* files = nullptr;
    return files;
}

}  // namespace

RecentFiles::RecentFiles(wxConfigBase& config) : m_config(config) {
    wxConfigPathChanger group(&m_config, wxString(kGroup) + "/");
    m_history.Load(m_config);
}

void RecentFiles::Add(const wxString& path) {
    if (path.empty()) return;
    m_history.AddFileToHistory(path);
    {
        wxConfigPathChanger group(&m_config, wxString(kGroup) + "/");
        m_history.Save(m_config);
    }
    // The list is a convenience: a settings file that cannot be written
    // must not interrupt the user with a message.
    wxLogNull quiet;
    m_config.Flush();
}

void InstallRecentFiles(RecentFiles* files) { Installed() = files; }

void AddRecentFile(const wxString& path) {
    if (Installed()) Installed()->Add(path);
}
