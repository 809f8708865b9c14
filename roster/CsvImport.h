#pragma once
// Characters read from a CSV file (RFC 4180), such as the CSV export writes
// or a spreadsheet saves. The reader decides, and reports, what it takes:
//
// - Encoding: UTF-8 when the bytes (after a UTF-8 byte-order mark, which is
//   dropped) are valid UTF-8, else Windows-1252, taken byte for byte.
// - Separator: a comma, or a semicolon when the header line holds more
//   semicolons than commas (outside quotes).
// - Rows end with CR LF, LF or a lone CR; a quoted value may hold separators,
//   doubled quotes and line breaks. Rows that hold nothing (blank lines) are
//   skipped.
// - Columns are matched to fields by the header's names, case and the spaces
//   around them ignored: the export's labels (FieldLabel in RosterFormats.h)
//   and the text export's ("Nickname"), plus a few plain variants ("Eye
//   Colour", "Race", "Species", "Story", "Partner"). Other columns, and a
//   second column of a field already matched, are listed and ignored.
//
// A row is refused, with its number and why, when it has more values than the
// header has names, has no name (first, middle and last name empty or
// spaces), or holds a value the roster file cannot store: a character
// Windows-1252 lacks, a line break in a one-line field, or a byte the file
// cannot give back (0x08 in a one-line field, 0x00 in the notes, 0x18
// anywhere; see rosterfile::Serialize). The other rows become characters:
// values in Windows-1252 (U+0081, U+008D, U+008F, U+0090 and U+009D become
// the unassigned bytes of the same number, as the export writes them), line
// breaks in the notes as CR LF, a blank story (empty or one space, as the
// form has it) as the default story the caller passes.
//
// Every text the user sees is the caller's to word: results are codes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterRecord.h"

namespace csvimport {

// Limits past which a file is refused as a whole.
inline constexpr size_t kMaxFileBytes = 100u * 1000u * 1000u;
inline constexpr size_t kMaxRowBytes = 1u << 20;

struct Options {
    // What a blank Original Story becomes (Windows-1252): the form's default
    // story.
    std::string defaultStory;
};

// Why nothing was read from a file.
enum class FileError {
    None,
    CannotRead,     // missing, unreadable, or not a regular file
    Empty,          // no bytes, or only blank lines
    TooLarge,       // more than kMaxFileBytes
    RowTooLong,     // a row of more than kMaxRowBytes (errorRow, errorLine)
    UnclosedQuote,  // a quoted value runs to the end of the file (errorRow, errorLine)
    NotCsv,         // the first row names no known field
};

enum class Encoding { Utf8, Utf8WithMark, Windows1252 };

// Why a row is refused.
enum class RowProblem {
    TooManyValues,    // `count` values, more than the header's names
    NoName,           // first, middle and last name all empty
    NotInCodePage,    // `character` (a code point) in `field` has no Windows-1252 byte
    LineBreakInLine,  // a line break in `field`, a one-line field
    UnstorableByte,   // `character` (0x00, 0x08 or 0x18) in `field`
};

// Where a row is: `row` counts CSV rows from the header as 1 (as a
// spreadsheet numbers them; blank rows count), `line` is the file line it
// begins on (they differ after values with line breaks).
struct RowPlace {
    size_t row = 0;
    size_t line = 0;
};

struct RefusedRow {
    RowPlace place;
    RowProblem problem = RowProblem::NoName;
    RecordField field = RecordField::FirstName;  // NotInCodePage, LineBreakInLine, UnstorableByte
    char32_t character = 0;                      // NotInCodePage, UnstorableByte
    size_t count = 0;                            // TooManyValues
};

struct AcceptedRow {
    RowPlace place;
    // Number 0 and no ID: the caller numbers it after the roster's
    // characters and gives it an ID, as for a character added in the form.
    CharacterRecord record;
};

struct IgnoredColumn {
    size_t column = 0;      // 1-based
    std::string name;       // as the header has it, UTF-8
    bool duplicate = false; // names a field an earlier column has
};

struct Result {
    FileError error = FileError::None;
    RowPlace errorPlace;  // RowTooLong, UnclosedQuote
    Encoding encoding = Encoding::Utf8;
    char separator = ',';
    // The field of each header column that was matched, in column order.
    std::vector<RecordField> fields;
    std::vector<IgnoredColumn> ignored;
    // In file order. Both empty when `error` is set.
    std::vector<AcceptedRow> accepted;
    std::vector<RefusedRow> refused;
};

// Reads CSV from `bytes`.
Result Parse(std::string_view bytes, const Options& options);
// Reads the file at `path` (at most kMaxFileBytes of it).
Result ReadFile(const std::string& path, const Options& options);

}  // namespace csvimport
