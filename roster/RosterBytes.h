#pragma once
// What the reader and the writer of roster files share: the file's own bytes
// as they look after unscrambling, and the stored fields in file order.
#include <array>
#include <cstddef>
#include <utility>

#include "CharacterRecord.h"

namespace rosterfile::detail {

inline constexpr size_t kLineFields = 13;  // first name .. race/species

// Both directions work on a whole buffer at once: the writer lays out the
// file with its own bytes (digits, line breaks, markers) pre-shifted by -2
// and the field text as it is, then adds 2 to everything; the reader
// subtracts 2 from everything and then sees the file's own bytes shifted.
// Field text then needs nothing but a copy.
constexpr char Shifted(unsigned char raw) { return static_cast<char>(static_cast<unsigned char>(raw - 2)); }
inline constexpr char kLf = Shifted('\n');
inline constexpr char kCr = Shifted('\r');
inline constexpr char kNotesEnd = Shifted(0x02);
inline constexpr char kLockMark = Shifted(0x01);
inline constexpr char kEndOfData = Shifted(0x1a);

// The stored fields in file order (the ID only in master files, the notes
// last), as members: the loops run over every field of every record.
template <size_t... I>
constexpr std::array<std::string CharacterRecord::*, sizeof...(I)> MembersInOrder(std::index_sequence<I...>) {
    return {CharacterRecord::FieldMember(static_cast<RecordField>(I))...};
}
inline constexpr auto kMembers = MembersInOrder(std::make_index_sequence<kRecordFieldCount>());
inline constexpr size_t kIdField = static_cast<size_t>(RecordField::Id);
inline constexpr size_t kNotesField = static_cast<size_t>(RecordField::Notes);

}  // namespace rosterfile::detail
