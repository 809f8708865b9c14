#include "Roster.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include "Backups.h"
#include "CodePage.h"
#include "FieldValues.h"
#include "FileIo.h"
#include "MakeRoom.h"
#include "RosterFile.h"

namespace {

// The lower-cased `text` equals `lowered`, compared in place.
bool LowerEquals(std::string_view text, std::string_view lowered) {
    return text.size() == lowered.size() && cp1252::JoinedStartsWith(text, {}, lowered);
}

// Counts marked indexes in a range, for the sort below.
class Fenwick {
public:
    explicit Fenwick(size_t n) : m_tree(n + 1, 0) {}
    void Mark(size_t i) {
        for (++i; i < m_tree.size(); i += i & (~i + 1)) ++m_tree[i];
    }
    // Marked indexes in [from, to).
    size_t Count(size_t from, size_t to) const { return to > from ? Prefix(to) - Prefix(from) : 0; }

private:
    size_t Prefix(size_t n) const {
        size_t sum = 0;
        for (; n > 0; n -= n & (~n + 1)) sum += m_tree[n];
        return sum;
    }
    std::vector<size_t> m_tree;
};

// Versions are never reused, by any roster of the run: equal versions mean
// equal names and numbers.
uint64_t NextVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// The display form of a search mode (the story mode lists last name first).
int32_t FormForMode(int32_t mode) {
    return mode == kSearchFirstName || mode == kSearchNickName ? mode : kSearchLastName;
}

DisplayForm DisplayFormOf(int32_t form) {
    switch (form) {
        case kSearchFirstName: return DisplayForm::FirstLast;
        case kSearchNickName: return DisplayForm::NickLast;
        default: return DisplayForm::LastFirst;
    }
}

// Longer logs are dropped: following that many changes costs about what a
// rebuild does.
constexpr size_t kMaxLoggedChanges = 1 << 16;

}  // namespace

// ------------------------------------------------------------------ records

void Roster::RecordChanged(size_t index) {
    m_version = m_contentVersion = NextVersion();
    if (m_changes.size() >= kMaxLoggedChanges) return AllChanged();
    m_changes.push_back({m_version, static_cast<uint32_t>(index)});
}

void Roster::AllChanged() {
    m_version = m_contentVersion = NextVersion();
    m_changesBase = m_version;
    m_changes.clear();
}

void Roster::AppendRecord(const CharacterRecord& record) {
    SettleFound();
    m_records.Append(record);
    if (m_names.Covers(m_records.size() - 1)) m_names.Set(m_records, m_records.size() - 1);
    RecordChanged(m_records.size() - 1);
}

void Roster::ReplaceRecord(const CharacterRecord& record, size_t index) {
    SettleFound();
    if (index >= m_records.size()) return;
    // Only names and numbers make the list's lines.
    bool renamed = false;
    for (RecordField f : {RecordField::FirstName, RecordField::LastName, RecordField::NickName}) {
        renamed = renamed || m_records.Field(index, f) != record.Field(f);
    }
    const bool listed = renamed || m_records.Number(index) != record.GetNumber();
    // Every member but the display name, which keeps the text the entry was
    // listed under until the list is rebuilt.
    m_records.Replace(index, record);
    if (renamed && m_names.Covers(m_records.size())) m_names.Set(m_records, index);
    if (listed)
        RecordChanged(index);
    else
        m_contentVersion = NextVersion();
}

SaveResult Roster::RemoveRecord(size_t index) {
    DropRecord(index);
    return Save();
}

void Roster::DropRecord(size_t index) {
    SettleFound();
    if (index < m_records.size()) m_records.Erase(index);
    for (size_t i = 0; i < m_records.size(); ++i) m_records.SetNumber(i, static_cast<int32_t>(i + 1));
    m_names.Invalidate();
    AllChanged();
    m_displayList.m_entries.clear();
    m_displayList.m_sources.clear();
    m_shown = kShownBuilt;
    switch (m_displayMode) {
        case kSearchFirstName: BuildFirstLast(); break;
        case kSearchLastName: BuildLastFirst(); break;
        case kSearchNickName: BuildNickLast(); break;
        default: break;  // story mode: the caller rebuilds
    }
}

void Roster::ClearRecords() {
    SettleFound();
    m_records.Clear();
    m_names.Invalidate();
    AllChanged();
}

void Roster::TruncateRecords(size_t count) {
    SettleFound();
    if (count >= m_records.size()) return;
    while (m_records.size() > count) m_records.Erase(m_records.size() - 1);
    m_names.Invalidate();
    AllChanged();
}

void Roster::SetFilePath(const std::string& path) {
    m_path = path;
    m_diskStamp = fileio::FileStamp();
    m_accessCode = kResetAccessCode;
}

void Roster::SetFilePath(const std::string& path, const fileio::FileStamp& stamp) {
    SetFilePath(path);
    m_diskStamp = stamp;
}

void Roster::ResetIdentity() {
    m_identity.SetName("Tovik");
    m_identity.SetPrefix("TOVIK");
    m_identity.SetNumber(0);
}

bool Roster::IsMasterPath(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, "qmnp") == 0;
}

// ------------------------------------------------------------------ display

void DisplayList::Restart(uint64_t version) {
    m_version = m_base = version;
    m_updates.clear();
    m_changed.clear();
}

void DisplayList::Record(uint64_t version, const std::vector<uint32_t>& changed) {
    if (m_changed.size() + changed.size() > kMaxLoggedChanges) return Restart(version);
    m_updates.push_back({m_version, m_changed.size()});
    m_changed.insert(m_changed.end(), changed.begin(), changed.end());
    m_version = version;
}

bool DisplayList::ChangedSince(uint64_t version, std::vector<uint32_t>& entries) const {
    if (!m_complete) return false;
    if (version == m_version) return true;
    size_t first = 0;
    if (version != m_base) {
        const auto update = std::find_if(m_updates.begin(), m_updates.end(),
                                         [version](const Update& u) { return u.from == version; });
        if (update == m_updates.end()) return false;
        first = update->first;
    }
    entries.insert(entries.end(), m_changed.begin() + static_cast<std::ptrdiff_t>(first), m_changed.end());
    return true;
}

DisplayEntry DisplayList::operator[](size_t i) const {
    DisplayEntry entry;
    AppendText(i, entry.m_text);
    entry.m_number = Number(i);
    return entry;
}

// A view may keep asking a list the roster has since emptied, until it is
// given the list that took its place: such entries are empty.
void DisplayList::AppendText(size_t i, std::string& out) const {
    if (!m_complete) {
        if (i < m_entries.size()) out.append(m_entries[i].m_text);
    } else if (m_records && i < m_records->size()) {
        m_records->AppendDisplayName(i, DisplayFormOf(m_form), out);
    }
}

int32_t DisplayList::Number(size_t i) const {
    if (!m_complete) return i < m_entries.size() ? m_entries[i].m_number : 0;
    return m_records && i < m_records->size() ? m_records->Number(i) : 0;
}

std::vector<DisplayEntry> DisplayList::Entries() const {
    if (!m_complete) return m_entries;
    std::vector<DisplayEntry> entries;
    entries.reserve(size());
    for (size_t i = 0; i < size(); ++i) entries.push_back((*this)[i]);
    return entries;
}

void Roster::SetEntry(DisplayEntry& entry, size_t index, int32_t form) const {
    entry.m_text.clear();
    const RecordStore::Names names = m_records.NameFields(index);
    AppendDisplayText(names.first, names.last, names.nick, DisplayFormOf(form), entry.m_text);
    entry.m_number = m_records.Number(index);
}

void Roster::AddEntry(size_t& used, size_t index, int32_t form) {
    m_records.SetDisplay(index, DisplayFormOf(form));
    std::vector<DisplayEntry>& entries = m_displayList.m_entries;
    if (used == entries.size()) {
        MakeRoom(entries);
        entries.emplace_back();
    }
    SetEntry(entries[used], index, form);
    if (used == m_displayList.m_sources.size()) m_displayList.m_sources.emplace_back();
    m_displayList.m_sources[used] = static_cast<uint32_t>(index);
    ++used;
}

void Roster::EndList(size_t used, int32_t form) {
    m_foundPending = false;
    std::vector<DisplayEntry>& entries = m_displayList.m_entries;
    if (used < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(used), entries.end());
    m_displayList.m_sources.resize(used);
    m_displayList.m_form = form;
    m_displayList.m_complete = false;
    m_displayList.m_version = m_version;
    m_shown = kShownBuilt;
}

void Roster::BuildAll(int32_t form, bool indexNames) {
    ::DisplayList& list = m_everyone[form];
    m_shown = form;
    m_foundPending = false;
    // Besides last name first, which every change goes back to, the list of
    // one other form is kept.
    for (int32_t other = 0; other < 3; ++other) {
        if (other != form && other != kSearchLastName) m_everyone[other] = ::DisplayList();
    }
    m_records.SetAllDisplay(DisplayFormOf(form));
    list.m_form = form;
    list.m_complete = true;
    list.m_records = &m_records;
    if (list.m_version == m_version) return;

    // The changes since the list was brought up to date, if the log reaches
    // back that far.
    auto since = m_changes.begin();
    bool known = list.m_version == m_changesBase;
    if (!known) {
        // Versions grow along the log; one that is not in it comes from
        // another roster's history.
        since = std::lower_bound(m_changes.begin(), m_changes.end(), list.m_version,
                                 [](const Change& c, uint64_t v) { return c.version < v; });
        known = since != m_changes.end() && since->version == list.m_version;
        if (known) ++since;
    }
    if (known && list.m_count <= m_records.size()) {
        std::vector<uint32_t> changed;
        for (auto c = since; c != m_changes.end(); ++c) {
            if (c->record < list.m_count) changed.push_back(c->record);
        }
        // Records added since; their changes above were of entries not made yet.
        for (size_t index = list.m_count; index < m_records.size(); ++index) {
            changed.push_back(static_cast<uint32_t>(index));
        }
        list.m_count = m_records.size();
        list.Record(m_version, changed);
        return;
    }
    // After a Load or a Delete: the names, for search. The entries are made
    // when asked for.
    if (indexNames) IndexNames();
    list.m_count = m_records.size();
    list.Restart(m_version);
}

void Roster::IndexNames() {
    if (!m_names.Covers(m_records.size())) m_names.Rebuild(m_records);
}

void Roster::AdoptNameIndex(NameIndex&& names, uint64_t version) {
    if (version == m_version && names.Covers(m_records.size())) m_names = std::move(names);
}

Roster::Found Roster::FoundRecords() const {
    if (!m_foundPending) return {};
    return {&m_foundBits, m_foundForm, m_version};
}

void Roster::SettleFound() const {
    if (!m_foundPending) return;
    m_foundPending = false;
    std::vector<DisplayEntry>& entries = m_displayList.m_entries;
    entries.resize(m_foundCount);
    m_displayList.m_sources.resize(m_foundCount);
    size_t used = 0;
    for (size_t w = 0; w < m_foundBits.size(); ++w) {
        for (uint64_t bits = m_foundBits[w]; bits; bits &= bits - 1, ++used) {
            const size_t index = 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
            SetEntry(entries[used], index, m_foundForm);
            m_displayList.m_sources[used] = static_cast<uint32_t>(index);
        }
    }
    m_displayList.m_form = m_foundForm;
    m_displayList.m_complete = false;
    m_displayList.m_version = m_version;
}

void Roster::BuildFirstLast() { BuildAll(kSearchFirstName); }
void Roster::BuildLastFirst() { BuildAll(kSearchLastName); }
void Roster::BuildNickLast() { BuildAll(kSearchNickName); }

void Roster::SearchByName(const std::string& text) {
    // Spaces and commas are left out, so "john smith", "john,smith" and
    // "JohnSmith" all look for the joined names.
    std::string key;
    key.reserve(text.size());
    for (unsigned char c : text) {
        if (c != ' ' && c != ',') key.push_back(static_cast<char>(cp1252::ToLower(c)));
    }
    const int32_t form = FormForMode(m_displayMode);
    // Nothing to look for: everyone, which the list of everyone already is.
    if (key.empty()) return BuildAll(form);
    size_t used = 0;
    if (!m_names.Covers(m_records.size())) m_names.Rebuild(m_records);
    if (m_names.Covers(m_records.size())) {
        m_foundCount = m_names.Find(m_records, key, m_foundBits);
        if (m_foundCount == 0) return BuildLastFirst();
        return ListFound(form);
    } else {
        // Names too large for the index.
        for (size_t i = 0; i < m_records.size(); ++i) {
            const auto [first, last, nick] = m_records.NameFields(i);
            // A joined nick key that is just "n/a" stands for the first name,
            // whose keys are tried anyway.
            using cp1252::JoinedStartsWith;
            const bool match = JoinedStartsWith(first, last, key) || JoinedStartsWith(last, first, key) ||
                               (!JoinedIsNotApplicable(nick, last) && JoinedStartsWith(nick, last, key)) ||
                               (!JoinedIsNotApplicable(last, nick) && JoinedStartsWith(last, nick, key));
            if (match) AddEntry(used, i, form);
        }
    }
    if (used == 0) return BuildLastFirst();
    EndList(used, form);
}

void Roster::ListRecords(const std::vector<uint32_t>& records, size_t kept) {
    const int32_t form = FormForMode(m_displayMode);
    size_t used = std::min({kept, records.size(), m_displayList.m_entries.size()});
    if (m_shown != kShownBuilt || m_displayList.m_form != form || m_displayList.m_version != m_version) used = 0;
    for (size_t i = used; i < records.size(); ++i) AddEntry(used, records[i], form);
    EndList(used, form);
}

void Roster::ListMarked(const std::vector<uint64_t>& marked, size_t count) {
    if (count == 0 || marked.size() != (m_records.size() + 63) / 64) return ListRecords({}, 0);
    m_foundBits = marked;
    m_foundCount = count;
    ListFound(FormForMode(m_displayMode));
}

void Roster::ListFound(int32_t form) {
    // The entries wait until someone asks for them (SettleFound); until
    // then no entry of the list before is reused (see ListRecords).
    const DisplayForm display = DisplayFormOf(form);
    for (size_t w = 0; w < m_foundBits.size(); ++w) {
        for (uint64_t bits = m_foundBits[w]; bits; bits &= bits - 1) {
            m_records.SetDisplay(64 * w + static_cast<size_t>(__builtin_ctzll(bits)), display);
        }
    }
    m_foundForm = form;
    m_foundPending = true;
    m_displayList.m_form = -1;
    m_displayList.m_version = m_version;
    m_shown = kShownBuilt;
}

void Roster::FilterByStory(const std::string& text, bool several) {
    const std::string lowered = cp1252::Lower(text);
    std::vector<std::string_view> names;
    if (several) {
        // Each comma closes the name before it; text after the last is dropped.
        size_t start = 0;
        for (size_t i = 0; i < lowered.size(); ++i) {
            if (lowered[i] == ',') {
                names.emplace_back(lowered.data() + start, i - start);
                start = i + 1;
            }
        }
    } else {
        names.emplace_back(lowered);
    }
    size_t used = 0;
    for (std::string_view name : names) {
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (LowerEquals(m_records.Field(i, RecordField::OriginalStory), name)) AddEntry(used, i, kSearchLastName);
        }
    }
    EndList(used, kSearchLastName);
}

size_t Roster::FindDisplayEntry(const std::string& text) const {
    const ::DisplayList& list = DisplayList();
    std::string entry;
    for (size_t i = 0; i < list.size(); ++i) {
        entry.clear();
        list.AppendText(i, entry);
        if (entry == text) return i;
    }
    return list.size();
}

std::vector<std::string> Roster::CollectStories() const {
    std::vector<std::string> stories;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const std::string_view story = m_records.Field(i, RecordField::OriginalStory);
        std::string lowered = cp1252::Lower(story);
        if (lowered == kNotApplicable) continue;
        if (seen.insert(std::move(lowered)).second) stories.emplace_back(story);
    }
    return stories;
}

// Orders the entries by their key (lower-cased, apostrophes left out) and
// leaves entries with equal keys in the order that the list's classic
// in-place exchange sort leaves them:
//   for i < j: if key(i) > key(j) swap(i, j)
// That sort is quadratic, so its result is computed instead. Two facts make
// that possible. First, the entries with keys up to k end in the same order
// as when that sort runs on them alone: larger keys never change it. Second,
// in such a run the entries with the largest key k move only when one of
// them is at the front position i: it then trades places with the first
// smaller entry after it. Following that for the entries with key k, in list
// order, they form a queue that starts with the first of them; each smaller
// entry that comes after the first turns the queue by one (front to back),
// and each further entry with key k joins at the back.
void Roster::SortDisplayList() {
    SettleFound();
    // A list of everyone stays as it is built: the sorted one is a copy.
    if (m_shown != kShownBuilt) {
        const ::DisplayList& everyone = m_everyone[m_shown];
        everyone.m_records = &m_records;
        m_displayList.m_entries = everyone.Entries();
        m_displayList.m_sources.resize(everyone.size());
        std::iota(m_displayList.m_sources.begin(), m_displayList.m_sources.end(), 0u);
        m_displayList.m_form = everyone.m_form;
        m_displayList.m_version = everyone.m_version;
        m_shown = kShownBuilt;
    }
    m_displayList.m_complete = false;
    std::vector<DisplayEntry>& entries = m_displayList.m_entries;
    const size_t n = entries.size();
    if (n < 2) return;
    std::vector<std::string> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = cp1252::ListSortKey(entries[i].m_text);
    std::vector<size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), size_t{0});
    std::stable_sort(byKey.begin(), byKey.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });

    Fenwick smaller(n);  // positions of entries with a key below the current one
    std::vector<size_t> order;
    order.reserve(n);
    std::deque<size_t> queue;
    auto turn = [&queue](size_t times) {
        for (times %= queue.size(); times > 0; --times) {
            queue.push_back(queue.front());
            queue.pop_front();
        }
    };
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        while (end < n && keys[byKey[end]] == keys[byKey[begin]]) ++end;
        queue.assign(1, byKey[begin]);
        for (size_t g = begin + 1; g < end; ++g) {
            turn(smaller.Count(byKey[g - 1] + 1, byKey[g]));
            queue.push_back(byKey[g]);
        }
        turn(smaller.Count(byKey[end - 1] + 1, n));
        order.insert(order.end(), queue.begin(), queue.end());
        for (size_t g = begin; g < end; ++g) smaller.Mark(byKey[g]);
        begin = end;
    }

    std::vector<DisplayEntry> sorted;
    std::vector<uint32_t> sources;
    sorted.reserve(n);
    sources.reserve(n);
    for (size_t i : order) {
        sorted.push_back(std::move(entries[i]));
        sources.push_back(m_displayList.m_sources[i]);
    }
    entries = std::move(sorted);
    m_displayList.m_sources = std::move(sources);
}

// -------------------------------------------------------------------- files

LoadResult Roster::Load() {
    SettleFound();
    ResetIdentity();
    // The file is read a piece at a time as the reader asks for it, so that
    // the reader finds each piece still in the cache.
    fileio::PieceReader file;
    if (!file.Open(m_path)) return LoadResult::CannotOpen;
    // The store keeps where fields end in 32 bits.
    if (file.Size() > UINT32_MAX) return LoadResult::CannotOpen;
    // Whether it is a roster shows in its first line, before the reader
    // unscrambles it.
    const char* bytes = file.Buffer().get();
    bool all = false;
    size_t in = 0;
    for (size_t want = 4096; !all; want *= 2) {
        in = file.ReadTo(want, all);
        if (rosterfile::CountLineComplete(std::string_view(bytes, in))) break;
    }
    if (all && !file.ReadWhole()) return ReadAgain();
    if (!rosterfile::StartsWithCount(std::string_view(bytes, in))) return LoadResult::NotARoster;

    // Position numbers are taken from the place in the roster, not from the
    // file: the form maps a list line to record number - 1, so a file with
    // odd numbers must never make it index outside the records.
    const size_t before = m_records.size();
    rosterfile::LockState lock = rosterfile::ParseInto(
        file.Buffer(), file.Size(), IsMasterPath(m_path), m_records,
        [&file](size_t want, bool& ended) { return file.ReadTo(want, ended); });
    if (!file.ReadWhole()) {
        // Cut short, grown or failed while it was read: what was read goes.
        if (before == 0) m_records.Clear();
        while (m_records.size() > before) m_records.Erase(m_records.size() - 1);
        return ReadAgain();
    }
    Loaded(file.Stamp(), std::move(lock), before);
    return LoadResult::Ok;
}

void Roster::Loaded(const fileio::FileStamp& stamp, rosterfile::LockState lock, size_t before) {
    m_lastLoad.read = m_records.size() - before;
    m_lastLoad.announced = static_cast<size_t>(lock.announced);
    m_lastLoad.leftOver = lock.leftOver;
    m_diskStamp = stamp;
    m_names.Invalidate();
    AllChanged();
    m_locked = lock.locked;
    m_loadedPassword = std::move(lock.password);
}

// Load of a file that changed size or could not be read while it was read
// in pieces: read whole, as it is now.
LoadResult Roster::ReadAgain() {
    std::shared_ptr<char[]> bytes;
    size_t size = 0;
    fileio::FileStamp stamp;
    if (!fileio::ReadWholeFile(m_path, bytes, size, &stamp)) return LoadResult::CannotOpen;
    if (size > UINT32_MAX) return LoadResult::CannotOpen;
    if (!rosterfile::StartsWithCount(std::string_view(bytes.get(), size))) return LoadResult::NotARoster;
    const size_t before = m_records.size();
    Loaded(stamp, rosterfile::ParseInto(bytes, size, IsMasterPath(m_path), m_records), before);
    return LoadResult::Ok;
}

void Roster::AdoptLoaded(Roster&& loaded) {
    const int32_t mode = m_displayMode;
    std::string savePassword = std::move(m_savePassword);
    fileio::BackupStore* backups = m_backups;
    *this = std::move(loaded);
    m_displayMode = mode;
    m_savePassword = std::move(savePassword);
    m_backups = backups;
}

SaveResult Roster::Save() {
    SaveJob job = PrepareSave();
    const SaveResult result = job.Run(m_records);
    SaveFinished(job);
    return result;
}

SaveJob Roster::PrepareSave() const {
    SaveJob job;
    job.path = m_path;
    job.master = IsMasterPath(m_path);
    job.locked = m_locked;
    job.password = m_savePassword;
    job.stamp = m_diskStamp;
    job.backups = m_backups;
    return job;
}

void Roster::SaveFinished(const SaveJob& job) {
    // A file that took its place although a later step failed (syncing its
    // folder) is ours all the same: the next save must not take it for
    // another program's.
    if (job.written.exists && job.path == m_path) m_diskStamp = job.written;
}

bool Roster::ChangedOnDisk() const {
    // A file that has gone is written again: nothing on disk is lost by that.
    if (!m_diskStamp.exists) return false;
    const fileio::FileStamp now = fileio::StampOf(m_path);
    return now.exists && now != m_diskStamp;
}

SaveResult SaveJob::Run(const RecordStore& records) {
    if (stamp.exists) {
        const fileio::FileStamp now = fileio::StampOf(path);
        if (now.exists && now != stamp) return SaveResult::ChangedOnDisk;
    }
    fileio::KeepCopyFn keepCopy;
    // A store that cannot be written must not stop a safe save; a write in
    // place needs its copy, and is refused without one.
    if (backups) keepCopy = [store = backups](const std::string& target) { return store->KeepBeforeOverwrite(target); };
    fileio::ReplacementFile file(path, std::move(keepCopy));
    // Replaced by a rename, the old file itself is the first copy of the run,
    // under a second name made at the last moment; else it is copied now.
    const bool byRename = file.Ok() && file.Method() == fileio::ReplaceMethod::Rename;
    if (backups && !byRename) backups->KeepOnce(path);
    std::string link;
    const auto keepOld = [this, &link] { link = backups->LinkBeforeReplace(path); };
    const bool wrote = rosterfile::WriteChunks(records, master, locked, password,
                                               [&file](std::string_view piece) { return file.Write(piece); });
    const bool committed = wrote && file.Commit(true, backups ? std::function<void()>(keepOld) : nullptr);
    written = file.Written();
    if (backups && byRename) backups->AfterReplace(path, link, written.exists);
    return committed ? SaveResult::Ok : SaveResult::Failed;
}

bool Roster::KeepInBackups() const {
    if (!m_backups) return false;
    std::string bytes;
    const bool carried = rosterfile::WriteChunks(m_records, IsMasterPath(m_path), m_locked, m_savePassword,
                                                 [&bytes](std::string_view piece) {
                                                     bytes.append(piece);
                                                     return true;
                                                 });
    return carried && m_backups->KeepCopy(m_path, bytes);
}

void Roster::AdoptWrittenFile() {
    SettleFound();
    ResetIdentity();
    // The store knows whether any number is off: the common case takes no
    // pass over a million records.
    if (!m_records.NumbersInOrder()) {
        for (size_t i = 0; i < m_records.size(); ++i) m_records.SetNumber(i, static_cast<int32_t>(i + 1));
        AllChanged();
    }
    const bool master = IsMasterPath(m_path);
    if (!master && m_records.AnyIds()) {
        // An ordinary file keeps no IDs.
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (m_records.Field(i, RecordField::Id).empty()) continue;
            CharacterRecord record = m_records.Get(i);
            record.SetId(std::string());
            m_records.Replace(i, record);
        }
    }
    m_records.SetAllDisplay(DisplayForm::None);
    // The trailer as written, as the reader takes it.
    if (m_locked) {
        m_loadedPassword = m_savePassword;
    } else if (master) {
        m_locked = true;
        m_loadedPassword = rosterfile::kMasterPassword;
    } else {
        m_loadedPassword = rosterfile::kOpenPassword;
    }
}
