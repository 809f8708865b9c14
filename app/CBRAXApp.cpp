#include "CBRAXApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/uilocale.h>

#include "CAboutBox.h"
#include "CBRAXDoc.h"
#include "CMainFrame.h"
#include "MainWindow.h"
#include "ProgramArgs.h"
#include "RecentFiles.h"
#include "Settings.h"
#include "Texts.h"
#include "Translations.h"
#include "platform/Cp1252.h"
#include "resource.h"
#include "form/RosterPreload.h"

namespace {

CommandLine& Arguments() {
    static CommandLine line;
    return line;
}

// How many arguments at `args[i]` GTK takes as its own option: 0, 1, or 2
// where the value comes separately ("--display :1"). GTK reads these during
// start-up wherever they stand before "--".
size_t ToolkitOptionLength(const std::vector<std::string>& args, size_t i) {
    static const char* const withValue[] = {"--display",   "--class",        "--name",      "--gtk-module",
                                            "--gdk-debug", "--gdk-no-debug", "--gtk-debug", "--gtk-no-debug"};
    const std::string& arg = args[i];
    if (arg == "--g-fatal-warnings") return 1;
    for (const char* option : withValue) {
        const size_t length = std::strlen(option);
        if (arg.compare(0, length, option) != 0) continue;
        if (arg.size() == length) return i + 1 < args.size() ? 2 : 1;
        if (arg[length] == '=') return 1;
    }
    return 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool decided = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const size_t length = ToolkitOptionLength(args, i)) {
            line.toolkitOptions.insert(line.toolkitOptions.end(), args.begin() + i, args.begin() + i + length);
            i += length - 1;
            continue;
        }
        if (args[i] == "--") {
            // Neither we nor GTK read options after it.
            if (!decided && i + 1 < args.size()) line.file = args[i + 1];
            break;
        }
        if (decided) continue;
        decided = true;
        if (args[i] == "--help")
            line.wantsHelp = true;
        else if (args[i] == "--version")
            line.wantsVersion = true;
        else
            line.file = args[i];
    }
    if (line.file && line.file->empty()) line.file.reset();
    return line;
}

std::string FsPathToOpen(const CommandLine& line) { return line.file ? AbsolutePath(*line.file) : std::string(); }

wxString FileToOpen(const CommandLine& line) { return line.file ? FromFsPath(FsPathToOpen(line)) : wxString(); }

const CommandLine& SetRawArguments(int argc, char** argv) {
    Arguments() = ParseCommandLine(ProgramArguments(argc, argv));
    return Arguments();
}

int RunProgram(int argc, char** argv) {
    const CommandLine& line = SetRawArguments(argc, argv);
    // Answered before the toolkit starts, so it needs no display.
    if (line.wantsHelp) {
        std::fputs(txt::kUsage, stdout);
        return 0;
    }
    if (line.wantsVersion) {
        std::printf(txt::kVersionLine, txt::kVersion);
        return 0;
    }
    // A large roster is read while the toolkit starts; the window takes it.
    if (line.file) preload::Start(FsPathToOpen(line));
    // The toolkit sees its own options only: the file name is ours, and the
    // toolkit would warn about one that is not UTF-8.
    std::vector<char*> toolkitArgv{argv[0]};
    for (const std::string& option : line.toolkitOptions) toolkitArgv.push_back(const_cast<char*>(option.c_str()));
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    return wxEntry(toolkitArgc, toolkitArgv.data());
}

wxBEGIN_EVENT_TABLE(CBRAXApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CBRAXApp::OnAppAbout)
wxEND_EVENT_TABLE()

CBRAXApp::CBRAXApp() = default;
// Out of line: the members' types are complete only here.
CBRAXApp::~CBRAXApp() = default;

bool CBRAXApp::OnInit() {
    SetVendorName(txt::kVendor);
    SetAppName(txt::kAppTitle);
    // The user's language for every text, before the first is shown.
    wxUILocale::UseDefault();
    SetUpTranslations();
    // wxApp::OnInit() is not called: all it does is run the toolkit's command
    // line parser, and main() has read the command line already.
    m_fileArg = FileToOpen(Arguments());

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
    {
        // The last save of the settings; as the list is a convenience, a
        // failure is no reason for a message on the way out.
        wxLogNull quiet;
        delete wxConfigBase::Set(nullptr);
    }
    return wxApp::OnExit();
}

void CBRAXApp::OnAppAbout(wxCommandEvent&) { RunAboutBox(GetTopWindow()); }
