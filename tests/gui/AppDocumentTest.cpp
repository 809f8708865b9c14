// The document: its state at construction, a new document, and the title it
// gives the main window.
#include <filesystem>

#include <wx/filename.h>
#include <wx/frame.h>

#include "GuiTestSupport.h"
#include "Texts.h"
#include "app/CBRAXDoc.h"
#include "platform/Cp1252.h"

namespace {

// Builds the expected work-file path as a file-system byte string, the same form GetFilePath
// returns, so the two can be compared directly.
std::string WorkFileIn(const wxString& folder) {
    return ToFsPath(wxFileName(folder, txt::kDefaultWorkFile).GetFullPath());
}

}  // namespace

TEST(DocumentTest, StartsWithEveryExportFieldAndTheStartUpFolder) {
    // TempCwd switches the current folder for this test. The document is expected to record that
    // folder as m_workDir when it is constructed.
    TempCwd cwd;
    CBRAXDoc doc;
    for (bool flag : doc.m_exportFields) EXPECT_TRUE(flag);
    EXPECT_FALSE(doc.m_editing);
    EXPECT_FALSE(doc.m_editAllowed);
    EXPECT_FALSE(doc.m_openedByFramework);
    EXPECT_EQ(doc.m_searchMode, kSearchLastName);
    // Both sides are compared as std::filesystem::path values rather than raw strings.
    EXPECT_EQ(std::filesystem::path(doc.m_workDir), std::filesystem::path(ToFsPath(cwd.Path())));
}

TEST(DocumentTest, NewDocumentPointsAtTheWorkFileAndResetsTheFlags) {
    TempCwd cwd;
    CBRAXDoc doc;
    // Each field that OnNewDocument must reset is first set away from its default. A passing
    // expectation below then proves a reset, not an untouched default.
    doc.m_hasFile = true;
    doc.m_fileLabel = "Old.tvkr";
    doc.m_roster.m_locked = true;
    doc.m_roster.m_accessCode = "KM2069431857";

    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_roster.GetFilePath(), WorkFileIn(cwd.Path()));
    EXPECT_EQ(doc.m_fileLabel, txt::kUntitled);
    EXPECT_TRUE(doc.m_editAllowed);
    EXPECT_FALSE(doc.m_hasFile);
    EXPECT_FALSE(doc.m_roster.m_locked);
    // The access code is not merely cleared but set to kResetAccessCode.
    EXPECT_EQ(doc.m_roster.m_accessCode, kResetAccessCode);
}

TEST(DocumentTest, WorkFolderIsTakenOnceAtConstruction) {
    TempCwd startFolder;
    CBRAXDoc doc;
    // As a file dialog may do later in the run.
    TempCwd elsewhere;
    // The current folder has moved since construction, yet both the roster path and
    // DefaultWorkFile must still use the first folder.
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_roster.GetFilePath(), WorkFileIn(startFolder.Path()));
    EXPECT_EQ(doc.DefaultWorkFile(), WorkFileIn(startFolder.Path()));
}

// The expected caption is the title, then " - ", then the window title. An empty title gives the
// window title alone, for example "Guest" becomes "Guest - " + window.
TEST(DocumentTest, TitleBecomesTheWindowCaption) {
    const wxString window = txt::kWindowTitle;
    struct Case {
        wxString title;
        wxString caption;
    };
    const Case cases[] = {
        {"Untitled - File Unlocked", "Untitled - File Unlocked - " + window},
        {"Heroes.tvkr - File Locked", "Heroes.tvkr - File Locked - " + window},
        {"Guest", "Guest - " + window},
        {wxString::FromUTF8("Caf\xC3\xA9.tvkr"), wxString::FromUTF8("Caf\xC3\xA9.tvkr - ") + window},
        {"", window},
    };
    CBRAXDoc doc;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "");
    // Once the frame is attached, SetTitle updates the frame's caption as well as the document's
    // title.
    doc.AttachFrame(frame);
    for (const Case& c : cases) {
        doc.SetTitle(c.title);
        EXPECT_EQ(doc.GetTitle(), c.title);
        EXPECT_EQ(frame->GetTitle(), c.caption);
    }
    // The frame is detached before it is destroyed. From then on SetTitle may only store the
    // title.
    doc.AttachFrame(nullptr);
    frame->Destroy();
    // RunIdle carries out the deferred deletion, so the frame is really gone before the next
    // SetTitle.
    RunIdle();
    doc.SetTitle("no window");  // must not touch the destroyed frame
    EXPECT_EQ(doc.GetTitle(), "no window");
}
