#include "RecordStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "MakeRoom.h"

namespace {

constexpr char kNa[] = "n/a";
constexpr char kNaUpper[] = "N/A";

}  // namespace

void RecordStore::SetAllDisplay(DisplayForm form) {
    if (!m_display.empty()) std::memset(m_display.data(), static_cast<int>(form), m_display.size());
}

void AppendDisplayText(std::string_view first, std::string_view last, std::string_view nick, DisplayForm form,
                       std::string& out) {
    std::string_view a, b;
    switch (form) {
        case DisplayForm::FirstLast: a = first, b = last; break;
        case DisplayForm::LastFirst: a = last, b = first; break;
        case DisplayForm::NickLast: a = nick.empty() || nick == kNa || nick == kNaUpper ? first : nick, b = last; break;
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

void RecordStore::AppendDisplayName(size_t i, DisplayForm form, std::string& out) const {
    const Slot& s = m_slots[i];
    if (form == DisplayForm::Stored) {
        out.append(FieldAt(s, kStoredDisplay));
        return;
    }
    AppendDisplayText(FieldAt(s, static_cast<size_t>(RecordField::FirstName)),
                      FieldAt(s, static_cast<size_t>(RecordField::LastName)),
                      FieldAt(s, static_cast<size_t>(RecordField::NickName)), form, out);
}

std::string RecordStore::DisplayName(size_t i) const {
    std::string name;
    AppendDisplayName(i, Display(i), name);
    return name;
}

CharacterRecord RecordStore::Get(size_t i) const {
    const Slot& s = m_slots[i];
    CharacterRecord r;
    for (size_t f = 0; f < kRecordFieldCount; ++f) r.Field(static_cast<RecordField>(f)) = std::string(FieldAt(s, f));
    r.SetNumber(s.number);
    r.m_displayName = DisplayName(i);
    return r;
}

RecordStore::Slot RecordStore::MakeSlot(uint32_t block, uint32_t at, const uint32_t (&ends)[kSlotFields], uint32_t gaps,
                                        int32_t number) {
    Slot s;
    s.at = at;
    s.block = block;
    s.number = number;
    s.gaps = gaps & kGapBits;
    if (ends[kSlotFields - 1] <= UINT16_MAX) {
        for (size_t f = 0; f < kSlotFields; ++f) s.end[f] = static_cast<uint16_t>(ends[f]);
        return s;
    }
    uint32_t index;
    if (m_freeWide.empty()) {
        index = static_cast<uint32_t>(m_wide.size());
        m_wide.emplace_back();
    } else {
        index = m_freeWide.back();
        m_freeWide.pop_back();
    }
    std::copy(std::begin(ends), std::end(ends), m_wide[index].begin());
    s.end[0] = static_cast<uint16_t>(index);
    s.end[1] = static_cast<uint16_t>(index >> 16);
    s.gaps |= kWide;
    return s;
}

void RecordStore::AppendSlot(const Slot& slot, bool hasId) {
    MakeRoom(m_slots);
    MakeRoom(m_display);
    m_slots.push_back(slot);
    m_display.push_back(0);
    m_withId += hasId;
}

void RecordStore::AppendLoaded(uint32_t block, uint32_t at, const uint32_t (&ends)[kSlotFields], uint32_t gaps,
                               int32_t number, bool hasId) {
    AppendSlot(MakeSlot(block, at, ends, gaps, number), hasId);
}

RecordStore::Slot RecordStore::MakeOwn(const CharacterRecord& record, std::string_view display) {
    size_t total = display.size();
    for (size_t f = 0; f < kRecordFieldCount; ++f) total += record.Field(static_cast<RecordField>(f)).size();
    std::unique_ptr<char[]> bytes(new char[total ? total : 1]);
    uint32_t ends[kSlotFields];
    uint32_t at = 0;
    auto put = [&](size_t f, std::string_view text) {
        if (!text.empty()) std::memcpy(bytes.get() + at, text.data(), text.size());
        at += static_cast<uint32_t>(text.size());
        ends[f] = at;
    };
    for (size_t f = 0; f < kRecordFieldCount; ++f) put(f, record.Field(static_cast<RecordField>(f)));
    put(kStoredDisplay, display);
    uint32_t block;
    if (m_freeBlocks.empty()) {
        block = static_cast<uint32_t>(m_blocks.size());
        m_blocks.emplace_back();
    } else {
        block = m_freeBlocks.back();
        m_freeBlocks.pop_back();
    }
    m_blocks[block] = std::shared_ptr<const char[]>(std::move(bytes));
    Slot s = MakeSlot(block, 0, ends, 0, record.GetNumber());
    s.gaps |= kOwn;
    return s;
}

void RecordStore::Free(const Slot& slot) {
    m_withId -= HasId(slot);
    if (slot.gaps & kWide) m_freeWide.push_back(WideIndex(slot));
    if (slot.gaps & kOwn) {
        m_blocks[slot.block].reset();
        m_freeBlocks.push_back(slot.block);
    }
}

void RecordStore::Append(const CharacterRecord& record) {
    const std::string& display = record.DisplayNameRef();
    AppendSlot(MakeOwn(record, display), !record.Field(RecordField::Id).empty());
    if (!display.empty()) m_display.back() = static_cast<uint8_t>(DisplayForm::Stored);
}

void RecordStore::Replace(size_t i, const CharacterRecord& record) {
    const DisplayForm form = Display(i);
    std::string display;
    AppendDisplayName(i, form, display);
    const Slot old = m_slots[i];
    m_slots[i] = MakeOwn(record, display);
    Free(old);
    m_withId += HasId(m_slots[i]);
    if (form != DisplayForm::None) SetDisplay(i, DisplayForm::Stored);
}

void RecordStore::Erase(size_t i) {
    Free(m_slots[i]);
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
    m_display.erase(m_display.begin() + static_cast<std::ptrdiff_t>(i));
}

void RecordStore::Clear() {
    m_slots.clear();
    m_display.clear();
    m_blocks.clear();
    m_freeBlocks.clear();
    m_wide.clear();
    m_freeWide.clear();
    m_withId = 0;
}

void RecordStore::Reserve(size_t count) {
    m_slots.reserve(count);
    m_display.reserve(count);
}

uint32_t RecordStore::AddShared(std::shared_ptr<const char[]> block) {
    m_blocks.push_back(std::move(block));
    return static_cast<uint32_t>(m_blocks.size() - 1);
}
