// Web search and Check for Updates through the real menu commands. The
// browser and the installer's application are replaced by a recorder; the
// update server is a loopback server of the test's own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/memconf.h>
#include <wx/menu.h>

#include "../online/LoopbackServer.h"
#include "DialogExpectations.h"
#include "ViewTestSupport.h"
#include "dialogs/CWebSearch.h"
#include "dialogs/downloadingBox.h"
#include "platform/Shell.h"

// The web search dialog, filled as a user would: `typed` goes into the
// edit, then `button` is pressed.
template <>
class wxExpectModal<CWebSearch> : public TvkrExpectation<CWebSearch> {
public:
    // Holds the text to type into the search edit and the button that ends the dialog; without a
    // second argument the dialog is confirmed with OK.
    explicit wxExpectModal(const wxString& typed, int button = wxID_OK) : TvkrExpectation(button), m_typed(typed) {}

    // Records the caption and the edit's text as the dialog opened.
    wxExpectModal Seen(wxString* caption, wxString* text) const {
        // Returns a changed copy, so the expectation can be built inline inside wxTEST_DIALOG. The
        // two pointers must stay valid until the dialog has run, because Fill writes through them.
        wxExpectModal e(*this);
        e.m_caption = caption;
        e.m_text = text;
        return e;
    }

protected:
    void Fill(CWebSearch& dialog) const override {
        auto* edit = wxDynamicCast(dialog.FindWindow(IDC_WEB_SEARCH_TEXT), wxTextCtrl);
        // ASSERT_NE in a void function returns from Fill only, so a missing edit fails the test
        // without filling or recording anything.
        ASSERT_NE(edit, nullptr);
        if (m_caption) *m_caption = dialog.GetTitle();
        if (m_text) *m_text = edit->GetValue();
        edit->SetValue(m_typed);
    }

private:
    wxString m_typed;
    // A null pointer means that value is not recorded; the caption test passes nullptr for the
    // text.
    wxString* m_caption = nullptr;
    wxString* m_text = nullptr;
};

namespace {

using namespace viewtest;
using How = loopback::Answer::How;

// What the desktop was asked to open.
struct Opened {
    wxString target;
    // True for a web address from a search, false for a local file such as a downloaded installer.
    bool isUrl;
};

class OnlineTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Each desktop open is recorded instead of performed and reported as successful. The
        // previous launcher is kept so TearDown can put it back.
        m_previousLauncher = SetShellLauncher([this](const wxString& target, bool isUrl) {
            m_opened.push_back({target, isUrl});
            return true;
        });
        // wxConfigBase::Set returns the old global config, which is kept here. The fixture also
        // keeps the new one in m_config, so tests can change settings before a check runs.
        m_previousConfig = wxConfigBase::Set(m_config = new wxMemoryConfig);
        // Points update checks at the loopback server's /distribute folder, where OfferVersion
        // places its files.
        m_config->Write("Updates/BaseURL", wxString(m_server.Url("/distribute")));
        // Without this setting a plain-HTTP address is refused before any request is made, as
        // PlainHttpIsRefusedUnlessTheSettingsAllowIt shows.
        m_config->Write("Updates/AllowPlainHTTP", true);
        // Keeps a proxy named in the environment from being used for 127.0.0.1.
        wxSetEnv("no_proxy", "127.0.0.1");
    }
    void TearDown() override {
        // Putting the old config back returns the memory config, which is deleted here. TearDown
        // undoes SetUp in reverse order.
        delete wxConfigBase::Set(m_previousConfig);
        SetShellLauncher(m_previousLauncher);
        ViewTest::TearDown();
    }

    // Serves a version file and an installer. For example, OfferVersion("9", "s.bin") answers with
    // `Version: "9"` and `Filename: "s.bin"`, each line ending in CRLF, and serves the bytes "new"
    // at /distribute/s.bin.
    void OfferVersion(const std::string& version, const std::string& installer, const std::string& bytes = "new") {
        m_server.Serve("/distribute/tovik_update.txt",
                       {200, "Version: \"" + version + "\"\r\nFilename: \"" + installer + "\"\r\n"});
        m_server.Serve("/distribute/" + installer, {200, bytes});
    }

    // The current folder's names that a check may have left behind.
    std::vector<wxString> TempFilesLeft() const {
        std::vector<wxString> left;
        wxString name;
        wxDir dir(m_cwd->Path());
        // Collects every name in the current folder that starts with TVK, using wxDir's name
        // pattern.
        for (bool more = dir.GetFirst(&name, "TVK*"); more; more = dir.GetNext(&name)) left.push_back(name);
        return left;
    }

    // A frame in wxPendingDelete has been destroyed but not yet deleted, which is how an accepted
    // update is seen to end the program.
    bool FrameIsClosing() { return wxPendingDelete.Member(&Frame()); }

    loopback::Server m_server;
    wxConfigBase* m_config = nullptr;
    wxConfigBase* m_previousConfig = nullptr;
    ShellLauncher m_previousLauncher;
    std::vector<Opened> m_opened;
};

// A message of the update check: its text, its caption and its icon.
Msg ExpectUpdateMessage(const wxString& text, long icon, int answer = wxID_OK) {
    return Msg(
        [text, icon](wxMessageDialog& box) {
            EXPECT_EQ(box.GetMessage(), text);
            EXPECT_EQ(box.GetCaption(), txt::kUpdateCaption);
            // Checks only that the icon's style bit is set, not that it is the only style bit.
            EXPECT_TRUE(box.GetMessageDialogStyle() & icon) << "icon " << icon;
        },
        answer);
}
// Lets test tables pass UTF-8 C strings and UiText constants without converting them first.
Msg ExpectUpdateMessage(const char* text, long icon, int answer = wxID_OK) {
    return ExpectUpdateMessage(wxString::FromUTF8(text), icon, answer);
}
Msg ExpectUpdateMessage(const txt::UiText& text, long icon, int answer = wxID_OK) {
    return ExpectUpdateMessage(text.As<wxString>(), icon, answer);
}

// The question before the download, naming the file it will be saved as in
// the test's current folder.
wxString AskDownloadText(const wxString& folder, const char* savedAs) {
    // The format takes the saved-as name first and the folder second.
    return wxString::FromUTF8(txt::kUpdateAskDownload.c_str()) +
           wxString::Format(wxString::FromUTF8(txt::kUpdateAskSaveAsFormat.c_str()), savedAs, folder);
}

TEST_F(OnlineTest, EachWebSearchOpensItsSiteWithTheTypedText) {
    struct Case {
        int id;
        const char* caption;
        const char* prompt;
        const wchar_t* typed;
        const char* url;
    };
    // Each URL shows the text encoding in use: "café" becomes its UTF-8 bytes, %C3%A9; "&" becomes
    // %26 and a space becomes %20. Empty text still opens the site, with an empty search term.
    const Case cases[] = {
        {ID_SEARCH_DICTIONARY, "Dictionary.com Search...", txt::kPromptDictionary, L"caf\u00e9",
         "https://www.dictionary.com/browse/caf%C3%A9"},
        {ID_SEARCH_WIKIPEDIA, "Wikipedia Search...", txt::kPromptWikipedia, L"",
         "https://en.wikipedia.org/wiki/Special:Search?search=&go=Go"},
        {ID_SEARCH_GOOGLE, "Google Search...", txt::kPromptGoogle, L"R&D two words",
         "https://www.google.com/search?hl=en&q=R%26D%20two%20words&btnG=Google+Search"},
        {ID_SEARCH_THESAURUS, "Thesaurus.com Search...", txt::kPromptThesaurus, L"happy",
         "https://www.thesaurus.com/browse/happy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Cleared for each case, so the size check below counts only this command's openings.
        m_opened.clear();
        EXPECT_TRUE(IsMenuItemEnabled(Frame(), c.id));
        EXPECT_EQ(Frame().GetMenuBar()->FindItem(c.id)->GetHelp(), c.prompt);
        // Starting at "unset" makes the empty-edit check fail if Fill never ran.
        wxString caption, shown = "unset";
        wxTEST_DIALOG(SendMenuCommand(Frame(), c.id),
                      wxExpectModal<CWebSearch>(c.typed).Seen(&caption, &shown));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(shown, "") << "the edit opens empty";
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_EQ(m_opened[0].target, c.url);
        EXPECT_TRUE(m_opened[0].isUrl);
    }
}

TEST_F(OnlineTest, CancelledWebSearchOpensNothing) {
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_SEARCH_GOOGLE), wxExpectModal<CWebSearch>("dragon", wxID_CANCEL));
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(OnlineTest, WebSearchDialogOfAnUnknownKindKeepsItsPlainCaption) {
    CWebSearch dialog;
    // With kind 7 the dialog keeps the plain web search caption. Run directly rather than from the
    // menu, confirming it opens nothing.
    dialog.m_searchKind = 7;
    wxString caption;
    wxTEST_DIALOG(EXPECT_EQ(dialog.ShowModal(), wxID_OK), wxExpectModal<CWebSearch>("x").Seen(&caption, nullptr));
    EXPECT_EQ(caption, txt::kWebSearchCaption);
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(OnlineTest, CheckForUpdatesAnswersWithEachMessage) {
    struct Case {
        const char* what;
        std::function<void()> serve;
        const char* text;
        long icon;
    };
    // Serving nothing leaves the version file missing. An HTML page read as the version file, or
    // an installer name that climbs out of the folder, each gives its own error.
    const Case cases[] = {
        {"latest", [this] { OfferVersion(txt::kVersion, "s.bin"); }, txt::kUpdateLatestVersion,
         wxICON_INFORMATION},
        {"no version file", [] {}, txt::kUpdateCannotConnectToUrl, wxICON_ERROR},
        {"an error page as version file",
         [this] { m_server.Serve("/distribute/tovik_update.txt", {200, "<html>Sorry</html>"}); },
         txt::kUpdateCannotReadVersionFile, wxICON_ERROR},
        {"installer name with a folder", [this] { OfferVersion("9", "../x.bin"); },
         txt::kUpdateBadInstallerName, wxICON_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's routes so they cannot answer this case's requests.
        m_server.Clear();
        c.serve();
        wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES), ExpectUpdateMessage(c.text, c.icon));
        EXPECT_TRUE(TempFilesLeft().empty());
        EXPECT_FALSE(FrameIsClosing());
    }
    EXPECT_TRUE(m_opened.empty());
}

// A file of the user's with the installer's name stays; the question names
// the free name the installer takes instead.
TEST_F(OnlineTest, AcceptedUpdateStartsTheInstallerAndEndsTheProgram) {
    // An existing file of the user's with the installer's name forces the free name "setup_2112
    // (1).bin".
    OfferVersion("2.1.1.2", "setup_2112.bin", std::string(200000, 'i'));
    WriteBytes(TempFile("setup_2112.bin"), "mine");
    const wxString question = AskDownloadText(m_cwd->Path(), "setup_2112 (1).bin");
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES),
                  ExpectUpdateMessage(question, wxICON_QUESTION, wxID_OK));

    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].target, TempFile("setup_2112 (1).bin"));
    EXPECT_FALSE(m_opened[0].isUrl);
    // The whole 200000-byte installer arrived under the free name, while the user's file kept its
    // bytes.
    EXPECT_EQ(ReadBytes(TempFile("setup_2112 (1).bin")).size(), 200000u);
    EXPECT_EQ(ReadBytes(TempFile("setup_2112.bin")), "mine");
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_TRUE(FrameIsClosing());
    EXPECT_TRUE(Frame().IsEnabled()) << "the windows disabled during the transfer are enabled again";
}

TEST_F(OnlineTest, CancelAtTheQuestionKeepsTheProgramAsItWas) {
    OfferVersion("2.1.1.2", "setup_2112.bin");
    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES),
                  ExpectUpdateMessage(AskDownloadText(m_cwd->Path(), "setup_2112.bin"), wxICON_QUESTION, wxID_CANCEL));

    // Only the version file was requested; cancelling at the question fetches no installer.
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_FALSE(wxFileExists(TempFile("setup_2112.bin")));
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_TRUE(m_opened.empty());
    EXPECT_FALSE(FrameIsClosing());
}

TEST_F(OnlineTest, CharacterBeingTypedIsAskedAboutBeforeTheInstallerStarts) {
    OfferVersion("2.1.1.2", "setup_2112.bin");
    // Adding a character and typing a first name leaves unsaved input. The check therefore asks
    // about it after the download question, and cancelling there leaves the installer unopened.
    Click(IDC_ADD_BUTTON);
    Type(IDC_FIRST_NAME, "Half");
    const wxString question = wxString::Format(txt::kUnsavedAddFormat, "Half");

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES),
                  ExpectUpdateMessage(AskDownloadText(m_cwd->Path(), "setup_2112.bin"), wxICON_QUESTION, wxID_OK),
                  ExpectMessage(question, txt::kUnsavedCaption, wxID_CANCEL));

    EXPECT_TRUE(m_opened.empty()) << "the installer waits in the folder";
    EXPECT_TRUE(wxFileExists(TempFile("setup_2112.bin")));
    EXPECT_FALSE(FrameIsClosing());
    EXPECT_EQ(Field(IDC_FIRST_NAME)->GetValue(), "Half");
}

// The box counts what came, keeps the other windows from starting anything
// while a file comes, and its close button stops the download rather than
// the box.
TEST_F(OnlineTest, DownloadingBoxShowsProgressAndItsCloseButtonStopsTheDownload) {
    downloadingBox box(&Frame());
    box.ShowDownloading(true);
    auto* count = wxDynamicCast(box.FindWindow(IDC_DOWNLOADED), wxStaticText);
    ASSERT_NE(count, nullptr);

    // 1536 KiB of 3 MiB shows as "1.5 MB of 3.0 MB received". Returning true lets the transfer go
    // on, and the frame stays disabled meanwhile.
    EXPECT_TRUE(box.Transferring(1536 * 1024, 3 * 1024 * 1024));
    EXPECT_EQ(count->GetLabel(), "1.5 MB of 3.0 MB received");
    EXPECT_FALSE(Frame().IsEnabled());
    SaveScreenshot(box, "downloading-box");

    // Closing only asks for a stop: the box stays shown, and the next progress call returns false
    // to end the transfer.
    box.Close();
    EXPECT_TRUE(box.IsShown());
    EXPECT_FALSE(box.Transferring(2 * 1024 * 1024, 3 * 1024 * 1024));
    // The transfer is ended before the box is hidden; hiding it enables the frame again.
    box.TransferEnded();
    box.ShowDownloading(false);
    EXPECT_TRUE(Frame().IsEnabled());
    EXPECT_FALSE(box.IsShown());
}

// The version file can crawl for a minute: the box is up for it, the other
// windows are disabled, and closing the box (the window manager's Alt+F4) or
// its Cancel ends the check at once, without a message.
TEST_F(OnlineTest, BoxIsShownWhileTheVersionFileComesAndStopsTheCheck) {
    struct Case {
        const char* what;
        std::function<void(wxDialog&)> stop;
    };
    const Case cases[] = {
        {"closed", [](wxDialog& box) { box.Close(); }},
        {"cancelled",
         [](wxDialog& box) {
             // Sends the Cancel button's click event as a click would, from the button itself.
             wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
             click.SetEventObject(box.FindWindow(wxID_CANCEL));
             box.FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.Clear();
        // The 60000 spaces after the fields give the crawling answer enough bytes that the check
        // is still waiting when the queued call runs.
        m_server.Serve("/distribute/tovik_update.txt",
                       {200, "Version: \"9\"\r\nFilename: \"s.bin\"\r\n" + std::string(60000, ' '), How::Crawl});
        bool shown = false, frameEnabled = true;
        // Runs once the event loop spins inside the check. SendMenuCommand returns only after the
        // check has ended, so the values are recorded while the transfer is still in progress.
        wxTheApp->CallAfter([&] {
            auto* box = wxDynamicCast(wxWindow::FindWindowById(IDD_DOWNLOADING), wxDialog);
            ASSERT_NE(box, nullptr);
            shown = box->IsShown();
            frameEnabled = Frame().IsEnabled();
            c.stop(*box);
        });

        SendMenuCommand(Frame(), ID_CHECK_UPDATES);

        EXPECT_TRUE(shown);
        EXPECT_FALSE(frameEnabled);
        EXPECT_TRUE(Frame().IsEnabled());
        EXPECT_EQ(m_server.Requests().size(), 1u);
        EXPECT_TRUE(TempFilesLeft().empty());
        EXPECT_TRUE(m_opened.empty());
        EXPECT_FALSE(FrameIsClosing());
    }
}

TEST_F(OnlineTest, MissingLibraryIsToldTwiceAndNothingIsFetched) {
    OfferVersion("2.1.1.2", "setup_2112.bin");
    // Names a library that cannot be loaded. The two error messages must come in the order given,
    // and no request reaches the server.
    m_config->Write("Updates/Library", "libtvkr-no-such-curl.so.4");

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES),
                  ExpectUpdateMessage(txt::kUpdateLibraryMissing, wxICON_ERROR),
                  ExpectUpdateMessage(txt::kUpdateLibraryUnusable, wxICON_ERROR));

    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(OnlineTest, PlainHttpIsRefusedUnlessTheSettingsAllowIt) {
    OfferVersion("2.1.1.2", "setup_2112.bin");
    // With the allowance removed, the plain-HTTP address is refused before any connection, so the
    // server sees no request.
    m_config->DeleteEntry("Updates/AllowPlainHTTP");

    wxTEST_DIALOG(SendMenuCommand(Frame(), ID_CHECK_UPDATES),
                  ExpectUpdateMessage(txt::kUpdateCannotConnectToUrl, wxICON_ERROR));

    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
