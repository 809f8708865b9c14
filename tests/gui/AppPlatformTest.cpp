// The platform layer: code-page and path conversion, message boxes, the
// shell launcher.
#include <vector>

#include <wx/ffile.h>
#include <wx/msgdlg.h>

#include "GuiTestSupport.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

TEST(Cp1252Test, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Every byte value from 0 to 255 is used in order. Each must become exactly one character and
    // come back unchanged, so the mapping is one-to-one over the whole code page.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const wxString text = FromCp1252(all);
    ASSERT_EQ(text.length(), 256u);
    std::string back;
    EXPECT_TRUE(ToCp1252(text, back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252Test, MapsTheCodePagesOwnCharacters) {
    struct Case {
        unsigned char byte;
        char32_t ch;
    };
    // Bytes 0x80 to 0x9F are where the code page maps to other characters. An unassigned byte such
    // as 0x81 maps to the control character with the same value, which keeps the round trip
    // intact.
    const Case cases[] = {
        {0x41, 'A'},       {0x80, 0x20AC /* euro */}, {0x8A, 0x0160 /* S caron */},
        {0x93, 0x201C},    {0x9F, 0x0178 /* Y diaeresis */}, {0xA0, 0x00A0},
        {0xE9, 0x00E9},    {0x81, 0x0081 /* unassigned: kept as a C1 control */},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        // Each byte is converted on its own, and its character is converted back on its own, so
        // both directions are checked for every case.
        const wxString text = FromCp1252(std::string(1, static_cast<char>(c.byte)));
        ASSERT_EQ(text.length(), 1u);
        EXPECT_EQ(text[0].GetValue(), c.ch);
        std::string back;
        EXPECT_TRUE(ToCp1252(wxString(wxUniChar(c.ch)), back));
        EXPECT_EQ(back, std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(Cp1252Test, RefusesCharactersOutsideTheCodePage) {
    // Greek omega, a CJK character and an emoji beyond the BMP.
    for (const wxString& foreign : {wxString::FromUTF8("\xCE\xA9"), wxString::FromUTF8("\xE6\xBC\xA2"),
                                    wxString::FromUTF8("\xF0\x9F\x98\x80")}) {
        std::string out;
        // The foreign character sits between ASCII letters, and the whole conversion must return
        // false even though most of the text fits.
        EXPECT_FALSE(ToCp1252("ab" + foreign + "c", out)) << foreign.utf8_str();
    }
    // Accented Latin letters and typographic quotes are fine.
    std::string out;
    EXPECT_TRUE(ToCp1252(wxString::FromUTF8("Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"), out));
    // é becomes 0xE9, and the curly opening and closing quotes become 0x93 and 0x94.
    EXPECT_EQ(out, "Caf\xE9 \x93quoted\x94");
}

TEST(FsPathTest, NonAsciiFileNamesReachTheFileSystem) {
    TempCwd cwd;
    const wxString name = wxString::FromUTF8("R\xC3\xB6ster \xE2\x82\xAC.tvkr");
    // ToFsPath must give a non-empty byte string, and FromFsPath must turn it back into the same
    // name.
    const std::string bytes = ToFsPath(cwd.File(name));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(FromFsPath(bytes), cwd.File(name));
    {
        // The file is created through plain fopen with the bytes. wxFileExists with the wide name
        // must then find it, showing that both forms name the same file.
        std::FILE* f = std::fopen(bytes.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_TRUE(wxFileExists(cwd.File(name)));
}

TEST(MessageBoxTest, ShowsTextAndCaptionAndReturnsTheButtonPressed) {
    wxString seenText, seenCaption;
    int result = 0;
    // The caught dialog is answered with wxID_CANCEL, and TvkrMessageBox must return that same id.
    wxTEST_DIALOG(result = TvkrMessageBox("Delete Ann?", "Delete", wxOK | wxCANCEL),
                  ExpectDialog<wxMessageDialog>(
                      [&](wxMessageDialog& box) {
                          seenText = box.GetMessage();
                          seenCaption = box.GetTitle();
                      },
                      wxID_CANCEL));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(seenText, "Delete Ann?");
    EXPECT_EQ(seenCaption, "Delete");
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetShellLauncher installs a fake and returns the previous launcher. The fake only
        // records each target and its kind and reports success, so nothing is started.
        m_previous = SetShellLauncher([this](const wxString& target, bool isUrl) {
            m_calls.push_back({target, isUrl});
            return true;
        });
    }
    // The previous launcher is restored, so later tests get the launcher that was in place before.
    void TearDown() override { SetShellLauncher(m_previous); }

    struct Call {
        wxString target;
        bool isUrl;
    };
    std::vector<Call> m_calls;
    ShellLauncher m_previous;
};

TEST_F(ShellTest, OpensUrlsInTheBrowserUnchanged) {
    // The spaces, & and + in the URL must reach the launcher exactly as given.
    const wxString url = "https://example.org/search?hl=en&q=two words&btnG=Google+Search";
    EXPECT_TRUE(ShellOpenUrl(url));
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].target, url);
    EXPECT_TRUE(m_calls[0].isUrl);
}

TEST_F(ShellTest, OpensOnlyFilesThatExist) {
    TempCwd cwd;
    // For a missing file ShellOpenFile returns false, and the launcher is never called.
    EXPECT_FALSE(ShellOpenFile(cwd.File("TVKRHelp.chm")));
    EXPECT_TRUE(m_calls.empty()) << "nothing may be started for a missing file";

    // Once the file exists, the launcher gets its path unchanged and marked as not a URL.
    wxFFile(cwd.File("TVKRHelp.chm"), "w").Write("help");
    EXPECT_TRUE(ShellOpenFile(cwd.File("TVKRHelp.chm")));
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].target, cwd.File("TVKRHelp.chm"));
    EXPECT_FALSE(m_calls[0].isUrl);
}
