/*
 * Holds a roster's records in blocks of bytes. A record read from a file is a slot pointing into a
 * shared block of file bytes, and its fields are lines found through that block's line-feed
 * bitmap; a record added or replaced gets a block of its own, plus an Ends entry giving each
 * field's end offset. The slots, blocks and ends live in an index held by a shared pointer that
 * other stores may hold too; every change goes through Own() first, and Clear lets go of a shared
 * index instead of emptying it. m_display keeps one display-form byte per record, parallel to the
 * slots, and emptied blocks and Ends entries are listed for later records to reuse.
 */
#include "RecordStore.h"

#include <cstring>
#include <utility>

#include "FieldValues.h"
#include "RosterBytes.h"

namespace {

// An entry of `items` to fill: one that was emptied (listed in `emptied`),
// or a new one at the end.
template <class T>
uint32_t Reuse(std::vector<T>& items, std::vector<uint32_t>& emptied) {
    // With nothing emptied, a default entry is appended and its position returned for the caller
    // to fill.
    if (emptied.empty()) {
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    // The most recently emptied entry is taken first.
    const uint32_t at = emptied.back();
    emptied.pop_back();
    return at;
}

}  // namespace

// One empty index for every store without records, so moved-from and cleared stores need no
// allocation of their own.
const std::shared_ptr<RecordStore::Index>& RecordStore::NoRecords() {
    static const std::shared_ptr<Index> none = std::make_shared<Index>();
    return none;
}

// The copy shares the blocks' bytes, which are held by shared pointers; stores still holding the
// old index do not see later changes.
RecordStore::Index& RecordStore::CopyIndex() {
    m_index = std::make_shared<Index>(*m_index);
    return *m_index;
}

RecordStore::RecordStore(RecordStore&& other) noexcept
    : m_index(std::exchange(other.m_index, NoRecords())), m_display(std::move(other.m_display)) {
    // A moved-from vector's contents are unspecified, so it is cleared to stay an empty store
    // alongside NoRecords().
    other.m_display.clear();
}

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
    if (this != &other) {
        m_index = std::exchange(other.m_index, NoRecords());
        m_display = std::move(other.m_display);
        other.m_display.clear();
    }
    return *this;
}

void RecordStore::SetAllDisplay(DisplayForm form) {
    // Each byte of m_display is one record's form, so one memset sets them all; data() is not used
    // on an empty vector.
    if (!m_display.empty()) std::memset(m_display.data(), static_cast<int>(form), m_display.size());
}

void AppendDisplayText(std::string_view first, std::string_view last, std::string_view nick, DisplayForm form,
                       std::string& out) {
    std::string_view a, b;
    switch (form) {
        case DisplayForm::FirstLast: a = first, b = last; break;
        case DisplayForm::LastFirst: a = last, b = first; break;
        case DisplayForm::NickLast:
            // An empty or "n/a" nick shows the first name instead; for example, first "Ann", nick
            // "n/a", last "Lee" gives "Ann, Lee".
            a = nick.empty() || nick == kNotApplicable || nick == kNotApplicableUpper ? first : nick, b = last;
            break;
        // None and Stored append nothing here; Stored text is read by AppendDisplayName.
        default: return;
    }
    // One resize: these texts are made for every line of the list.
    const size_t at = out.size();
    out.resize(at + a.size() + 2 + b.size());
    char* d = out.data() + at;
    if (!a.empty()) std::memcpy(d, a.data(), a.size());
    d[a.size()] = ',';
    d[a.size() + 1] = ' ';
    if (!b.empty()) std::memcpy(d + a.size() + 2, b.data(), b.size());
}

// The stored display text sits after the record's fields as field kStoredDisplay.
void RecordStore::AppendDisplayName(size_t i, DisplayForm form, std::string& out) const {
    if (form == DisplayForm::Stored) {
        out.append(FieldAt(m_index->slots[i], kStoredDisplay));
        return;
    }
    const Names names = NameFields(i);
    AppendDisplayText(names.first, names.last, names.nick, form, out);
}

std::string RecordStore::DisplayName(size_t i) const {
    std::string name;
    AppendDisplayName(i, Display(i), name);
    return name;
}

// Bit j of word j / 64 marks a line feed at byte j; bits before s.at are masked off, and each feed
// found is cleared. For example, with s.at 70 and feeds at 75 and 80, the first line is bytes 70
// to 75 (74 if byte 74 is a CR) and the next starts at 76.
void RecordStore::LinesAt(const Slot& s, size_t count, std::string_view* out) const {
    const Block& b = m_index->blocks[s.block];
    const char* data = b.bytes.get();
    const uint64_t* lf = b.lineFeeds.get();
    // The reader made sure that every line of the record has its line feed.
    size_t w = s.at / 64;
    uint64_t bits = lf[w] & (~uint64_t{0} << (s.at % 64));
    size_t begin = s.at;
    for (size_t k = 0; k < count; ++k) {
        while (!bits) bits = lf[++w];
        const size_t feed = 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        // A CR right before the line feed is this line's own: the byte before
        // an empty line is the line feed that ended the one before.
        const size_t end = feed - (data[feed - 1] == rosterfile::detail::kCr);
        out[k] = std::string_view(data + begin, end - begin);
        begin = feed + 1;
    }
}

// For an own slot, field f spans ends[f - 1] to ends[f] from the block's start: with ends 3, 3, 8,
// field 1 is empty and field 2 is bytes 3 to 8.
std::string_view RecordStore::FieldAt(const Slot& s, size_t f) const {
    const char* data = m_index->blocks[s.block].bytes.get();
    if (s.kind == kOwn) {
        const Ends& ends = m_index->ends[s.at];
        const uint32_t begin = f == 0 ? 0 : ends[f - 1];
        return std::string_view(data + begin, ends[f] - begin);
    }
    if (f == static_cast<size_t>(RecordField::Notes)) return std::string_view(data + s.notes, s.notesEnd - s.notes);
    if (f < kNameLines && !(s.crs & kFar)) return NameLine(s, f);
    const size_t lines = LineCount(s);
    // The ID of an ordinary file and the stored display name: empty.
    if (f >= lines) return std::string_view(data + s.notes, 0);
    // Holds the f + 1 lines LinesAt fills, so f is at most kIdField here.
    std::string_view found[rosterfile::detail::kIdField + 1];
    LinesAt(s, f + 1, found);
    return found[f];
}

// A file record's lines are read in one walk of the bitmap rather than one walk per field.
void RecordStore::Fields(size_t i, std::string_view (&out)[kSlotFields]) const {
    const Slot& s = m_index->slots[i];
    if (s.kind == kOwn) {
        for (size_t f = 0; f < kSlotFields; ++f) out[f] = FieldAt(s, f);
        return;
    }
    const size_t lines = LineCount(s);
    LinesAt(s, lines, out);
    const char* data = m_index->blocks[s.block].bytes.get();
    for (size_t f = lines; f < kSlotFields; ++f) out[f] = std::string_view(data + s.notes, 0);
    // Notes are set after the line loop, so they always come from the notes offsets.
    out[static_cast<size_t>(RecordField::Notes)] = std::string_view(data + s.notes, s.notesEnd - s.notes);
}

RecordStore::Names RecordStore::NameFields(size_t i) const {
    const Slot& s = m_index->slots[i];
    if (s.kind == kOwn) {
        return {FieldAt(s, static_cast<size_t>(RecordField::FirstName)),
                FieldAt(s, static_cast<size_t>(RecordField::LastName)),
                FieldAt(s, static_cast<size_t>(RecordField::NickName))};
    }
    static_assert(static_cast<size_t>(RecordField::NickName) == 3 && static_cast<size_t>(RecordField::LastName) == 2);
    // Without kFar, NameLine gives the name lines without walking the bitmap.
    if (!(s.crs & kFar)) return {NameLine(s, 0), NameLine(s, 2), NameLine(s, 3)};
    std::string_view lines[kNameLines];
    LinesAt(s, kNameLines, lines);
    return {lines[0], lines[2], lines[3]};
}

// An own record's extent ends with its Notes field, leaving out the stored display text after it.
RecordStore::Span RecordStore::Extent(size_t i) const {
    const Slot& s = m_index->slots[i];
    const char* data = m_index->blocks[s.block].bytes.get();
    if (s.kind == kOwn) return {data, data + m_index->ends[s.at][static_cast<size_t>(RecordField::Notes)], s.block};
    return {data + s.at, data + s.notesEnd, s.block};
}

CharacterRecord RecordStore::Get(size_t i) const {
    std::string_view fields[kSlotFields];
    Fields(i, fields);
    CharacterRecord r;
    for (size_t f = 0; f < kRecordFieldCount; ++f) r.Field(static_cast<RecordField>(f)) = std::string(fields[f]);
    r.SetNumber(m_index->slots[i].number);
    // The display name follows the record's current display form.
    r.m_displayName = DisplayName(i);
    return r;
}

// Fields and display text are copied back to back into one allocation of at least one byte; here
// s.at is the index of the Ends entry, not a byte offset.
RecordStore::Slot RecordStore::MakeOwn(const CharacterRecord& record, std::string_view display) {
    size_t total = display.size();
    for (size_t f = 0; f < kRecordFieldCount; ++f) total += record.Field(static_cast<RecordField>(f)).size();
    std::unique_ptr<char[]> bytes(new char[total ? total : 1]);
    Index& index = Own();
    Slot s;
    s.at = Reuse(index.ends, index.freeEnds);
    Ends& ends = index.ends[s.at];
    uint32_t at = 0;
    auto put = [&](size_t f, std::string_view text) {
        if (!text.empty()) std::memcpy(bytes.get() + at, text.data(), text.size());
        at += static_cast<uint32_t>(text.size());
        ends[f] = at;
    };
    for (size_t f = 0; f < kRecordFieldCount; ++f) put(f, record.Field(static_cast<RecordField>(f)));
    put(kStoredDisplay, display);
    s.block = Reuse(index.blocks, index.freeBlocks);
    index.blocks[s.block].bytes = std::shared_ptr<const char[]>(std::move(bytes));
    s.number = record.GetNumber();
    s.kind = kOwn;
    return s;
}

// A file slot's block holds other records too, so only the count of records with an ID changes for
// it.
void RecordStore::Free(const Slot& slot) {
    const bool hadId = HasId(slot);
    Index& index = Own();
    index.withId -= hadId;
    if (slot.kind != kOwn) return;
    index.freeEnds.push_back(slot.at);
    index.blocks[slot.block].bytes.reset();
    index.freeBlocks.push_back(slot.block);
}

void RecordStore::Append(const CharacterRecord& record) {
    const std::string& display = record.DisplayNameRef();
    // NewSlot adds the record's display byte, which m_display.back() then is.
    NewSlot(!record.Field(RecordField::Id).empty(), record.GetNumber()) = MakeOwn(record, display);
    if (!display.empty()) m_display.back() = static_cast<uint8_t>(DisplayForm::Stored);
}

// The display text is made from the old fields before the slot changes, so the replaced record
// keeps the name it showed; the old slot is freed only after MakeOwn, so the new record never
// takes the entries it still reads from.
void RecordStore::Replace(size_t i, const CharacterRecord& record) {
    const DisplayForm form = Display(i);
    std::string display;
    AppendDisplayName(i, form, display);
    const Slot old = m_index->slots[i];
    const Slot made = MakeOwn(record, display);
    Index& index = Own();
    index.slots[i] = made;
    index.misnumbered -= Misnumbered(i, old.number);
    index.misnumbered += Misnumbered(i, made.number);
    Free(old);
    index.withId += HasId(made);
    if (form != DisplayForm::None) SetDisplay(i, DisplayForm::Stored);
}

void RecordStore::Erase(size_t i) {
    const Slot slot = m_index->slots[i];
    Free(slot);
    Index& index = Own();
    std::vector<Slot>& slots = index.slots;
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
    m_display.erase(m_display.begin() + static_cast<std::ptrdiff_t>(i));
    // Every record after it has a new place.
    index.misnumbered = 0;
    for (size_t k = 0; k < slots.size(); ++k) index.misnumbered += Misnumbered(k, slots[k].number);
}

void RecordStore::Clear() {
    m_display.clear();
    // A shared index is let go of, not copied to be emptied.
    if (m_index.use_count() != 1) {
        m_index = NoRecords();
        return;
    }
    // A sole owner empties the vectors in place, keeping their capacity.
    Index& index = Own();
    index.slots.clear();
    index.blocks.clear();
    index.freeBlocks.clear();
    index.ends.clear();
    index.freeEnds.clear();
    index.withId = 0;
    index.misnumbered = 0;
}

void RecordStore::Reserve(size_t count) {
    Own().slots.reserve(count);
    m_display.reserve(count);
}

// Adds a block of file bytes with its line-feed bitmap and returns its number for slots to refer
// to, reusing an emptied number when there is one.
uint32_t RecordStore::AddShared(std::shared_ptr<const char[]> bytes, std::shared_ptr<const uint64_t[]> lineFeeds) {
    Index& index = Own();
    const uint32_t at = Reuse(index.blocks, index.freeBlocks);
    index.blocks[at] = Block{std::move(bytes), std::move(lineFeeds)};
    return at;
}
