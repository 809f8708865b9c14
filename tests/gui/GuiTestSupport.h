#pragma once
// Helpers for the GUI tests: dialog expectations that fail instead of
// hanging, a fixture that starts the main window the way the program does,
// and ways to let the toolkit catch up.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/utils.h>
#include <wx/testing.h>

#include "app/CBRAXDoc.h"
#include "app/CMainFrame.h"
#include "view/CBRAXView.h"

// Readable wxString values in failure messages.
inline void PrintTo(const wxString& s, std::ostream* os) { *os << '"' << s.utf8_str() << '"'; }

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const wxString& name, const wxString& value) : m_name(name), m_had(wxGetEnv(name, &m_old)) {
        wxSetEnv(name, value);
    }
    ~ScopedEnv() { m_had ? wxSetEnv(m_name, m_old) : wxUnsetEnv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    wxString m_name, m_old;
    bool m_had;
};


// ---------------------------------------------------------------------------
// Modal dialogs
//
// Use wxTEST_DIALOG(code, wxExpectModal<...>(...), ...) from <wx/testing.h>.
// A dialog that shows up unexpectedly is recorded as a test failure and
// UnexpectedDialog is thrown out of its ShowModal(), so the test ends instead
// of waiting for a click that never comes. Outside wxTEST_DIALOG every modal
// dialog is unexpected.

struct UnexpectedDialog : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TvkrTestingModalHook : public wxTestingModalHook {
public:
    TvkrTestingModalHook(const char* file, int line, const char* func);
    ~TvkrTestingModalHook() override;

    // True while a wxTEST_DIALOG block is running.
    static bool IsActive();

protected:
    int Enter(wxDialog* dialog) override;
    void ReportFailure(const wxString& message) override;

private:
    const char* m_file;
    int m_line;
    bool m_entering = false;
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS TvkrTestingModalHook

// An expectation for any dialog of type T that runs `action` on it (read its
// controls, fill them in as a user would) and returns `result` from
// ShowModal(). Handy where a full wxExpectModal<T> specialisation is not
// worth it:
//   wxTEST_DIALOG(RunAboutBox(frame),
//                 ExpectDialog<CAboutBox>([&](CAboutBox& box) { seen = ...; }));
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    explicit ExpectDialog(std::function<void(T&)> action, int result = wxID_OK)
        : m_action(std::move(action)), m_result(result) {}

protected:
    int OnInvoked(T* dialog) const override {
        if (m_action) m_action(*dialog);
        return m_result;
    }

private:
    std::function<void(T&)> m_action;
    int m_result;
};

// ---------------------------------------------------------------------------
// Letting the toolkit catch up

// Handles the events queued so far (wxQueueEvent, CallAfter, GTK's own).
void ProcessPendingEvents();
// Sends idle events (idle handlers, UI updates, delayed deletions).
void RunIdle();
// Yields until `done` returns true or `timeoutMs` has passed; returns the
// last result of `done`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// ---------------------------------------------------------------------------
// Commands

// Sends menu command `id` to `frame` as choosing it in the menu does, and
// returns whether some handler took it.
bool SendMenuCommand(CMainFrame& frame, int id);
// Runs the menu bar's UI update (as opening a menu does) and returns whether
// the item `id` is enabled.
bool IsMenuItemEnabled(CMainFrame& frame, int id);

// ---------------------------------------------------------------------------
// Pictures

// Saves what `window` shows on screen as <name>.png in the folder named by
// the environment variable TVKR_SCREENSHOT_DIR; does nothing when it is not
// set. For looking at the program, not for assertions.
void SaveScreenshot(wxWindow& window, const wxString& name);

// ---------------------------------------------------------------------------
// Fixtures

// A fresh temporary folder that is the current directory while the object
// lives; it is removed with everything in it afterwards.
class TempCwd {
public:
    TempCwd();
    ~TempCwd();
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const wxString& Path() const { return m_path; }
    // Full path of `name` (which may hold subfolders) inside the folder.
    wxString File(const wxString& name) const;

private:
    wxString m_path;
    wxString m_previous;
};

// Each test runs in its own temporary current directory with a fresh
// document and main window, made by CreateMainWindow() exactly as at
// start-up. To start with a file argument instead, call
// StartMainWindow(path) in the test: it closes the first window and
// begins again with a new document.
class wxFileConfig;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CMainFrame& StartMainWindow(const wxString& fileArg = wxString());
    void CloseMainWindow();

    CBRAXDoc& Doc() { return *m_doc; }
    CMainFrame& Frame() { return *m_frame; }
    CBRAXView& View();
    wxString TempFile(const wxString& name) const { return m_cwd->File(name); }
    // Makes a settings file in the test's folder the program's settings, for
    // what the window keeps between runs; the config object stays owned by
    // wx, as the program's does.
    wxFileConfig& UseSettingsFile();

    std::unique_ptr<TempCwd> m_cwd;
    std::unique_ptr<CBRAXDoc> m_doc;
    CMainFrame* m_frame = nullptr;
};
