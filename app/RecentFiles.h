#pragma once
#include <functional>

#include <wx/filehistory.h>
#include <wx/string.h>

class wxConfigBase;

// The list of the last four roster files, kept in the settings.
class RecentFiles {
public:
    static constexpr size_t kMaxFiles = 4;

    // Reads the list from `config`, which must outlive this object.
    explicit RecentFiles(wxConfigBase& config);

    // Puts `path` at the top and writes the settings at once, so the list
    // survives even a run that does not end normally.
    void Add(const wxString& path);
    // Takes `path` off the list (a file that has gone).
    void Remove(const wxString& path);
    const wxFileHistory& History() const { return m_history; }
    // Called after every change of the list (the File menu shows it).
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void Save();

    wxConfigBase& m_config;
    wxFileHistory m_history{kMaxFiles};
    std::function<void()> m_onChange;
};

// The program's list; the application installs it at start-up and removes it
// (nullptr) at exit. Tests run without one.
void InstallRecentFiles(RecentFiles* files);
// The installed list, or nullptr.
RecentFiles* InstalledRecentFiles();
// Puts a roster file at the top of the recent-file list kept in the settings.
// Does nothing where no list is installed (the GUI tests).
void AddRecentFile(const wxString& path);
