#pragma once
// The export in the formats a save dialog offers: the readable text export
// (Windows-1252, CR LF, see RosterExport.h) and CSV, Markdown and HTML.
//
// The three newer formats are UTF-8 without a byte-order mark. Roster bytes
// are Windows-1252; the five bytes that code page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) are written as the Latin-1 code point of the same
// number (U+0081 ...), so that a CSV export reads back byte for byte through
// the CSV import. A line break inside a value (notes store CR LF; a lone CR
// or LF counts as one too) is written as LF.
//
// Every format writes the blocks the ExportFlags choose, for every character
// in roster order, or for the characters a list names (record indexes, in
// the list's order: what the character list shows). Indexes past the last
// record are skipped.
//
// CSV (RFC 4180): a header row of the labels below, one row per character,
// rows ended by CR LF. A value is quoted when it holds a comma, a semicolon,
// a quote, a line break, or begins or ends with a space or tab; quotes in it
// are doubled. The name block is three columns, so that the file imports back
// field for field (CsvImport.h). With every block off the CSV is empty.
//
// Markdown: the title as "# ", then per character a "## " heading of the
// name (its "n/a" and empty parts left out; a thematic break instead when
// the name block is off), a list of "- **Label:** value", and the notes as
// paragraphs under "**Notes:**" (blank lines part paragraphs, single line
// breaks are kept as hard breaks: a backslash at the line's end). Every ASCII
// character Markdown could read as markup is escaped with a backslash.
//
// HTML: one page with no scripts and nothing fetched: the title, a style
// element, and per character a sheet (a heading, a table of label and value,
// the notes as paragraphs with <br>). Only simple markup (h1, h2, table, b,
// p, br, hr) and HTML attributes for alignment, so that the page reads and
// prints the same where the style element is ignored (wxHtmlEasyPrinting).
// Every value is escaped (& < > " ').
#include <string>
#include <vector>

#include "RosterExport.h"

enum class ExportFormat { Text, Csv, Markdown, Html };

// In the order a save dialog lists them.
inline constexpr ExportFormat kExportFormats[] = {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Markdown,
                                                  ExportFormat::Html};

// The file name extension, without the dot: "txt", "csv", "md", "html".
std::string ExtensionOf(ExportFormat format);

// The format a file name asks for: a name ending in ".txt", ".csv", ".md",
// ".markdown", ".html" or ".htm" (any case) picks that format whatever was
// chosen; any other name keeps `chosen`.
ExportFormat FormatForName(const std::string& fileName, ExportFormat chosen);

// The labels of the CSV header, Markdown list and HTML table: the form's
// labels, kept here as the roster library does not use the program's
// resources (they equal res/Texts.h's kLabel... texts). "First Name",
// "Middle Name", "Last Name", "Nick Name", "Age", "Birthdate", "Gender",
// "Preference", "Eye Color", "Hair Color", "Race/Species", "Original Story",
// "Significant Partner", "Notes". Empty for RecordField::Id.
const char* FieldLabel(RecordField field);

// The columns of a CSV export with these flags, in order (the name block is
// the first, middle and last name).
std::vector<RecordField> ExportColumns(const ExportFlags& flags);

// The bytes of the export. `title` (UTF-8) is the line the text export names
// its file on, the page title and first heading of HTML and Markdown; CSV
// does not use it. `only`: see above; null for every character.
std::string ExportText(ExportFormat format, const Roster& roster, const ExportFlags& flags,
                       const std::vector<size_t>* only, const std::string& title);

// Writes the export to `path` through fileio::ReplaceFile: the old file stays
// as it was on any failure (a read-only file is refused). The text export
// names `path` in its heading, as it always has; the others take `title`.
SaveResult WriteExportFile(ExportFormat format, const Roster& roster, const ExportFlags& flags,
                           const std::vector<size_t>* only, const std::string& path, const std::string& title);

// A Windows-1252 value as UTF-8 (see above for the unassigned bytes), line
// breaks as they are.
std::string Utf8FromCp1252(std::string_view text);
