#pragma once
// The characters of a roster as the roster keeps them: each record's field
// texts lie side by side in a block of bytes and the record holds only where
// each field ends. A file's records stay in the buffer it was read into (the
// reader unscrambles it in place), so opening a roster copies no text; a
// record added or changed later gets a block of its own. Blocks never change
// once filled, so copies of a store share them.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterRecord.h"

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

    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

    std::string_view Field(size_t i, RecordField f) const { return FieldAt(m_slots[i], static_cast<size_t>(f)); }
    int32_t Number(size_t i) const { return m_slots[i].number; }
    void SetNumber(size_t i, int32_t number) { m_slots[i].number = number; }
    DisplayForm Display(size_t i) const { return static_cast<DisplayForm>(m_display[i]); }
    void SetDisplay(size_t i, DisplayForm form) { m_display[i] = static_cast<uint8_t>(form); }
    // Every record's display form at once.
    void SetAllDisplay(DisplayForm form);
    // The display name as CharacterRecord::GetDisplayName gives it.
    std::string DisplayName(size_t i) const;
    void AppendDisplayName(size_t i, DisplayForm form, std::string& out) const;

    CharacterRecord Get(size_t i) const;
    // A copy of `record`, display name included.
    void Append(const CharacterRecord& record);
    // Every field of `record`; the display name stays what it was.
    void Replace(size_t i, const CharacterRecord& record);
    void Erase(size_t i);
    void Clear();
    void Reserve(size_t count);
    // Some record has a character ID.
    bool AnyIds() const { return m_withId > 0; }

    // For the reader: records whose fields lie in `block`, which it has
    // filled; the store keeps it for as long as a record uses it. Field f of
    // a record starts at block + at + Begin(f) and ends at block + at +
    // ends[f], where field f + 1 begins gap(f) = (gaps >> 2f) & 3 bytes after
    // field f ends (a line break the reader left there). `hasId`: its ID
    // field is not empty.
    uint32_t AddShared(std::shared_ptr<const char[]> block);
    void AppendLoaded(uint32_t block, uint32_t at, const uint32_t (&ends)[kSlotFields], uint32_t gaps, int32_t number,
                      bool hasId);

private:
    static constexpr uint32_t kGapBits = (1u << 30) - 1;
    static constexpr uint32_t kWide = 1u << 30;  // ends in m_wide
    static constexpr uint32_t kOwn = 1u << 31;   // the block is the record's own

    // Where a record's fields end, counted from its first byte, in 16 bits:
    // nearly every record is far shorter than 64 KB. One that is not keeps
    // 32-bit ends in m_wide, at the index that end[0] and end[1] hold.
    struct Slot {
        uint32_t at = 0;
        uint32_t block = 0;
        uint16_t end[kSlotFields] = {};
        int32_t number = 0;
        uint32_t gaps = 0;  // and kWide, kOwn
    };
    using WideEnds = std::array<uint32_t, kSlotFields>;

    uint32_t End(const Slot& s, size_t f) const {
        return s.gaps & kWide ? m_wide[WideIndex(s)][f] : s.end[f];
    }
    static uint32_t WideIndex(const Slot& s) { return s.end[0] | static_cast<uint32_t>(s.end[1]) << 16; }
    std::string_view FieldAt(const Slot& s, size_t f) const {
        const uint32_t begin = f == 0 ? 0 : End(s, f - 1) + ((s.gaps >> (2 * (f - 1))) & 3);
        return std::string_view(m_blocks[s.block].get() + s.at + begin, End(s, f) - begin);
    }
    Slot MakeSlot(uint32_t block, uint32_t at, const uint32_t (&ends)[kSlotFields], uint32_t gaps, int32_t number);
    void AppendSlot(const Slot& slot, bool hasId);
    // A block holding `record`'s fields and `display`.
    Slot MakeOwn(const CharacterRecord& record, std::string_view display);
    void Free(const Slot& slot);
    bool HasId(const Slot& slot) const { return !FieldAt(slot, static_cast<size_t>(RecordField::Id)).empty(); }

    std::vector<Slot> m_slots;
    std::vector<uint8_t> m_display;  // DisplayForm per record
    std::vector<std::shared_ptr<const char[]>> m_blocks;
    std::vector<uint32_t> m_freeBlocks;  // emptied entries of m_blocks
    std::vector<WideEnds> m_wide;
    std::vector<uint32_t> m_freeWide;
    size_t m_withId = 0;  // records with an ID
};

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
