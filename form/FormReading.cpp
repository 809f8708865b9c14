// Reading roster files into the form: Open, Open Latest Backup and the
// reload of a file that changed on disk, with the rules for master, damaged
// and read-only files.
#include "FormModel.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "FieldValues.h"
#include "form/FileNames.h"
#include "form/FormUi.h"
#include "form/RosterPreload.h"
#include "res/Texts.h"

// Reads `path` into the roster, or its own file again when `path` is null.
// When that fails the user is told and the roster stays exactly as it was.
// A reload (`declined` given) of a file that now holds fewer characters than
// the window, or is damaged, asks first; `declined` then receives what the
// user chose instead of reading it.
bool FormModel::ReadRoster(const std::string* path, FormUi& ui, FormUi::ReloadLoss* declined) {
    Roster& r = m_roster;
    // The file is read into a roster of its own, which this one becomes only
    // once it is read: nothing is copied to be put back. A roster read while
    // the program started is taken as it is.
    std::unique_ptr<PreloadedRoster> ahead = path ? preload::Take(*path) : nullptr;
    Roster fresh;
    Roster& read = ahead ? ahead->roster : fresh;
    if (!ahead) {
        fresh.SetFilePath(path ? *path : r.GetFilePath());
        if (fresh.Load() != LoadResult::Ok) {
            ui.Tell(FormNote::LoadFailed);
            return false;
        }
    }
    if (declined && (!read.LastLoad().Whole() || read.RecordCount() < r.RecordCount())) {
        *declined = ui.ReloadLoses(FileNameOf(read.GetFilePath()), read.RecordCount(), r.RecordCount(),
                                   !read.LastLoad().Whole());
        if (*declined != FormUi::ReloadLoss::Reload) return false;
        r.KeepInBackups();  // the user chose to reload: a copy is all that can be kept
    }
    // Reading the same file again keeps the author's code.
    const std::string accessCode = r.m_accessCode;
    r.AdoptLoaded(std::move(read));
    if (!path) r.m_accessCode = accessCode;
    m_preloadedOrder = ahead ? std::make_unique<SortedLines>(std::move(ahead->order)) : nullptr;
    m_preloadedMarker = ahead ? ahead->holdsMarker : -1;
    if (ahead) IndexNamesAhead();
    // The next write keeps the lock the file has, with its own password.
    r.m_savePassword = r.m_loadedPassword;
    return true;
}

// Reads the file into the roster. The open roster is kept until the new file
// has been read: a file that cannot be read, or is not a roster, leaves the
// form exactly as it was. A file of which only part could be read is shown
// read-only: writing what was read over it would lose the rest.
FormModel::OpenOutcome FormModel::LoadFile(const std::string& path, bool readOnly, FormUi&) {
    const std::string name = FileNameOf(path);
    SetTitle(name);
    m_roster.BuildLastFirst();
    m_fileLabel = name;
    m_hasFile = true;
    m_saveArmed = false;
    m_readOnly = readOnly || !m_roster.LastLoad().Whole();
    m_fileNameBuffer = path;
    ApplyMasterRules(name);
    ShowFileState();
    return OpenOutcome::Opened;
}

// The index made ahead, in parts that the thread making it takes one after
// the other. The thread runs below the window's: the window shows the roster
// first. A first search that comes before the index is made fills parts
// itself meanwhile, so that both processors make it.
struct FormModel::NamesAhead {
    explicit NamesAhead(RecordStore copy) : records(std::move(copy)) {}
    // Let go of once the index is made: while a copy shares the roster's
    // index of records, the roster's first change copies that index.
    RecordStore records;  // under mutex
    NameIndex index;
    std::atomic<bool> sized{false};
    std::atomic<size_t> next{0};  // the first record of the next part to fill
    std::mutex mutex;

    void Run() {
#ifdef __linux__
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#endif
        index.Size(records.size());
        sized = true;
        FillParts(records);
        std::lock_guard<std::mutex> lock(mutex);
        records = RecordStore();
    }
    // The records, while they are held (else none).
    RecordStore Records() {
        std::lock_guard<std::mutex> lock(mutex);
        return records;
    }
    void FillParts(const RecordStore& from) {
        constexpr size_t kPart = 1 << 15;
        for (size_t first; (first = next.fetch_add(kPart)) < from.size();)
            index.Fill(from, first, std::min(first + kPart, from.size()));
    }
};

void FormModel::IndexNamesAhead() {
    TakeNamesAhead();  // one of a roster before, if any
    if (m_roster.NamesIndexed()) return;
    m_namesAheadVersion = m_roster.ListedVersion();
    try {
        auto work = std::make_shared<NamesAhead>(m_roster.CopyRecords());
        m_namesAhead = std::async(std::launch::async, [work] { work->Run(); });
        m_namesAheadWork = std::move(work);
    } catch (...) {
        // No thread: the first search makes the index.
    }
}

void FormModel::TakeNamesAhead() {
    if (!m_namesAhead.valid()) return;
    const std::shared_ptr<NamesAhead> work = std::move(m_namesAheadWork);
    try {
        if (work->sized) work->FillParts(work->Records());
        m_namesAhead.get();
        work->index.Filled();
        m_roster.AdoptNameIndex(std::move(work->index), m_namesAheadVersion);
    } catch (...) {
        // Out of memory on the way: the search makes the index itself.
    }
}

void FormModel::TellIfDamaged(FormUi& ui) const {
    const LoadReport& report = m_roster.LastLoad();
    if (report.Whole()) return;
    FormNoteArgs args{FileNameOf(m_roster.GetFilePath()), report.read, report.announced};
    ui.Tell(report.read < report.announced ? FormNote::Damaged : FormNote::DamagedTail, args);
}

// The community's marker character: a file that holds it is the master file.
constexpr char kMarkerName[] = "Orlan Wyeth Tarrow";
constexpr char kMarkerStory[] = "Memories";

// A name ending in "qmnp" is the master file, and so is any file holding the
// community's marker character; both open locked.
void FormModel::ApplyMasterRules(const std::string& name) {
    const bool masterName = Roster::IsMasterPath(name);
    m_masterFile = masterName;
    if (masterName) m_roster.m_locked = true;
    // A large roster read ahead was looked through on the read's thread.
    const bool marked = m_preloadedMarker >= 0 ? m_preloadedMarker == 1 : HoldsMarkerCharacter(m_roster);
    m_preloadedMarker = -1;
    if (marked) {
        m_masterFile = true;
        m_roster.m_locked = true;
    }
}

namespace {

bool IsMarkerCharacter(const RecordRef& record) {
    return FullNameIs(record.Field(RecordField::FirstName), record.Field(RecordField::MiddleName),
                      record.Field(RecordField::LastName), kMarkerName) &&
           record.Field(RecordField::OriginalStory) == kMarkerStory;
}

// The marker's line in the list, last name first. Its full name splits into
// first, middle and last name one way only: it has two spaces, and the
// joined names have one between each two.
constexpr char kMarkerListLine[] = "Tarrow, Orlan";

}  // namespace

bool FormModel::HoldsMarkerCharacter(const Roster& roster) {
    for (const RecordRef record : roster.Records()) {
        if (IsMarkerCharacter(record)) return true;
    }
    return false;
}

bool FormModel::HoldsMarkerCharacter(const Roster& roster, const SortedLines& everyone) {
    std::vector<uint32_t> lines;
    everyone.LinesKeyed(kMarkerListLine, lines);
    // In a list of everyone, line i is record i.
    for (uint32_t line : lines) {
        if (line < roster.RecordCount() && IsMarkerCharacter(roster.Records()[line])) return true;
    }
    return false;
}

// The window claims the file it opens. A file that another window has open is
// offered read-only: two windows writing one file would undo each other.
FormModel::OpenOutcome FormModel::Open(const std::string& path, FormUi& ui) {
    const std::string folder = fileio::FileClaim::DefaultLockFolder();
    // This window's own claim must not count as another window's.
    const std::string previousPath = m_roster.GetFilePath();
    const bool hadClaim = m_claim.Holds();
    m_claim.Release();

    fileio::FileClaim claim;
    const bool elsewhere = claim.Claim(path, folder) == fileio::FileClaim::Result::HeldElsewhere;
    OpenOutcome outcome = OpenOutcome::Declined;
    if (!elsewhere || ui.OpenReadOnly(FileNameOf(path))) {
        outcome = ReadRoster(&path, ui) ? LoadFile(path, elsewhere, ui) : OpenOutcome::Failed;
    }
    if (outcome != OpenOutcome::Opened) {
        if (hadClaim) m_claim.Claim(previousPath, folder);
        return outcome;
    }
    m_claim = std::move(claim);
    ui.RosterFileNamed(path);
    return outcome;
}

FormModel::OpenOutcome FormModel::OpenLatestBackup(FormUi& ui) {
    const std::string current = m_roster.GetFilePath();
    const std::string newest = m_backups.Newest(current);
    if (newest.empty()) {
        ui.Tell(FormNote::NoBackup, {FileNameOf(current)});
        return OpenOutcome::Declined;
    }
    if (!ReadRoster(&newest, ui)) return OpenOutcome::Failed;
    LoadFile(newest, true, ui);
    m_claim.Release();
    return OpenOutcome::Opened;
}

// Reads the roster's own file again, after it changed on disk. While a
// character is being added or edited its fields are left as they are, so
// that it can be saved into what the file holds now. A file that now holds
// fewer characters than the window, or is damaged, is not read before the
// user has chosen: Save As keeps the window's roster, and a reload keeps a
// copy of it among the backups first.
FormModel::WriteOutcome FormModel::Reload(FormUi& ui) {
    FormUi::ReloadLoss answer = FormUi::ReloadLoss::Reload;
    if (!ReadRoster(nullptr, ui, &answer)) {
        if (answer == FormUi::ReloadLoss::SaveAs) return SaveAs(ui) ? WriteOutcome::SavedElsewhere : WriteOutcome::Failed;
        return WriteOutcome::Failed;
    }
    m_saveArmed = false;
    m_reloaded = true;
    if (!m_roster.LastLoad().Whole()) m_readOnly = true;
    ApplyMasterRules(FileNameOf(m_roster.GetFilePath()));
    m_roster.m_displayMode = kSearchLastName;
    m_roster.BuildLastFirst();
    if (m_editing) {
        if (m_readOnly) {
            SetTitle(m_fileLabel + txt::kFileReadOnly);
        } else {
            ShowLockInTitle(m_roster.m_locked);
        }
        if (!m_entryAdding) FollowEditAfterReload();
        return WriteOutcome::Reloaded;
    }
    ShowFileState();
    return WriteOutcome::Reloaded;
}

// The file was read again in the middle of an edit. The character being
// edited is looked for as it was when Edit began; when the file no longer
// holds it, saving the fields adds it instead of replacing someone else.
void FormModel::FollowEditAfterReload() {
    const RecordList records = m_roster.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        bool same = true;
        for (int f = 0; same && f < kRecordFieldCount; ++f) {
            const RecordField field = static_cast<RecordField>(f);
            // Ordinary files do not store the ID.
            same = field == RecordField::Id || records[i].Field(field) == m_entryOriginal.Field(field);
        }
        if (same) {
            m_selectedId = static_cast<int32_t>(i + 1);
            return;
        }
    }
    m_entryAdding = true;
}
