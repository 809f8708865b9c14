#include "RecentFiles.h"

#include <wx/config.h>
#include <wx/log.h>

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
    Save();
}

void RecentFiles::Remove(const wxString& path) {
    for (size_t i = 0; i < m_history.GetCount(); ++i) {
        if (m_history.GetHistoryFile(i) != path) continue;
        m_history.RemoveFileFromHistory(i);
        // wxFileHistory leaves the old entries in the settings: drop them all
        // before writing the shorter list.
        m_config.DeleteGroup(kGroup);
        Save();
        return;
    }
}

void RecentFiles::Save() {
    {
        wxConfigPathChanger group(&m_config, wxString(kGroup) + "/");
        m_history.Save(m_config);
    }
    // The list is a convenience: a settings file that cannot be written
    // must not interrupt the user with a message.
    wxLogNull quiet;
    m_config.Flush();
    if (m_onChange) m_onChange();
}

void InstallRecentFiles(RecentFiles* files) { Installed() = files; }

RecentFiles* InstalledRecentFiles() { return Installed(); }

void AddRecentFile(const wxString& path) {
    if (Installed()) Installed()->Add(path);
}
