// File > Export... in its four formats on the real form: the format chosen
// by the save dialog's file type or by the name typed, and the export of
// only the characters the list shows.
#include <iterator>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "RosterFormats.h"
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

enum Filter { kText, kCsv, kMarkdown, kHtml, kAllFiles };

const std::vector<Ch> kFour = {
    {"Ann", "", "Lee", "n/a", "30", "", "", "", "Dragon Tale", "", "", "", "", "quiet"},
    {"Bo", "", "Smith", "", "41", "", "", "", "Sea Song", "", "", "", "", ""},
    {"Cy", "", "Sato", "", "19", "", "", "", "Sea Song", "", "", "", "", ""},
    {"Di", "", "Stone", "", "52", "", "", "", "Sea Song", "", "", "", "", "a & b <c>"},
};

ExportFlags Every() {
    ExportFlags flags;
    flags.fill(true);
    return flags;
}

class ExportFormatsTest : public ViewTest {
protected:
    void Export(int filter, const wxString& typed, const wxModalExpectation* then = nullptr,
                const wxExpectModal<ExportingOptions>& options = wxExpectModal<ExportingOptions>()) {
        TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
        const ExpectSaveAs save(filter, typed);
        hook.AddExpectation(options);
        hook.AddExpectation(save);
        if (then) hook.AddExpectation(*then);
        SendMenuCommand(Frame(), ID_FILE_EXPORT);
        hook.CheckUnmetExpectations();
    }

    std::string Expected(ExportFormat format, const std::vector<size_t>* only, const wxString& path) {
        const Roster& roster = View().GetModel()->GetRoster();
        if (format == ExportFormat::Text) return TextExportBytes(roster, Every(), only, ToFsPath(path));
        return ExportText(format, roster, Every(), only, "four");
    }
};

// The type chosen decides for a name without a format's extension (its
// extension is added); a name with one decides whatever type is chosen.
TEST_F(ExportFormatsTest, FormatByFileTypeOrByTypedExtension) {
    OpenFile("four.tvkr", RosterBytes(kFour));
    const struct {
        int filter;
        const char* typed;
        const char* written;
        ExportFormat format;
        const char* begins;  // a mark of the format, independent of the writer
    } cases[] = {
        {kText, "t", "t.txt", ExportFormat::Text, "-----"},
        {kCsv, "c", "c.csv", ExportFormat::Csv, "First Name,Middle Name,Last Name,"},
        {kMarkdown, "m", "m.md", ExportFormat::Markdown, "# four"},
        {kHtml, "h", "h.html", ExportFormat::Html, "<!DOCTYPE html>"},
        {kAllFiles, "a", "a.txt", ExportFormat::Text, "-----"},
        {kCsv, "notes.v2", "notes.v2.csv", ExportFormat::Csv, "First Name"},
        {kText, "typed.csv", "typed.csv", ExportFormat::Csv, "First Name"},
        {kCsv, "typed.MD", "typed.MD", ExportFormat::Markdown, "# four"},
        {kText, "typed.htm", "typed.htm", ExportFormat::Html, "<!DOCTYPE html>"},
        {kMarkdown, "typed.html", "typed.html", ExportFormat::Html, "<!DOCTYPE html>"},
        {kHtml, "typed.txt", "typed.txt", ExportFormat::Text, "-----"},
    };
    for (const auto& c : cases) {
        Export(c.filter, TempFile(c.typed));
        const wxString written = TempFile(c.written);
        ASSERT_TRUE(wxFileExists(written)) << c.typed;
        const std::string bytes = ReadBytes(written);
        EXPECT_EQ(bytes, Expected(c.format, nullptr, written)) << c.typed;
        EXPECT_EQ(bytes.rfind(c.begins, 0), 0u) << c.typed << ": " << bytes.substr(0, 40);
    }
    EXPECT_EQ(ReadBytes(TempFile("four.tvkr")), RosterBytes(kFour)) << "the roster is not written";
}

// The extension added names a file that exists: the user is asked again,
// and No writes nothing.
TEST_F(ExportFormatsTest, AddedExtensionAsksBeforeReplacing) {
    OpenFile("four.tvkr", RosterBytes(kFour));
    WriteBytes(TempFile("kept.csv"), "mine");
    const Msg no = ExpectMessage(wxString::Format(txt::kReplaceFileFormat, "kept.csv"), txt::kExportDialogTitle,
                                 wxID_NO);
    Export(kCsv, TempFile("kept"), &no);
    EXPECT_EQ(ReadBytes(TempFile("kept.csv")), "mine");
    const Msg yes = ExpectMessage(wxString::Format(txt::kReplaceFileFormat, "kept.csv"), txt::kExportDialogTitle,
                                  wxID_YES);
    Export(kCsv, TempFile("kept"), &yes);
    EXPECT_EQ(ReadBytes(TempFile("kept.csv")), Expected(ExportFormat::Csv, nullptr, TempFile("kept.csv")));
}

// After a search, "Only the characters listed" writes what the list shows,
// in its order; the choice is kept for the next export, and off writes
// everyone again.
TEST_F(ExportFormatsTest, OnlyTheCharactersListedAfterASearch) {
    OpenFile("four.tvkr", RosterBytes(kFour));
    Type(IDC_SEARCH_TEXT, "S");
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Sato, Cy", "Smith, Bo", "Stone, Di"}));

    bool seen = true;
    Export(kCsv, TempFile("listed"), nullptr,
           wxExpectModal<ExportingOptions>().SeenOnlyListed(&seen).OnlyListed(true));
    EXPECT_FALSE(seen) << "every character until chosen otherwise";
    const std::vector<size_t> listed = {2, 1, 3};
    const std::string csv = ReadBytes(TempFile("listed.csv"));
    EXPECT_EQ(csv, Expected(ExportFormat::Csv, &listed, TempFile("listed.csv")));
    EXPECT_LT(csv.find("\r\nCy,"), csv.find("\r\nBo,"));
    EXPECT_LT(csv.find("\r\nBo,"), csv.find("\r\nDi,"));
    EXPECT_EQ(csv.find("Ann"), std::string::npos);

    // Every format takes the choice, the text export too.
    Export(kText, TempFile("listed"), nullptr, wxExpectModal<ExportingOptions>().SeenOnlyListed(&seen));
    EXPECT_TRUE(seen) << "the choice is kept";
    EXPECT_EQ(ReadBytes(TempFile("listed.txt")), Expected(ExportFormat::Text, &listed, TempFile("listed.txt")));
    EXPECT_EQ(ReadBytes(TempFile("listed.txt")).find("Ann"), std::string::npos);

    Export(kHtml, TempFile("all"), nullptr, wxExpectModal<ExportingOptions>().OnlyListed(false));
    const std::string html = ReadBytes(TempFile("all.html"));
    EXPECT_EQ(html, Expected(ExportFormat::Html, nullptr, TempFile("all.html")));
    EXPECT_NE(html.find("Ann"), std::string::npos);
    EXPECT_NE(html.find("a &amp; b &lt;c&gt;"), std::string::npos);
}

}  // namespace
