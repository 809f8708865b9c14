// The form's rules without a display: command sequences with a script of
// answers to the model's questions, checking the model's state and the bytes
// on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Roster.h"
#include "RosterFile.h"
#include "TestUtil.h"
#include "form/FormModel.h"
#include "form/FormUi.h"
#include "form/RosterPreload.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// One question or message the model is expected to put to the user, and the
// answer the script gives.
struct Step {
    Step(std::string what_, int answer_ = 0, std::string text_ = "")
        : what(std::move(what_)), answer(answer_), text(std::move(text_)) {}
    std::string what;  // "open read-only", "changed", "reload loses", "unsaved", "unwritten",
                       // "delete", "choose file", "password", or "tell:<note>"
    int answer;        // the enum value of the answer (true/false as 1/0)
    std::string text;  // a file chosen or a password typed
};

class ScriptedUi : public FormUi {
public:
    std::deque<Step> script;
    std::vector<std::string> named;  // RosterFileNamed
    std::vector<std::string> written;  // Written: "name count", "+backup" when one was kept
    bool entryChanged = true;
    CharacterRecord entry;

    ~ScriptedUi() override { EXPECT_TRUE(script.empty()) << "unasked: " << script.front().what; }

    void Tell(FormNote note, const FormNoteArgs&) override { Next("tell:" + std::to_string(static_cast<int>(note))); }
    bool OpenReadOnly(const std::string&) override { return Next("open read-only").answer; }
    Changed ChangedOnDisk(const std::string&) override { return static_cast<Changed>(Next("changed").answer); }
    ReloadLoss ReloadLoses(const std::string&, size_t, size_t, bool) override {
        return static_cast<ReloadLoss>(Next("reload loses").answer);
    }
    Pending UnsavedCharacter(bool) override { return static_cast<Pending>(Next("unsaved").answer); }
    Unwritten ChangesNotSaved(const std::string&) override {
        return static_cast<Unwritten>(Next("unwritten").answer);
    }
    bool ConfirmDelete(const std::string&) override { return Next("delete").answer; }
    bool ChooseRosterFile(bool, const std::string&, std::string& path) override {
        const Step step = Next("choose file");
        path = step.text;
        return step.answer;
    }
    bool ChoosePassword(std::string& password) override {
        const Step step = Next("password");
        password = step.text;
        return step.answer;
    }
    void RosterFileNamed(const std::string& path) override { named.push_back(path); }
    void Written(const std::string& name, size_t count, bool backupKept) override {
        written.push_back(name + " " + std::to_string(count) + (backupKept ? " +backup" : ""));
    }
    bool EntryChanged() override { return entryChanged; }
    bool ReadEntry(CharacterRecord& record) override {
        record = entry;
        return true;
    }

private:
    Step Next(const std::string& what) {
        if (script.empty()) {
            ADD_FAILURE() << "unexpected: " << what;
            return Step{what, 0, ""};
        }
        Step step = script.front();
        script.pop_front();
        EXPECT_EQ(step.what, what);
        return step;
    }
};

std::string Tell(FormNote note) { return "tell:" + std::to_string(static_cast<int>(note)); }

// Every model in a folder of its own: working file, lock files and backups.
class FormModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        ::setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir.Path() / "data").c_str(), 1);
        // These check the file right after each command.
        FormModel::AwaitEachWrite(true);
    }
    void TearDown() override {
        FormModel::AwaitEachWrite(false);
        std::filesystem::current_path(m_oldCwd);
    }

    std::unique_ptr<FormModel> NewModel() {
        auto model = std::make_unique<FormModel>();
        model->OnNewDocument();
        model->StartUntitled();
        model->ShowFileState();
        return model;
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

    // The file the roster is written as: characters numbered by their place.
    static std::string Bytes(std::vector<CharacterRecord> records, bool locked = false,
                             const std::string& password = "Vell") {
        for (size_t i = 0; i < records.size(); ++i) records[i].SetNumber(static_cast<int32_t>(i + 1));
        return rosterfile::Serialize(records, false, locked, password);
    }
    static CharacterRecord Char(const std::string& first, const std::string& last = "") {
        return Rec(0, {first, "", last});
    }

    TempDir m_dir;
    std::filesystem::path m_oldCwd;
};

// The marker character makes its file the master file, whether the window
// reads the file itself or takes what was read while the program started.
TEST_F(FormModelTest, MarkerCharacterMakesTheMasterFileReadAheadOrNot) {
    const CharacterRecord marker = Rec(0, {"Orlan", "Wyeth", "Tarrow", "", "", "", "", "", "Memories"});
    const CharacterRecord lookalike = Rec(0, {"Orlan Wyeth", "", "Tarrow", "", "", "", "", "", "Memories"});
    const CharacterRecord otherCase = Rec(0, {"orlan", "Wyeth", "TARROW", "", "", "", "", "", "Memories"});
    const CharacterRecord otherStory = Rec(0, {"Orlan", "Wyeth", "Tarrow", "", "", "", "", "", "memories"});
    WriteFile(File("marked.tvkr"), Bytes({Char("Ann"), marker}));
    WriteFile(File("plain.tvkr"), Bytes({Char("Ann"), lookalike}));
    // Listed as the marker is ("Tarrow, Orlan"), before it and after it.
    WriteFile(File("among.tvkr"), Bytes({Char("Orla", "Tarrow"), otherCase, otherStory, marker, Char("Orlana", "Tarrow")}));
    WriteFile(File("alike.tvkr"), Bytes({otherCase, Char("Zed"), otherStory, Char("Orlan", "Tarrow")}));
    const auto model = NewModel();
    ScriptedUi ui;
    const std::pair<const char*, bool> files[] = {
        {"marked.tvkr", true}, {"plain.tvkr", false}, {"among.tvkr", true}, {"alike.tvkr", false}};
    for (const bool ahead : {false, true}) {
        for (const auto& [name, master] : files) {
            if (ahead) preload::Start(File(name));
            ASSERT_EQ(model->Open(File(name), ui), FormModel::OpenOutcome::Opened) << name;
            EXPECT_EQ(model->TakePreloadedOrder() != nullptr, ahead) << name << ": what was read ahead is used";
            EXPECT_EQ(model->IsMasterFile(), master) << name << (ahead ? " read ahead" : "");
            EXPECT_EQ(model->GetRoster().m_locked, master) << name << (ahead ? " read ahead" : "");
        }
    }
}

// A roster read ahead gets the index search as you type looks in from
// another thread, once the window has it. The first search finds what it
// should, also when a name changed before that search: an index made from
// the names before the change is not taken.
TEST_F(FormModelTest, NamesIndexedAheadServeTheFirstSearch) {
    for (const bool renameFirst : {false, true}) {
        const std::string path = File(renameFirst ? "renamed.tvkr" : "ahead.tvkr");
        WriteFile(path, Bytes({Char("Ann", "Lee"), Char("Bo", "Smith"), Char("Smita", "Rao")}));
        const auto model = NewModel();
        ScriptedUi ui;
        preload::Start(path);
        ASSERT_EQ(model->Open(path, ui), FormModel::OpenOutcome::Opened);
        ASSERT_NE(model->TakePreloadedOrder(), nullptr) << "read ahead";
        if (renameFirst) {
            FormModel::AwaitEachWrite(true);
            model->SelectId(1);
            CharacterRecord renamed = model->GetRoster().GetRecord(0);
            renamed.SetLastName("Smithers");
            EXPECT_TRUE(model->CommitEdit(renamed, ui));
        }
        model->SearchByName("smi");
        std::vector<std::string> found;
        for (const DisplayEntry& e : model->GetRoster().DisplayList()) found.push_back(e.m_text);
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = {"Rao, Smita", "Smith, Bo"};
        if (renameFirst) expected.push_back("Smithers, Ann");
        EXPECT_EQ(found, expected) << (renameFirst ? "renamed first" : "as read");
    }
}

TEST_F(FormModelTest, OpenClaimsTheFileAndShowsItsState) {
    WriteFile(File("three.tvkr"), Bytes({Char("Ann"), Char("Bo"), Char("Cy")}));
    WriteFile(File("locked.tvkr"), Bytes({Char("Ann")}, true, "pw"));
    WriteFile(File("m.qmnp"), rosterfile::Serialize({Char("Ann")}, true, true, "KZPB"));
    const auto model = NewModel();
    ScriptedUi ui;
    struct Case {
        const char* name;
        bool editAllowed, locked, master;
        const char* title;
    };
    const Case cases[] = {
        {"three.tvkr", true, false, false, "three.tvkr - File Unlocked"},
        {"locked.tvkr", false, true, false, "locked.tvkr - File Locked"},
        {"m.qmnp", false, true, true, "m.qmnp - File Locked"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(model->Open(File(c.name), ui), FormModel::OpenOutcome::Opened) << c.name;
        EXPECT_EQ(model->EditAllowed(), c.editAllowed) << c.name;
        EXPECT_EQ(model->GetRoster().m_locked, c.locked) << c.name;
        EXPECT_EQ(model->IsMasterFile(), c.master) << c.name;
        EXPECT_EQ(model->Title(), c.title) << c.name;
        EXPECT_EQ(model->State().saveEnabled, !c.master) << c.name;
        EXPECT_EQ(model->State().unlockEnabled, c.locked) << c.name;
        EXPECT_TRUE(model->m_claim.Holds()) << c.name;
        EXPECT_EQ(ui.named.back(), File(c.name));
    }

    // A file another window holds: offered read-only, or not opened at all.
    fileio::FileClaim other;
    ASSERT_EQ(other.Claim(File("three.tvkr"), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::Claimed);
    ui.script = {{"open read-only", 0}};
    EXPECT_EQ(model->Open(File("three.tvkr"), ui), FormModel::OpenOutcome::Declined);
    EXPECT_EQ(model->Title(), "m.qmnp - File Locked") << "the form stays as it was";
    ui.script = {{"open read-only", 1}};
    ASSERT_EQ(model->Open(File("three.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_TRUE(model->IsReadOnly());
    EXPECT_EQ(model->Title(), "three.tvkr - Read-Only");
    EXPECT_FALSE(model->State().entryButtonsShown);
    EXPECT_FALSE(model->State().lockEnabled);

    // A file that cannot be read leaves everything as it was.
    WriteFile(File("letter.tvkr"), "Dear diary,\r\n");
    ui.script = {{Tell(FormNote::LoadFailed)}};
    EXPECT_EQ(model->Open(File("letter.tvkr"), ui), FormModel::OpenOutcome::Failed);
    EXPECT_EQ(model->GetRoster().RecordCount(), 3u);
    EXPECT_TRUE(model->IsReadOnly());
}

// Add and Edit write the file at once; the form's buttons follow each step.
TEST_F(FormModelTest, AddAndEditWriteTheFile) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann", "Lee")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    FormState viewing = model->State();
    EXPECT_TRUE(viewing.editEnabled && viewing.addEnabled && viewing.deleteEnabled && viewing.browsingEnabled);
    EXPECT_FALSE(viewing.backShown || viewing.clearEnabled || viewing.fieldsEditable);

    model->BeginEntry(true, CharacterRecord());
    const FormState adding = model->State();
    EXPECT_TRUE(adding.adding && adding.addEnabled && adding.clearEnabled && adding.backShown && adding.fieldsEditable);
    EXPECT_FALSE(adding.editEnabled || adding.deleteEnabled || adding.browsingEnabled);
    ASSERT_TRUE(model->CommitNew(Char("Bo", "Ray"), ui));
    model->EndEntry();
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Ann", "Lee"), Char("Bo", "Ray")}));

    model->SelectId(1);
    model->BeginEntry(false, model->GetRoster().GetRecord(0));
    const FormState editing = model->State();
    EXPECT_TRUE(editing.editing && editing.editEnabled);
    EXPECT_FALSE(editing.addEnabled);
    ASSERT_TRUE(model->CommitEdit(Char("Ann", "Leigh"), ui));
    model->EndEntry();
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Ann", "Leigh"), Char("Bo", "Ray")}));
}

// The file changed on disk under a change: each answer keeps what was typed
// and never writes over the other program's file.
TEST_F(FormModelTest, AChangeOverAChangedFileAsksAndLosesNothing) {
    const std::string other = Bytes({Char("Zed"), Char("Yan")});
    struct Case {
        const char* what;
        std::deque<Step> script;
        bool committed;
        std::string onDisk, kept;
        bool saveArmed;
    };
    const Case cases[] = {
        {"cancel", {{"changed", static_cast<int>(FormUi::Changed::Cancel)}}, true, other, "", true},
        {"reload", {{"changed", static_cast<int>(FormUi::Changed::Reload)}}, false, other, "", false},
        {"save as",
         {{"changed", static_cast<int>(FormUi::Changed::SaveAs)}, {"choose file", 1, ""}},
         true,
         other,
         Bytes({Char("Ann"), Char("New")}),
         false},
    };
    for (const Case& c : cases) {
        WriteFile(File("r.tvkr"), Bytes({Char("Ann")}));
        const auto model = NewModel();
        ScriptedUi ui;
        ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
        usleep(20000);
        WriteFile(File("r.tvkr"), other);
        ui.script = c.script;
        if (!ui.script.empty() && ui.script.back().what == "choose file") ui.script.back().text = File("kept.tvkr");
        model->BeginEntry(true, CharacterRecord());
        EXPECT_EQ(model->CommitNew(Char("New"), ui), c.committed) << c.what;
        EXPECT_EQ(ReadFile(File("r.tvkr")), c.onDisk) << c.what;
        EXPECT_EQ(ReadFile(File("kept.tvkr")), c.kept) << c.what;
        EXPECT_EQ(model->SaveArmed(), c.saveArmed) << c.what;
        if (!c.committed) {
            EXPECT_TRUE(model->TakeReloaded()) << c.what;
            EXPECT_EQ(model->GetRoster().RecordCount(), 2u) << c.what;
            EXPECT_TRUE(model->Editing()) << c.what;
        }
        std::filesystem::remove(File("kept.tvkr"));
    }
}

// Exit after a failed write asks until the write succeeds or the user leaves
// it; a read-only roster is never written.
TEST_F(FormModelTest, ExitAsksAboutAFailedWriteAndReadOnlyRostersAreNotWritten) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_TRUE(model->ConfirmExit(ui));
    model->m_saveArmed = true;
    ui.script = {{"unwritten", static_cast<int>(FormUi::Unwritten::Cancel)}};
    EXPECT_FALSE(model->ConfirmExit(ui));
    ui.script = {{"unwritten", static_cast<int>(FormUi::Unwritten::TryAgain)}};
    EXPECT_TRUE(model->ConfirmExit(ui));
    EXPECT_FALSE(model->SaveArmed());

    model->m_readOnly = true;
    ui.script = {{Tell(FormNote::ReadOnlySave)}};
    EXPECT_EQ(model->Write(ui), FormModel::WriteOutcome::Failed);
}

// Lock writes the password into the file; Unlock needs it.
TEST_F(FormModelTest, LockAndUnlock) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ui.script = {{Tell(FormNote::NoFileToLock)}};
    EXPECT_FALSE(model->Lock(ui));
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    ui.script = {{"password", 1, "s3cret"}};
    ASSERT_TRUE(model->Lock(ui));
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Ann")}, true, "s3cret"));
    EXPECT_FALSE(model->EditAllowed());
    EXPECT_EQ(model->Title(), "r.tvkr - File Locked");
    ui.script = {{"password", 1, "wrong"}, {Tell(FormNote::InvalidPassword)}};
    EXPECT_FALSE(model->Unlock(ui));
    ui.script = {{"password", 1, "s3cret"}};
    ASSERT_TRUE(model->Unlock(ui));
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Ann")}));
    EXPECT_TRUE(model->EditAllowed());
}

// Author mode: the right code lets an author edit; anything else is a guest,
// and a read-only roster stays read-only.
TEST_F(FormModelTest, AuthorModeAndGuests) {
    const auto model = NewModel();
    EXPECT_FALSE(model->EnterAuthorMode("nope"));
    EXPECT_EQ(model->Title(), "Guest");
    EXPECT_FALSE(model->State().entryButtonsShown);
    EXPECT_EQ(model->GetRoster().m_accessCode, kResetAccessCode);
    EXPECT_TRUE(model->EnterAuthorMode("KM2069431857"));
    EXPECT_EQ(model->Title(), "QMN Author");
    EXPECT_TRUE(model->State().entryButtonsShown);
    model->m_readOnly = true;
    model->m_editAllowed = false;
    EXPECT_TRUE(model->EnterAuthorMode("KM2069431857"));
    EXPECT_FALSE(model->State().entryButtonsShown);
}

// Delete asks with the line, writes the file, and Save As keeps a new file
// of the window's own.
TEST_F(FormModelTest, DeleteAndSaveAs) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann"), Char("Bo")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    ui.script = {{"delete", 0}};
    EXPECT_EQ(model->Delete(1, "Ann", ui), FormModel::DeleteOutcome::NotDeleted);
    EXPECT_EQ(model->Delete(9, "nobody", ui), FormModel::DeleteOutcome::NotDeleted);
    ui.script = {{"delete", 1}};
    EXPECT_EQ(model->Delete(1, "Ann", ui), FormModel::DeleteOutcome::Deleted);
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Bo")}));

    ui.script = {{"choose file", 1, File("copy.tvkr")}};
    ASSERT_TRUE(model->SaveAs(ui));
    EXPECT_EQ(ReadFile(File("copy.tvkr")), Bytes({Char("Bo")}));
    EXPECT_EQ(model->GetRoster().GetFilePath(), File("copy.tvkr"));
    fileio::FileClaim other;
    EXPECT_EQ(other.Claim(File("copy.tvkr"), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::HeldElsewhere);
    EXPECT_EQ(other.Claim(File("r.tvkr"), fileio::FileClaim::DefaultLockFolder()),
              fileio::FileClaim::Result::Claimed);
    other.Release();

    // A failed Save As puts everything back.
    ui.script = {{"choose file", 1, File("no/such/folder.tvkr")}, {Tell(FormNote::SaveFailed)}};
    EXPECT_FALSE(model->SaveAs(ui));
    EXPECT_EQ(model->GetRoster().GetFilePath(), File("copy.tvkr"));
    EXPECT_EQ(model->Title(), "copy.tvkr");
}

// Each write that succeeded is reported with the file's name and count, and
// whether it kept the file as it was among the backups (the first write of
// a file in the run); a write that failed or wrote nothing is not.
TEST_F(FormModelTest, WritesThatSucceededAreReported) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann"), Char("Bo")}));
    WriteFile(File("other.tvkr"), Bytes({Char("Cy")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_EQ(ui.written, std::vector<std::string>{}) << "opening writes nothing";

    ASSERT_TRUE(model->CommitNew(Char("Di"), ui));
    model->SelectId(1);
    ASSERT_TRUE(model->CommitEdit(Char("Anna"), ui));
    ui.script = {{"delete", 1}};
    ASSERT_EQ(model->Delete(3, "Di", ui), FormModel::DeleteOutcome::Deleted);
    ui.script = {{"choose file", 1, File("copy.tvkr")}};
    ASSERT_TRUE(model->SaveAs(ui));
    ui.script = {{"choose file", 1, File("other.tvkr")}};
    ASSERT_TRUE(model->SaveAs(ui));
    EXPECT_EQ(ui.written, (std::vector<std::string>{"r.tvkr 3 +backup", "r.tvkr 3", "r.tvkr 2", "copy.tvkr 2",
                                                    "other.tvkr 2 +backup"}));

    ui.written.clear();
    ui.script = {{"choose file", 1, File("no/such/folder.tvkr")}, {Tell(FormNote::SaveFailed)}};
    EXPECT_FALSE(model->SaveAs(ui));
    WriteFile(File("other.tvkr"), Bytes({Char("Changed")}));
    ui.script = {{"changed", static_cast<int>(FormUi::Changed::Cancel)}};
    model->CommitNew(Char("Ed"), ui);  // nothing written over the other program's file
    EXPECT_EQ(ui.written, std::vector<std::string>{});
}

// A damaged file opens read-only; a reload of a file that lost characters
// asks first, and each answer keeps the window's characters somewhere.
TEST_F(FormModelTest, DamagedFilesAndReloadsThatWouldLoseCharacters) {
    std::string damaged = Bytes({Char("Ann"), Char("Bo"), Char("Cy")});
    damaged[damaged.find(static_cast<char>('B' + 2))] = '\x1a';
    WriteFile(File("d.tvkr"), damaged);
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("d.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_TRUE(model->IsReadOnly());
    EXPECT_EQ(model->Title(), "d.tvkr - Read-Only");
    ui.script = {{Tell(FormNote::Damaged)}};
    model->TellIfDamaged(ui);
    ui.script = {{Tell(FormNote::ReadOnlySave)}};
    EXPECT_EQ(model->Write(ui), FormModel::WriteOutcome::Failed);
    EXPECT_EQ(ReadFile(File("d.tvkr")), damaged);

    struct Case {
        const char* what;
        FormUi::ReloadLoss answer;
        FormModel::WriteOutcome outcome;
        size_t inWindow;
        bool backedUp;
    };
    const Case cases[] = {
        {"cancel", FormUi::ReloadLoss::Cancel, FormModel::WriteOutcome::Failed, 3, false},
        {"save as", FormUi::ReloadLoss::SaveAs, FormModel::WriteOutcome::SavedElsewhere, 3, false},
        {"reload", FormUi::ReloadLoss::Reload, FormModel::WriteOutcome::Reloaded, 1, true},
    };
    for (const Case& c : cases) {
        WriteFile(File("r.tvkr"), Bytes({Char("Ann"), Char("Bo")}));
        const auto window = NewModel();
        ASSERT_EQ(window->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened) << c.what;
        usleep(20000);
        WriteFile(File("r.tvkr"), Bytes({Char("Zed")}));
        ui.script = {{"changed", static_cast<int>(FormUi::Changed::Reload)},
                     {"reload loses", static_cast<int>(c.answer)}};
        if (c.answer == FormUi::ReloadLoss::SaveAs) ui.script.push_back({"choose file", 1, File("kept.tvkr")});
        window->BeginEntry(true, CharacterRecord());
        CharacterRecord added = Char("New");
        added.SetNumber(3);
        window->m_roster.AppendRecord(added);  // as the commit does before it writes
        EXPECT_EQ(window->Write(ui), c.outcome) << c.what;
        EXPECT_EQ(window->GetRoster().RecordCount(), c.inWindow) << c.what;
        EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Zed")})) << c.what;
        const std::string newest = window->m_backups.Newest(File("r.tvkr"));
        EXPECT_EQ(!newest.empty() && ReadFile(newest) == Bytes({Char("Ann"), Char("Bo"), Char("New")}), c.backedUp)
            << c.what;
        if (c.answer == FormUi::ReloadLoss::SaveAs) {
            EXPECT_EQ(ReadFile(File("kept.tvkr")), Bytes({Char("Ann"), Char("Bo"), Char("New")}));
        }
    }
}

// The untitled roster writes a working file of its own, never over another
// window's, and keeps what an earlier run left there.
TEST_F(FormModelTest, UntitledRostersKeepEarlierWorkingFiles) {
    WriteFile(File("save.tvkr"), Bytes({Char("Earlier")}));
    const auto first = NewModel();
    const auto second = NewModel();
    EXPECT_EQ(first->m_workFile, File("save.tvkr"));
    EXPECT_EQ(second->m_workFile, File("save-2.tvkr"));
    ScriptedUi ui;
    first->BeginEntry(true, CharacterRecord());
    ASSERT_TRUE(first->CommitNew(Char("Ann"), ui));
    EXPECT_EQ(ReadFile(File("save.tvkr.bak")), Bytes({Char("Earlier")}));
    EXPECT_EQ(ReadFile(File("save.tvkr")), Bytes({Char("Ann")}));
}

// An import adds every character in one write, or none of them.
TEST_F(FormModelTest, ImportAddsAllInOneWriteOrNothing) {
    WriteFile(File("r.tvkr"), Bytes({Char("Ann")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_EQ(model->Import({Char("Bo"), Char("Cy")}, ui), FormModel::WriteOutcome::Written);
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Ann"), Char("Bo"), Char("Cy")}));
    EXPECT_EQ(model->GetRoster().GetRecord(2).GetNumber(), 3);

    // The file changed meanwhile and the user cancels: nothing is added.
    usleep(20000);
    WriteFile(File("r.tvkr"), Bytes({Char("Zed")}));
    ui.script = {{"changed", static_cast<int>(FormUi::Changed::Cancel)}};
    EXPECT_EQ(model->Import({Char("Dee")}, ui), FormModel::WriteOutcome::Failed);
    EXPECT_EQ(model->GetRoster().RecordCount(), 3u);
    EXPECT_FALSE(model->SaveArmed());
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes({Char("Zed")}));
}



// ---------------------------------------------------------------------------
// Writes in the background: the commands return while the file is written.

class BackgroundWriteTest : public FormModelTest {
protected:
    void SetUp() override {
        FormModelTest::SetUp();
        FormModel::AwaitEachWrite(false);
    }
    static std::vector<CharacterRecord> Named(size_t count, size_t notesBytes = 0) {
        std::vector<CharacterRecord> records;
        for (size_t i = 0; i < count; ++i) {
            records.push_back(Char("C" + std::to_string(i)));
            records.back().SetNotes(std::string(notesBytes, 'n'));
        }
        return records;
    }
};

// Many quick commits: every file a reader finds meanwhile is one whole roster
// of the first k characters, k never goes down (no write overtakes another),
// and the file ends as the last state.
TEST_F(BackgroundWriteTest, QuickCommitsEndAsTheLastStateAndEachFileBetweenIsWhole) {
    constexpr size_t kCount = 150;
    const std::vector<CharacterRecord> all = Named(kCount, 2000);
    std::vector<std::string> states;
    for (size_t k = 0; k <= kCount; ++k) states.push_back(Bytes({all.begin(), all.begin() + k}));
    WriteFile(File("r.tvkr"), states[0]);
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);

    std::atomic<bool> done{false};
    std::vector<size_t> seen;
    std::thread reader([&] {
        while (!done) {
            const std::string bytes = ReadFile(File("r.tvkr"));
            const auto whole = std::find(states.begin(), states.end(), bytes);
            seen.push_back(whole == states.end() ? SIZE_MAX : static_cast<size_t>(whole - states.begin()));
        }
    });
    for (const CharacterRecord& c : all) EXPECT_TRUE(model->CommitNew(c, ui));
    EXPECT_EQ(model->WaitForWrites(ui), FormModel::WriteOutcome::Written);
    done = true;
    reader.join();

    EXPECT_FALSE(model->WriteUnderWay());
    EXPECT_EQ(ReadFile(File("r.tvkr")), states.back());
    ASSERT_FALSE(ui.written.empty());
    EXPECT_EQ(ui.written.back(), "r.tvkr " + std::to_string(kCount));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), SIZE_MAX), 0) << "a file that was not one whole roster";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "a write overtook another";
}

// A write that fails in the background is told as a failed write is, once
// it has ended: memory keeps the change, Exit asks, and trying again writes
// it. A change that can be taken back alone (Import, Lock) is taken back.
TEST_F(BackgroundWriteTest, AFailedWriteIsToldAndNothingIsLost) {
    std::filesystem::create_directory(File("gone"));
    const std::string path = File("gone/r.tvkr");
    WriteFile(path, Bytes({Char("Ann")}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(path, ui), FormModel::OpenOutcome::Opened);
    // The folder vanishes: the write cannot make its file.
    std::filesystem::rename(File("gone"), File("away"));

    EXPECT_TRUE(model->CommitNew(Char("Bo"), ui));
    ui.script = {{Tell(FormNote::SaveFailed)}};
    EXPECT_EQ(model->WaitForWrites(ui), FormModel::WriteOutcome::Failed);
    EXPECT_TRUE(ui.script.empty());
    EXPECT_TRUE(model->SaveArmed());
    EXPECT_EQ(model->GetRoster().RecordCount(), 2u);

    EXPECT_EQ(model->Import({Char("Cy")}, ui), FormModel::WriteOutcome::Started);
    ui.script = {{Tell(FormNote::SaveFailed)}};
    model->WaitForWrites(ui);
    EXPECT_EQ(model->GetRoster().RecordCount(), 2u) << "a failed import adds nothing";
    EXPECT_TRUE(model->TakeReloaded()) << "the form shows the roster anew";

    ui.script = {{"password", 1, "pw"}};
    EXPECT_TRUE(model->Lock(ui));
    ui.script = {{Tell(FormNote::SaveFailed)}};
    model->WaitForWrites(ui);
    EXPECT_FALSE(model->GetRoster().m_locked);
    EXPECT_TRUE(model->EditAllowed());

    ui.script = {{"unwritten", static_cast<int>(FormUi::Unwritten::Cancel)}};
    EXPECT_FALSE(model->ConfirmExit(ui));
    std::filesystem::rename(File("away"), File("gone"));
    ui.script = {{"unwritten", static_cast<int>(FormUi::Unwritten::TryAgain)}};
    EXPECT_TRUE(model->ConfirmExit(ui));
    EXPECT_EQ(ReadFile(path), Bytes({Char("Ann"), Char("Bo")}));
}

// Exit while a write runs (and a change waits for the next) waits for both:
// then the file holds every change.
TEST_F(BackgroundWriteTest, ExitWaitsForTheWriteUnderWay) {
    const std::vector<CharacterRecord> all = Named(20000, 1000);
    WriteFile(File("r.tvkr"), Bytes({all.begin(), all.end() - 2}));
    const auto model = NewModel();
    ScriptedUi ui;
    ASSERT_EQ(model->Open(File("r.tvkr"), ui), FormModel::OpenOutcome::Opened);
    EXPECT_TRUE(model->CommitNew(all[all.size() - 2], ui));
    EXPECT_TRUE(model->WriteUnderWay());
    EXPECT_TRUE(model->CommitNew(all.back(), ui));
    EXPECT_TRUE(model->ConfirmExit(ui));
    EXPECT_FALSE(model->WriteUnderWay());
    EXPECT_EQ(ReadFile(File("r.tvkr")), Bytes(all));
}

// A write held back while the window shows the change begins at once when it
// is waited for, by itself once the hold is over, and is finished when its
// owner goes: never left waiting.
TEST_F(BackgroundWriteTest, AHeldWriteIsNeverLeftWaiting) {
    std::vector<CharacterRecord> two = Named(2);
    two[0].SetNumber(1);
    two[1].SetNumber(2);
    const auto start = [&](BackgroundWrite& writer, const std::string& name, std::chrono::milliseconds hold) {
        Roster r;
        r.SetFilePath(File(name));
        for (const CharacterRecord& c : two) r.AppendRecord(c);
        writer.Start(r.PrepareSave(), r.Store(), hold);
    };
    const std::chrono::hours forAnHour(1);
    {
        BackgroundWrite writer;
        start(writer, "waited.tvkr", forAnHour);
        auto waited = std::async(std::launch::async, [&writer] { writer.Wait(); });
        ASSERT_EQ(waited.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "Wait() left it held";
        EXPECT_TRUE(writer.Ended());
        EXPECT_EQ(ReadFile(File("waited.tvkr")), Bytes(two));
    }
    {
        BackgroundWrite writer;
        start(writer, "alone.tvkr", std::chrono::milliseconds(20));
        for (int i = 0; i < 5000 && !writer.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(writer.Ended());
        EXPECT_EQ(ReadFile(File("alone.tvkr")), Bytes(two));
    }
    {
        BackgroundWrite writer;
        start(writer, "owner-gone.tvkr", forAnHour);
    }
    EXPECT_EQ(ReadFile(File("owner-gone.tvkr")), Bytes(two));
}

// A program killed while it writes in the background leaves one whole roster:
// the file, and each copy among the backups (the first write of each run
// keeps one), is what some state of the roster writes, never part of one.
TEST_F(BackgroundWriteTest, AKilledWriteLeavesOneWholeRoster) {
    constexpr size_t kBase = 3000, kAdded = 300;
    const std::vector<CharacterRecord> all = Named(kBase + kAdded, 1000);
    const auto isWhole = [&all](const std::string& bytes) {
        const size_t n = rosterfile::Parse(bytes, false).records.size();
        return n >= kBase && n <= all.size() && bytes == Bytes({all.begin(), all.begin() + static_cast<long>(n)});
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    int changed = 0;
    for (int round = 0; round < 20; ++round) {
        WriteFile(File("r.tvkr"), Bytes({all.begin(), all.begin() + kBase}));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(20);
            const auto model = NewModel();
            ScriptedUi ui;
            if (model->Open(File("r.tvkr"), ui) != FormModel::OpenOutcome::Opened) ::_exit(1);
            for (size_t i = kBase; i < all.size(); ++i) {
                model->CommitNew(all[i], ui);
                model->FinishWrites(ui);
            }
            model->WaitForWrites(ui);
            ::pause();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        const std::string found = ReadFile(File("r.tvkr"));
        ASSERT_TRUE(isWhole(found)) << "round " << round << ": " << found.size() << " bytes";
        changed += found.size() != Bytes({all.begin(), all.begin() + kBase}).size();
        if (!std::filesystem::exists(File("data"))) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(File("data"))) {
            if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
            EXPECT_TRUE(isWhole(ReadFile(e.path().string()))) << e.path();
        }
    }
    // Else no kill met a write that had landed, and the test showed little.
    EXPECT_GT(changed, 0);
}

}  // namespace

