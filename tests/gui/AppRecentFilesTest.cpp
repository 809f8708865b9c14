// The recent-file list and its place in the settings.
#include <memory>

#include <wx/fileconf.h>

#include "GuiTestSupport.h"
#include "app/RecentFiles.h"
#include "app/Settings.h"

namespace {

std::vector<wxString> Files(const RecentFiles& recent) {
    std::vector<wxString> files;
    // Copies the history in index order, index 0 first.
    for (size_t i = 0; i < recent.History().GetCount(); ++i) files.push_back(recent.History().GetHistoryFile(i));
    return files;
}

}  // namespace

TEST(RecentFilesTest, KeepsTheLastFourNewestFirstAcrossRuns) {
    TempCwd cwd;
    const wxString settings = cwd.File("TVKR.conf");
    {
        // A local file config on an explicit path keeps the test away from the user's real
        // settings.
        wxFileConfig config(wxEmptyString, wxEmptyString, settings, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        RecentFiles recent(config);
        // Trace: after a, b, c and d the list is d, c, b, a. Adding e drops a, leaving e, d, c, b.
        // Adding b again moves it to the front instead of duplicating it, giving b, e, d, c.
        for (const char* name : {"/r/a.tvkr", "/r/b.tvkr", "/r/c.tvkr", "/r/d.tvkr", "/r/e.qmnp", "/r/b.tvkr"})
            recent.Add(name);
        // An empty name must leave the list unchanged.
        recent.Add("");  // nothing to remember
        const std::vector<wxString> expected = {"/r/b.tvkr", "/r/e.qmnp", "/r/d.tvkr", "/r/c.tvkr"};
        EXPECT_EQ(Files(recent), expected);
    }
    // Written at once: a new run reads the same list back.
    wxFileConfig config(wxEmptyString, wxEmptyString, settings, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    // A fresh config and list over the same file must read back the same four entries in the same
    // order.
    RecentFiles again(config);
    const std::vector<wxString> expected = {"/r/b.tvkr", "/r/e.qmnp", "/r/d.tvkr", "/r/c.tvkr"};
    EXPECT_EQ(Files(again), expected);
}

TEST(RecentFilesTest, AddRecentFileGoesToTheInstalledList) {
    TempCwd cwd;
    // AddRecentFile forwards to whichever list is installed, and before any list is installed the
    // call must do nothing.
    AddRecentFile("/r/ignored.tvkr");  // no list installed: nothing happens

    wxFileConfig config(wxEmptyString, wxEmptyString, cwd.File("TVKR.conf"), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    RecentFiles recent(config);
    InstallRecentFiles(&recent);
    AddRecentFile("/r/a.tvkr");
    // After uninstalling, further adds are dropped, so only a.tvkr is kept.
    InstallRecentFiles(nullptr);
    AddRecentFile("/r/after.tvkr");

    const std::vector<wxString> expected = {"/r/a.tvkr"};
    EXPECT_EQ(Files(recent), expected);
}

TEST(RecentFilesTest, FirstRunCreatesTheSettingsFolder) {
    TempCwd cwd;
    const wxString configHome = cwd.File("config/not-yet");
    wxString previous;
    // The current XDG_CONFIG_HOME is saved so it can be restored and other tests are unaffected.
    const bool hadPrevious = wxGetEnv("XDG_CONFIG_HOME", &previous);
    wxSetEnv("XDG_CONFIG_HOME", configHome);
    {
        // The settings folder does not exist yet. CreateSettings together with the first Add must
        // leave a TVKR.conf in it. The unique_ptr destroys the config at the end of the scope,
        // before the file is read back.
        std::unique_ptr<wxFileConfig> settings(CreateSettings("TVKR", "Qalmorvane"));
        RecentFiles recent(*settings);
        recent.Add("/r/a.tvkr");
    }
    // Puts the variable back, or removes it if it was not set before.
    hadPrevious ? wxSetEnv("XDG_CONFIG_HOME", previous) : wxUnsetEnv("XDG_CONFIG_HOME");

    // TVKR.conf is read straight from the new folder, which shows exactly where the settings were
    // written.
    wxFileConfig written(wxEmptyString, wxEmptyString, configHome + "/TVKR.conf", wxEmptyString,
                         wxCONFIG_USE_LOCAL_FILE);
    RecentFiles again(written);
    const std::vector<wxString> expected = {"/r/a.tvkr"};
    EXPECT_EQ(Files(again), expected);
}
