#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>

class CBRAXDoc;
class RecentFiles;

// The application: settings, the recent-file list, the one document and the
// main window.
class CBRAXApp : public wxApp {
public:
    CBRAXApp();
    ~CBRAXApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    void OnAppAbout(wxCommandEvent& event);

    wxString m_fileArg;
    std::unique_ptr<CBRAXDoc> m_doc;
    std::unique_ptr<RecentFiles> m_recentFiles;
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CBRAXApp);

// The command line, read from the raw bytes main() received: one optional
// roster file, whatever its name looks like. The toolkit's parser is not
// used, as it refuses names starting with '-' and loses bytes that are not
// UTF-8.
struct CommandLine {
    bool wantsHelp = false;            // the first argument is "--help"
    bool wantsVersion = false;         // the first argument is "--version"
    std::optional<std::string> file;   // native bytes, as given
    // GTK's own options (--display :1 and the like) with their values, which
    // go to the toolkit as before.
    std::vector<std::string> toolkitOptions;
};

// `args` are the arguments after the program's name. The first one that is
// not a GTK option is "--help", "--version", or "--" followed by the file, or the file;
// later ones are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The file to open as CreateMainWindow() takes it: made absolute with the
// current folder's bytes (which need not be UTF-8 either), then converted
// with FromFsPath(). Empty when there is none.
wxString FileToOpen(const CommandLine& line);
// The same as the file system's bytes, without the toolkit: for reading the
// file while the toolkit starts. Empty when there is none.
std::string FsPathToOpen(const CommandLine& line);

// Keeps main()'s arguments for the application, before the toolkit starts,
// and returns them parsed.
const CommandLine& SetRawArguments(int argc, char** argv);

// The program, as main() runs it with the application class that
// wxIMPLEMENT_APP_NO_MAIN names: the command line, then the toolkit.
int RunProgram(int argc, char** argv);
