// Entry point of the GUI tests: starts wx without running its main loop,
// turns wx asserts and unexpected dialogs into test failures, keeps the log
// quiet and runs GoogleTest. Also holds the helpers of GuiTestSupport.h.
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "app/MainWindow.h"

namespace {

int g_activeDialogHooks = 0;

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

wxString DescribeDialog(wxDialog* dialog) {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        return wxString::Format("a message box \"%s\" titled \"%s\"", box->GetMessage(), box->GetTitle());
    return wxString::Format("a dialog of class %s titled \"%s\"", dialog->GetClassInfo()->GetClassName(),
                            dialog->GetTitle());
}

// Catches modal dialogs shown outside any wxTEST_DIALOG block.
class UnexpectedDialogGuard : public wxModalDialogHook {
public:
    UnexpectedDialogGuard() { Register(); }
    ~UnexpectedDialogGuard() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        if (TvkrTestingModalHook::IsActive()) return wxID_NONE;
        const wxString what = "Unexpected modal dialog: " + DescribeDialog(dialog);
        ADD_FAILURE() << Utf8(what);
        throw UnexpectedDialog(Utf8(what));
    }
    void Exit(wxDialog*) override {}
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    ADD_FAILURE_AT(Utf8(file).c_str(), line)
        << "wx assert in " << Utf8(func) << ": " << Utf8(cond) << (msg.empty() ? "" : " - ") << Utf8(msg);
}

// Drops every message unless TVKR_TEST_LOG is set.
class QuietLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

class GuiTestApp : public wxApp {
public:
    // The command line belongs to GoogleTest, which has taken its flags already.
    bool OnInit() override { return true; }

    // A handler that threw (an unexpected dialog, a failed check helper) has
    // recorded its failure; go on with the next test.
    bool OnExceptionInMainLoop() override {
        try {
            throw;
        } catch (const UnexpectedDialog&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Exception from an event handler: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "Unknown exception from an event handler";
        }
        return true;
    }
};

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dialog hook

TvkrTestingModalHook::TvkrTestingModalHook(const char* file, int line, const char* func)
    : wxTestingModalHook(file, line, func), m_file(file), m_line(line) {
    ++g_activeDialogHooks;
}

TvkrTestingModalHook::~TvkrTestingModalHook() { --g_activeDialogHooks; }

bool TvkrTestingModalHook::IsActive() { return g_activeDialogHooks > 0; }

int TvkrTestingModalHook::Enter(wxDialog* dialog) {
    m_entering = true;
    // Reset also when ReportFailure throws out of the base class.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_entering};
    return wxTestingModalHook::Enter(dialog);
}

void TvkrTestingModalHook::ReportFailure(const wxString& message) {
    ADD_FAILURE_AT(m_file ? m_file : __FILE__, m_line) << Utf8(message);
    // Returning would let the dialog appear and wait for a user.
    if (m_entering) throw UnexpectedDialog(Utf8(message));
}

// ---------------------------------------------------------------------------
// Event helpers

void ProcessPendingEvents() {
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

void RunIdle() {
    wxTheApp->ProcessIdle();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
    while (!done()) {
        if (wxGetLocalTimeMillis() > end) return done();
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

bool SendMenuCommand(CMainFrame& frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame.GetMenuBar());
    return frame.ProcessWindowEvent(event);
}

bool IsMenuItemEnabled(CMainFrame& frame, int id) {
    frame.DoMenuUpdates();
    return frame.GetMenuBar()->IsEnabled(id);
}

void SaveScreenshot(wxWindow& window, const wxString& name) {
    wxString dir;
    if (!wxGetEnv("TVKR_SCREENSHOT_DIR", &dir) || dir.empty()) return;
    window.Raise();
    WaitUntil([&] { return window.IsShownOnScreen(); });
    // Give the window manager time to place it and the window time to draw.
    WaitUntil([] { return false; }, 1500);
    window.Update();
    // Copying from a wxScreenDC gives stale pixels on GTK 3; ImageMagick reads
    // the X server itself. Started without a shell, as every program here.
    const wxRect rect = window.GetScreenRect();
    const wxString crop = wxString::Format("%dx%d+%d+%d", rect.width, rect.height, rect.x, rect.y);
    const wxString path = wxFileName(dir, name + ".png").GetFullPath();
    const char* argv[] = {"import", "-window", "root", "-crop", nullptr, nullptr, nullptr};
    const wxScopedCharBuffer cropArg = crop.utf8_str(), pathArg = path.utf8_str();
    argv[4] = cropArg.data();
    argv[5] = pathArg.data();
    wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

// ---------------------------------------------------------------------------
// Fixtures

TempCwd::TempCwd() : m_previous(wxGetCwd()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvkr-gui-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_path = wxString::FromUTF8(pattern);
    wxSetWorkingDirectory(m_path);
}

TempCwd::~TempCwd() {
    wxSetWorkingDirectory(m_previous);
    std::error_code ignored;
    std::filesystem::remove_all(std::string(m_path.utf8_str()), ignored);
}

wxString TempCwd::File(const wxString& name) const { return m_path + wxFILE_SEP_PATH + name; }

void MainWindowTest::SetUp() {
    m_cwd = std::make_unique<TempCwd>();
    StartMainWindow();
}

void MainWindowTest::TearDown() {
    CloseMainWindow();
    m_cwd.reset();
}

CMainFrame& MainWindowTest::StartMainWindow(const wxString& fileArg) {
    CloseMainWindow();
    m_doc = std::make_unique<CBRAXDoc>();
    m_frame = CreateMainWindow(*m_doc, fileArg);
    ProcessPendingEvents();
    return *m_frame;
}

void MainWindowTest::CloseMainWindow() {
    if (m_frame) {
        m_frame->Destroy();
        m_frame = nullptr;
        RunIdle();  // the frame is deleted here, before its document
    }
    m_doc.reset();
}

CBRAXView& MainWindowTest::View() { return *m_frame->GetView(); }

wxFileConfig& MainWindowTest::UseSettingsFile() {
    auto* settings = new wxFileConfig(wxEmptyString, wxEmptyString, TempFile("settings.conf"), wxEmptyString,
                                      wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(settings);
    return *settings;
}

// ---------------------------------------------------------------------------

// Backups, the claims on open files and the personal word list go to
// folders of the test run, never to the user's own.
std::unique_ptr<TempCwd> UsePrivateUserFolders() {
    const wxString here = wxGetCwd();
    auto folders = std::make_unique<TempCwd>();
    const wxString data = folders->File("data"), runtime = folders->File("runtime");
    wxMkdir(data, 0700);
    wxMkdir(runtime, 0700);
    wxSetEnv("XDG_DATA_HOME", data);
    wxSetEnv("XDG_RUNTIME_DIR", runtime);
    // The spelling's personal word list too. GLib reads the folder once, so
    // it is set before the toolkit starts; a test that runs this program
    // again may hand its own folder on.
    wxString config = folders->File("config");
    if (!wxGetEnv("TVKR_TEST_CONFIG_HOME", &config)) wxMkdir(config, 0700);
    wxSetEnv("XDG_CONFIG_HOME", config);
    wxSetWorkingDirectory(here);
    return folders;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The tests check the file right after each command: each command waits
    // for the write it started. Tests of the writes themselves turn it off.
    FormModel::AwaitEachWrite(true);
    std::unique_ptr<TempCwd> userFolders = UsePrivateUserFolders();
    if (!HaveDisplay()) {
        std::fprintf(stderr, "The GUI tests need a display; run them under xvfb-run.\n");
        return 2;
    }

    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "Cannot start wxWidgets.\n");
        return 2;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    wxSetAssertHandler(AssertToFailure);
    if (!wxGetEnv("TVKR_TEST_LOG", nullptr)) delete wxLog::SetActiveTarget(new QuietLog);
    wxImage::AddHandler(new wxPNGHandler);

    int result = 0;
    {
        wxEventLoopGuarantor loop;
        UnexpectedDialogGuard dialogGuard;
        result = RUN_ALL_TESTS();
    }

    userFolders.reset();  // while wx still runs
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
