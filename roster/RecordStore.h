#pragma once
// The characters of a roster as the roster keeps them. A file's records stay
// in the buffer it was read into (the reader unscrambles it in place), so
// opening a roster copies no text: such a record holds where its lines begin
// and where its notes lie, and a line is found when it is asked for, from the
// map of line feeds the reader made anyway. A record added or changed later
// gets a block of its own, its fields side by side with their ends kept.
// Blocks never change once filled, so copies of a store share them; a copy
// shares the index of records too (32 bytes a record) until one of the two
// changes, so that a search or a write on another thread takes its copy at
// once, however large the roster.
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterRecord.h"
#include "MakeRoom.h"

// How a record's display name is made (see Roster::BuildLastFirst): from its
// current names in one of the three forms, or kept as it was (Stored) when
// the record was replaced after its name was made.
enum class DisplayForm : uint8_t { None, FirstLast, LastFirst, NickLast, Stored };

// Appends the display text of the names in `form` (not Stored) to `out`: a,
// ", " and b. In nick-last form an empty, "n/a" or "N/A" nick name is shown
// as the first name.
void AppendDisplayText(std::string_view first, std::string_view last, std::string_view nick, DisplayForm form,
                       std::string& out);

class RecordStore {
public:
    // The fifteen stored fields in RecordField order, then the stored display
    // name.
    static constexpr size_t kSlotFields = kRecordFieldCount + 1;
    static constexpr size_t kStoredDisplay = kRecordFieldCount;

    RecordStore() = default;
    RecordStore(const RecordStore&) = default;
    RecordStore& operator=(const RecordStore&) = default;
    // The store moved from is left empty, as a moved vector is.
    RecordStore(RecordStore&& other) noexcept;
    RecordStore& operator=(RecordStore&& other) noexcept;

    size_t size() const { return m_index->slots.size(); }
    bool empty() const { return m_index->slots.empty(); }

    std::string_view Field(size_t i, RecordField f) const {
        return FieldAt(m_index->slots[i], static_cast<size_t>(f));
    }
    // Every field at once, in slot order (cheaper than one at a time).
    void Fields(size_t i, std::string_view (&out)[kSlotFields]) const;
    // The three names the list and search are made from, in one go.
    struct Names {
        std::string_view first, last, nick;
    };
    Names NameFields(size_t i) const;
    // Where record i's fields lie, first name to notes, side by side (with
    // their line ends between), in buffer `block`: records of one buffer
    // that follow one another can be read as one stretch.
    struct Span {
        const char* begin;
        const char* end;
        uint32_t block;
    };
    Span Extent(size_t i) const;
    int32_t Number(size_t i) const { return m_index->slots[i].number; }
    void SetNumber(size_t i, int32_t number) {
        const int32_t was = m_index->slots[i].number;
        if (was == number) return;
        Index& index = Own();
        index.slots[i].number = number;
        index.misnumbered -= Misnumbered(i, was);
        index.misnumbered += Misnumbered(i, number);
    }
    // Every record's number is its place, counted from 1 (known without
    // looking at them).
    bool NumbersInOrder() const { return m_index->misnumbered == 0; }
    DisplayForm Display(size_t i) const { return static_cast<DisplayForm>(m_display[i]); }
    void SetDisplay(size_t i, DisplayForm form) { m_display[i] = static_cast<uint8_t>(form); }
    // Every record's display form at once.
    void SetAllDisplay(DisplayForm form);
    // The display name as CharacterRecord::GetDisplayName gives it.
    std::string DisplayName(size_t i) const;
    void AppendDisplayName(size_t i, DisplayForm form, std::string& out) const;
    // Asks for the bytes of record i's names ahead of their use, in a pass
    // over the names of many records that lie far apart.
    void PrefetchNames(size_t i) const {
        const Slot& s = m_index->slots[i];
        if (s.kind == kOwn) return;
        const char* at = m_index->blocks[s.block].bytes.get() + s.at;
        __builtin_prefetch(at);
        __builtin_prefetch(at + 63);
    }

    CharacterRecord Get(size_t i) const;
    // A copy of `record`, display name included.
    void Append(const CharacterRecord& record);
    // Every field of `record`; the display name stays what it was.
    void Replace(size_t i, const CharacterRecord& record);
    void Erase(size_t i);
    void Clear();
    void Reserve(size_t count);
    // Some record has a character ID.
    bool AnyIds() const { return m_index->withId > 0; }

    // For the reader: records that lie in `bytes`, which it has filled and
    // unscrambled; `lineFeeds` has bit k of word k / 64 set where byte k is
    // a line feed. The store keeps both for as long as a record uses them.
    uint32_t AddShared(std::shared_ptr<const char[]> bytes, std::shared_ptr<const uint64_t[]> lineFeeds);
    // The first name, middle name, last name and nick name lines.
    static constexpr size_t kNameLines = 4;
    // A record whose `lines` one-line fields (13, or 14 with the ID) begin at
    // `at`, each ended by a line feed (after a CR of its own, if any), and
    // whose notes are [notes, notesEnd).
    struct Loaded {
        uint32_t at = 0;
        uint32_t feeds[kNameLines] = {};  // the line feeds of the name lines
        uint8_t crs = 0;                  // bit k: a CR of its own before feeds[k]
        uint32_t notes = 0;
        uint32_t notesEnd = 0;
        size_t lines = 0;
        bool hasId = false;  // the ID line is not empty
    };
    void AppendLoaded(uint32_t block, const Loaded& record, int32_t number);

private:
    enum Kind : uint8_t { kLoaded, kLoadedWithId, kOwn };
    // A loaded record keeps the line feeds of its names as offsets from
    // `at`, in 16 bits: names are far shorter than 64 KB. One whose are not
    // has kFar in `crs`, and its names are looked up like its other lines.
    static constexpr uint8_t kFar = 1u << 7;
    struct Slot {
        uint32_t block = 0;
        uint32_t at = 0;  // loaded: the first line; own: the index of its ends in Index::ends
        uint32_t notes = 0;
        uint32_t notesEnd = 0;
        int32_t number = 0;
        uint16_t feeds[kNameLines] = {};
        uint8_t crs = 0;
        Kind kind = kOwn;
    };
    struct Block {
        std::shared_ptr<const char[]> bytes;
        std::shared_ptr<const uint64_t[]> lineFeeds;  // loaded blocks only
    };
    // Where an own record's fields end; field f begins where f - 1 ends.
    using Ends = std::array<uint32_t, kSlotFields>;
    // What copies of a store share until one of them changes.
    struct Index {
        std::vector<Slot> slots;
        std::vector<Block> blocks;
        std::vector<uint32_t> freeBlocks;  // emptied entries of blocks
        std::vector<Ends> ends;
        std::vector<uint32_t> freeEnds;
        size_t withId = 0;  // records with an ID
        size_t misnumbered = 0;  // records whose number is not their place + 1
    };
    // The index shared by empty stores, never changed: a store is made or
    // moved from without taking memory.
    static const std::shared_ptr<Index>& NoRecords();
    // The index to change: this store's own, copied first where another
    // store shares it.
    Index& Own() {
        if (m_index.use_count() == 1) {
            // Another thread's copy may have just let go of it: what it read
            // comes before what is written here.
            std::atomic_thread_fence(std::memory_order_acquire);
            return *m_index;
        }
        return CopyIndex();
    }
    Index& CopyIndex();

    std::string_view FieldAt(const Slot& s, size_t f) const;
    // The first `count` lines of a loaded record.
    void LinesAt(const Slot& s, size_t count, std::string_view* out) const;
    // Name line k of a loaded record that is not kFar.
    std::string_view NameLine(const Slot& s, size_t k) const {
        const char* at = m_index->blocks[s.block].bytes.get() + s.at;
        const uint32_t begin = k == 0 ? 0 : s.feeds[k - 1] + 1u;
        return std::string_view(at + begin, s.feeds[k] - ((s.crs >> k) & 1u) - begin);
    }
    // 1 when `number` is not the number of place `i`, else 0.
    static size_t Misnumbered(size_t i, int32_t number) {
        return static_cast<int64_t>(number) != static_cast<int64_t>(i) + 1;
    }
    // A new last slot with `number`, its display form none; `hasId`: the
    // record it is filled with has an ID.
    Slot& NewSlot(bool hasId, int32_t number) {
        Index& index = Own();
        MakeRoom(index.slots);
        MakeRoom(m_display);
        m_display.push_back(0);
        index.withId += hasId;
        index.misnumbered += Misnumbered(index.slots.size(), number);
        Slot& slot = index.slots.emplace_back();
        slot.number = number;
        return slot;
    }
    // The one-line fields a loaded record has: 13, or 14 with the ID.
    static size_t LineCount(const Slot& s) {
        return s.kind == kLoadedWithId ? static_cast<size_t>(RecordField::Id) + 1 : static_cast<size_t>(RecordField::Id);
    }
    // A block holding `record`'s fields and `display`.
    Slot MakeOwn(const CharacterRecord& record, std::string_view display);
    void Free(const Slot& slot);
    bool HasId(const Slot& slot) const { return !FieldAt(slot, static_cast<size_t>(RecordField::Id)).empty(); }

    std::shared_ptr<Index> m_index = NoRecords();
    // DisplayForm per record: the list sets it as it lists, so each store
    // has its own.
    std::vector<uint8_t> m_display;
};

inline void RecordStore::AppendLoaded(uint32_t block, const Loaded& record, int32_t number) {
    // Inline, and filled in place: a record made aside and copied in makes
    // the processor wait for its parts to be written before it can read
    // them as a whole.
    Slot& s = NewSlot(record.hasId, number);
    s.block = block;
    s.at = record.at;
    s.notes = record.notes;
    s.notesEnd = record.notesEnd;
    s.kind = record.lines > static_cast<size_t>(RecordField::Id) ? kLoadedWithId : kLoaded;
    s.crs = record.crs;
    if (record.feeds[kNameLines - 1] - record.at > UINT16_MAX) {
        s.crs |= kFar;
    } else {
        for (size_t k = 0; k < kNameLines; ++k) s.feeds[k] = static_cast<uint16_t>(record.feeds[k] - record.at);
    }
}

// One record of a roster, read in place: the getters of CharacterRecord
// (copies) and Field() without a copy. Valid while the roster is unchanged.
class RecordRef {
public:
    RecordRef(const RecordStore& store, size_t index) : m_store(&store), m_index(index) {}

    std::string_view Field(RecordField f) const { return m_store->Field(m_index, f); }
    int32_t GetNumber() const { return m_store->Number(m_index); }
    std::string GetDisplayName() const { return m_store->DisplayName(m_index); }
    std::string GetFirstName() const { return Copy(RecordField::FirstName); }
    std::string GetMiddleName() const { return Copy(RecordField::MiddleName); }
    std::string GetLastName() const { return Copy(RecordField::LastName); }
    std::string GetNickName() const { return Copy(RecordField::NickName); }
    std::string GetAge() const { return Copy(RecordField::Age); }
    std::string GetBirthdate() const { return Copy(RecordField::Birthdate); }
    std::string GetEyeColor() const { return Copy(RecordField::EyeColor); }
    std::string GetHairColor() const { return Copy(RecordField::HairColor); }
    std::string GetOriginalStory() const { return Copy(RecordField::OriginalStory); }
    std::string GetPartner() const { return Copy(RecordField::Partner); }
    std::string GetGender() const { return Copy(RecordField::Gender); }
    std::string GetPreference() const { return Copy(RecordField::Preference); }
    std::string GetRace() const { return Copy(RecordField::Race); }
    std::string GetNotes() const { return Copy(RecordField::Notes); }
    std::string GetId() const { return Copy(RecordField::Id); }

    // The record as a value.
    operator CharacterRecord() const { return m_store->Get(m_index); }

private:
    std::string Copy(RecordField f) const { return std::string(Field(f)); }

    const RecordStore* m_store;
    size_t m_index;
};

// The records of a roster in roster order, read in place (see RecordRef).
class RecordList {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CharacterRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RecordRef;

        const_iterator(const RecordStore* store, size_t index) : m_store(store), m_index(index) {}
        RecordRef operator*() const { return RecordRef(*m_store, m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_index;
            return was;
        }
        const_iterator operator+(difference_type n) const { return {m_store, m_index + static_cast<size_t>(n)}; }
        const_iterator operator-(difference_type n) const { return {m_store, m_index - static_cast<size_t>(n)}; }
        difference_type operator-(const const_iterator& other) const {
            return static_cast<difference_type>(m_index) - static_cast<difference_type>(other.m_index);
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const RecordStore* m_store;
        size_t m_index;
    };

    explicit RecordList(const RecordStore& store) : m_store(&store) {}
    size_t size() const { return m_store->size(); }
    bool empty() const { return m_store->empty(); }
    RecordRef operator[](size_t i) const { return RecordRef(*m_store, i); }
    const_iterator begin() const { return {m_store, 0}; }
    const_iterator end() const { return {m_store, m_store->size()}; }
    // Copies of every record.
    operator std::vector<CharacterRecord>() const { return std::vector<CharacterRecord>(begin(), end()); }

private:
    const RecordStore* m_store;
};
