#include "Roster.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include "Backups.h"
#include "CodePage.h"
#include "FileIo.h"
#include "RosterFile.h"

namespace {

constexpr char kNa[] = "n/a";
constexpr char kNaUpper[] = "N/A";

// An empty, "n/a" or "N/A" nick name is shown as the first name.
const std::string& NickOrFirst(const CharacterRecord& r) {
    const std::string& nick = r.NickNameRef();
    return nick.empty() || nick == kNa || nick == kNaUpper ? r.FirstNameRef() : nick;
}

// True when the lower-cased `key` is a prefix of a + b, ignoring case. Compares
// in place: search-as-you-type runs this four times per character per keystroke.
bool KeyStarts(std::string_view a, std::string_view b, std::string_view key) {
    if (a.size() + b.size() < key.size()) return false;
    const size_t fromA = std::min(a.size(), key.size());
    for (size_t i = 0; i < fromA; ++i) {
        if (cp1252::ToLower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(key[i])) return false;
    }
    for (size_t i = fromA; i < key.size(); ++i) {
        if (cp1252::ToLower(static_cast<unsigned char>(b[i - fromA])) != static_cast<unsigned char>(key[i])) return false;
    }
    return true;
}

// The lower-cased `text` equals `lowered`, compared in place.
bool LowerEquals(std::string_view text, std::string_view lowered) {
    return text.size() == lowered.size() && KeyStarts(text, {}, lowered);
}

// a + b is exactly "n/a" or "N/A".
bool JoinedIsNa(std::string_view a, std::string_view b) {
    if (a.size() + b.size() != 3) return false;
    char joined[3];
    std::copy(a.begin(), a.end(), joined);
    std::copy(b.begin(), b.end(), joined + a.size());
    const std::string_view j(joined, 3);
    return j == kNa || j == kNaUpper;
}

std::string SortKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (unsigned char c : text) {
        if (c != '\'') key.push_back(static_cast<char>(cp1252::ToLower(c)));
    }
    return key;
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

}  // namespace

void Roster::ReplaceRecord(const CharacterRecord& record, size_t index) {
    if (index >= m_records.size()) return;
    // Every member but the display name, which keeps the text the entry was
    // listed under until the list is rebuilt.
    CharacterRecord& target = m_records[index];
    for (int f = 0; f < kRecordFieldCount; ++f) target.Field(static_cast<RecordField>(f)) = record.Field(static_cast<RecordField>(f));
    target.SetNumber(record.GetNumber());
}

SaveResult Roster::RemoveRecord(size_t index) {
    if (index < m_records.size()) m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = 0; i < m_records.size(); ++i) m_records[i].SetNumber(static_cast<int32_t>(i + 1));
    const SaveResult result = Save();
    m_displayList.clear();
    switch (m_displayMode) {
        case kSearchFirstName: BuildFirstLast(); break;
        case kSearchLastName: BuildLastFirst(); break;
        case kSearchNickName: BuildNickLast(); break;
        default: break;  // story mode: the caller rebuilds
    }
    return result;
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

Roster::NameForm Roster::FormForMode(int32_t mode) {
    if (mode == kSearchFirstName) return NameForm::FirstLast;
    if (mode == kSearchNickName) return NameForm::NickLast;
    return NameForm::LastFirst;
}

void Roster::AddEntry(size_t& used, CharacterRecord& record, NameForm form) {
    switch (form) {
        case NameForm::FirstLast: record.SetDisplayName(record.FirstNameRef(), record.LastNameRef()); break;
        case NameForm::LastFirst: record.SetDisplayName(record.LastNameRef(), record.FirstNameRef()); break;
        case NameForm::NickLast: record.SetDisplayName(NickOrFirst(record), record.LastNameRef()); break;
    }
    const std::string& text = record.DisplayNameRef();
    if (used < m_displayList.size()) {
        m_displayList[used].m_text.assign(text);
        m_displayList[used].m_number = record.GetNumber();
    } else {
        m_displayList.push_back(DisplayEntry{text, record.GetNumber()});
    }
    ++used;
}

void Roster::EndList(size_t used) {
    if (used < m_displayList.size()) m_displayList.erase(m_displayList.begin() + static_cast<std::ptrdiff_t>(used), m_displayList.end());
}

void Roster::BuildAll(NameForm form) {
    m_displayList.reserve(m_records.size());
    size_t used = 0;
    for (CharacterRecord& r : m_records) AddEntry(used, r, form);
    EndList(used);
}

void Roster::BuildFirstLast() { BuildAll(NameForm::FirstLast); }
void Roster::BuildLastFirst() { BuildAll(NameForm::LastFirst); }
void Roster::BuildNickLast() { BuildAll(NameForm::NickLast); }

void Roster::SearchByName(const std::string& text) {
    // Spaces and commas are left out, so "john smith", "john,smith" and
    // "JohnSmith" all look for the joined names.
    std::string key;
    key.reserve(text.size());
    for (unsigned char c : text) {
        if (c != ' ' && c != ',') key.push_back(static_cast<char>(cp1252::ToLower(c)));
    }
    const NameForm form = FormForMode(m_displayMode);
    size_t used = 0;
    for (CharacterRecord& r : m_records) {
        const std::string& first = r.FirstNameRef();
        const std::string& last = r.LastNameRef();
        const std::string& nick = r.NickNameRef();
        // A joined nick key that is just "n/a" stands for the first name,
        // whose keys are tried anyway.
        const bool match = KeyStarts(first, last, key) || KeyStarts(last, first, key) ||
                           (!JoinedIsNa(nick, last) && KeyStarts(nick, last, key)) ||
                           (!JoinedIsNa(last, nick) && KeyStarts(last, nick, key));
        if (match) AddEntry(used, r, form);
    }
    if (used == 0) return BuildLastFirst();
    EndList(used);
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
        for (CharacterRecord& r : m_records) {
            if (LowerEquals(r.Field(RecordField::OriginalStory), name)) AddEntry(used, r, NameForm::LastFirst);
        }
    }
    EndList(used);
}

size_t Roster::FindDisplayEntry(const std::string& text) const {
    for (size_t i = 0; i < m_displayList.size(); ++i) {
        if (m_displayList[i].m_text == text) return i;
    }
    return m_displayList.size();
}

std::vector<std::string> Roster::CollectStories() const {
    std::vector<std::string> stories;
    std::unordered_set<std::string> seen;
    for (const CharacterRecord& r : m_records) {
        const std::string& story = r.Field(RecordField::OriginalStory);
        std::string lowered = cp1252::Lower(story);
        if (lowered == kNa) continue;
        if (seen.insert(std::move(lowered)).second) stories.push_back(story);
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
    const size_t n = m_displayList.size();
    if (n < 2) return;
    std::vector<std::string> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = SortKey(m_displayList[i].m_text);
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
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(m_displayList[i]));
    m_displayList = std::move(sorted);
}

// -------------------------------------------------------------------- files

LoadResult Roster::Load() {
    ResetIdentity();
    std::string bytes;
    fileio::FileStamp stamp;
    if (!fileio::ReadWholeFile(m_path, bytes, &stamp)) return LoadResult::CannotOpen;
    if (!rosterfile::StartsWithCount(bytes)) return LoadResult::NotARoster;
    m_diskStamp = stamp;
    // Position numbers are taken from the place in the roster, not from the
    // file: the form maps a list line to record number - 1, so a file with
    // odd numbers must never make it index outside the records.
    rosterfile::LockState lock = rosterfile::ParseAppend(bytes, IsMasterPath(m_path), m_records, true);
    m_locked = lock.locked;
    m_loadedPassword = std::move(lock.password);
    return LoadResult::Ok;
}

SaveResult Roster::Save() {
    // A file that has gone is written again: nothing on disk is lost by that.
    if (m_diskStamp.exists) {
        const fileio::FileStamp now = fileio::StampOf(m_path);
        if (now.exists && now != m_diskStamp) return SaveResult::ChangedOnDisk;
    }
    fileio::KeepCopyFn keepCopy;
    if (m_backups) {
        // A store that cannot be written must not stop a safe save; a write in
        // place needs its copy, and is refused without one.
        m_backups->KeepOnce(m_path);
        keepCopy = [store = m_backups](const std::string& target) { return store->KeepBeforeOverwrite(target); };
    }
    fileio::ReplacementFile file(m_path, std::move(keepCopy));
    const bool written = rosterfile::WriteChunks(m_records, IsMasterPath(m_path), m_locked, m_savePassword,
                                                 [&file](std::string_view piece) { return file.Write(piece); });
    const bool committed = written && file.Commit();
    // A file that took its place although a later step failed (syncing its
    // folder) is ours all the same: the next save must not take it for
    // another program's.
    if (file.Written().exists) m_diskStamp = file.Written();
    return committed ? SaveResult::Ok : SaveResult::Failed;
}
