// File > Import Characters... on the real form: the preview of what a CSV
// file gives, the one write that adds it, and everything that adds nothing.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/utils.h>

#include "DialogExpectations.h"
#include "GuiTestSupport.h"
#include "ViewTestSupport.h"

using namespace viewtest;

namespace {

using Preview = wxExpectModal<ImportPreview>;

// Two characters to add, a column left out, and one row of each kind the
// roster cannot take. Rows 2 and 6 hold line breaks, so the rows after
// them begin a line or two later than their number.
const std::string kMixed =
    "First Name,Last Name,Age,Shoe Size,Notes\r\n"
    "Cy,Sato,19,9,\"tall\nquiet\"\r\n"       // row 2
    ",,40,8,no name\r\n"                     // row 3
    "\xC5\x81" "ukasz,Nowak,30,8,\r\n"       // row 4: not in the code page
    "Ed,Ray,1,2,3,4\r\n"                     // row 5: six values
    "Flo,\"Ma\nrs\",5,,\r\n"                 // row 6: a line break in a one-line field
    "D\xC3\xA9" "sir\xC3\xA9" "e,Moss,,,\r\n";  // row 7, UTF-8

// The two characters kMixed adds, as the roster file stores them.
const std::vector<Ch> kAdded = {
    {"Cy", "", "Sato", "", "19", "", "", "", "Default Story", "", "", "", "", "tall\r\nquiet"},
    {"D\xE9sir\xE9" "e", "", "Moss", "", "", "", "", "", "Default Story", "", "", "", "", ""},
};

std::vector<Ch> ThreeAndAdded() {
    std::vector<Ch> all = kThree;
    all.insert(all.end(), kAdded.begin(), kAdded.end());
    return all;
}

class ImportTest : public ViewTest {
protected:
    // Import... of the file `name` in the temp folder, written with `bytes`,
    // with the dialogs after the open dialog answered by `then`.
    template <class... Then>
    void Import(const wxString& name, const std::string& bytes, const Then&... then) {
        WriteBytes(TempFile(name), bytes);
        TvkrTestingModalHook hook(__FILE__, __LINE__, __func__);
        const wxExpectModal<wxFileDialog> open(TempFile(name));
        hook.AddExpectation(open);
        (hook.AddExpectation(then), ...);
        SendMenuCommand(Frame(), ID_FILE_IMPORT);
        hook.CheckUnmetExpectations();
    }
};

TEST_F(ImportTest, PreviewCountsAndRefusesThenOkAddsInOneWrite) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Preview::Shown shown;
    Import("people.csv", kMixed, Preview().Seen(&shown));

    EXPECT_EQ(shown.summary, "2 characters will be added.");
    EXPECT_EQ(shown.ignored, "Columns ignored: \"Shoe Size\" (column 4)");
    EXPECT_EQ(shown.refused, (std::vector<wxString>{
                                 "Row 3 (line 4): no first, middle or last name",
                                 wxString::FromUTF8("Row 4 (line 5): First Name holds \"\xC5\x81\" (U+0141), which a "
                                                    "character file cannot store"),
                                 "Row 5 (line 6): 6 values, more than the header names",
                                 "Row 6 (line 7): Last Name holds a line break, which only Notes may hold",
                             }))
        << "every refused row, by its number, and its line where the two differ";
    EXPECT_TRUE(shown.canAdd);

    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(ThreeAndAdded()));
    EXPECT_EQ(Count(), "5");
    EXPECT_EQ(SelectedLine(), "Sato, Cy") << "the first character added is shown";
    EXPECT_EQ(Field(IDC_NOTES)->GetValue(), "tall\nquiet");
}

TEST_F(ImportTest, CancelAddsNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Import("people.csv", kMixed, Preview(wxID_CANCEL));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
    EXPECT_EQ(Count(), "3");
    EXPECT_EQ(View().GetModel()->GetRoster().RecordCount(), 3u);
}

// A file with nothing the roster can take offers Cancel only.
TEST_F(ImportTest, NothingToAddOffersCancelOnly) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    Preview::Shown shown;
    Import("none.csv", "First Name,Last Name\r\n,\r\n", Preview(wxID_CANCEL).Seen(&shown));
    EXPECT_EQ(shown.summary, "No character can be added.");
    EXPECT_FALSE(shown.canAdd);
    EXPECT_EQ(shown.ignored, "Every column is imported.");
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
}

// A write that cannot be made adds none of them: the file and the window
// stay as they were.
TEST_F(ImportTest, FailedWriteAddsNothing) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    // Made read-only after it was opened: the program never writes such a
    // file, root's run included.
    ASSERT_EQ(chmod(TempFile("three.tvkr").fn_str(), 0444), 0);
    Import("people.csv", kMixed, Preview(), ExpectDialog<wxMessageDialog>(nullptr, wxID_OK));
    chmod(TempFile("three.tvkr").fn_str(), 0644);
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree));
    EXPECT_EQ(Count(), "3");
    EXPECT_EQ(View().GetModel()->GetRoster().RecordCount(), 3u);

    // Changed by another program, and the user cancels: nothing is written
    // over it, and nothing is added.
    const std::vector<Ch> other = {kThree[0]};
    wxMilliSleep(20);
    WriteBytes(TempFile("three.tvkr"), RosterBytes(other));
    Import("people.csv", kMixed, Preview(),
           ExpectMessage(wxString::Format(txt::kChangedOnDiskFormat, "three.tvkr"), txt::kChangedOnDiskCaption,
                         wxID_CANCEL));
    EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(other));
    EXPECT_EQ(View().GetModel()->GetRoster().RecordCount(), 3u);
}

TEST_F(ImportTest, FilesThatAreNotCsvAreRefusedWithAMessage) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    const struct {
        const char* name;
        std::string bytes;
        wxString message;
    } cases[] = {
        {"notes.csv", "Dear diary,\r\ntoday was long\r\n", wxString::Format(txt::kImportNotCsvFormat, "notes.csv")},
        {"roster.csv", RosterBytes(kThree), wxString::Format(txt::kImportNotCsvFormat, "roster.csv")},
        {"empty.csv", "\r\n\r\n", wxString::Format(txt::kImportEmptyFormat, "empty.csv")},
        {"open.csv", "First Name,Notes\r\nAl,\"never closed\r\n",
         wxString::Format(txt::kImportUnclosedQuoteFormat, "open.csv", size_t{2}, size_t{2})},
    };
    for (const auto& c : cases) {
        Import(c.name, c.bytes, ExpectMessage(c.message, txt::kImportFailedCaption));
        EXPECT_EQ(ReadBytes(TempFile("three.tvkr")), RosterBytes(kThree)) << c.name;
    }
    EXPECT_EQ(Count(), "3");
}

// Import is offered only where characters can be added.
TEST_F(ImportTest, NotOfferedForALockedRoster) {
    OpenFile("three.tvkr", RosterBytes(kThree));
    EXPECT_TRUE(IsMenuItemEnabled(Frame(), ID_FILE_IMPORT));
    OpenFile("locked.tvkr", RosterBytes(kThree, LockedTrailer("pw")));
    EXPECT_FALSE(IsMenuItemEnabled(Frame(), ID_FILE_IMPORT));
}

}  // namespace
