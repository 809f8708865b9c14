/*
 * Turns a roster into export text in CSV, Markdown, HTML or plain text and writes it to a file.
 * ExportText dispatches on the format: the first three are built here, plain text comes from
 * TextExportBytes. Each builder walks the chosen records through ForEachChosen, and the
 * ExportFlags pick the blocks, with flag 0 standing for the three name fields and flag 11 for the
 * notes. Field bytes are read as Windows-1252 and turned into UTF-8; Markdown and HTML escape the
 * single bytes first, which works because every character they escape is ASCII and conversion
 * leaves ASCII unchanged.
 */
#include "RosterFormats.h"

#include <cctype>
#include <string_view>

#include "CodePage.h"
#include "FieldValues.h"
#include "FileIo.h"
#include "Utf8.h"

namespace {

// The blocks of ExportFlags in flag order; the name block (flag 0) is the
// three name fields.
constexpr RecordField kFlagFields[] = {
    RecordField::FirstName,     RecordField::NickName, RecordField::Age,        RecordField::Birthdate,
    RecordField::Gender,        RecordField::Preference, RecordField::EyeColor, RecordField::HairColor,
    RecordField::Race,          RecordField::OriginalStory, RecordField::Partner, RecordField::Notes,
};
// Indexes into both kFlagFields and ExportFlags; the flags strictly between them, 1 to 10, are the
// one-line blocks.
constexpr size_t kNameFlag = 0;
constexpr size_t kNotesFlag = 11;

// The lines of a value: CR LF, a lone CR and a lone LF each end one.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A CR, a lone LF or a CR LF ends a line, so "a\r\nb\rc\n" gives "a", "b", "c" and a final
    // empty line.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Skips the LF of a CR LF so that the pair ends only one line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // The rest after the last break is always added, so empty text gives one empty line and text
    // ending in a break gives an empty last line.
    lines.push_back(text.substr(start));
    return lines;
}

// UTF-8 with every line break as LF.
std::string Utf8Lf(std::string_view text) {
    std::string out;
    bool first = true;
    // Converts line by line so that every CR LF or lone CR in the value comes out as a single LF.
    for (const std::string_view line : SplitLines(text)) {
        if (!first) out.push_back('\n');
        first = false;
        out += Utf8FromCp1252(line);
    }
    return out;
}

// Only spaces and tabs count as white space here; an empty line is blank.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

// Paragraphs of a value: runs of lines that are not blank.
std::vector<std::vector<std::string_view>> Paragraphs(std::string_view text) {
    std::vector<std::vector<std::string_view>> paragraphs;
    // Tracks whether a paragraph is open, so that several blank lines in a row, or blank lines at
    // the start or end, never make an empty paragraph.
    bool open = false;
    for (const std::string_view line : SplitLines(text)) {
        if (IsBlank(line)) {
            open = false;
            continue;
        }
        if (!open) paragraphs.emplace_back();
        paragraphs.back().push_back(line);
        open = true;
    }
    return paragraphs;
}

// The name as the text export joins it, with the "n/a" and empty parts left
// out, as UTF-8.
std::string JoinedName(const RecordRef& r) {
    std::string name;
    for (RecordField f : {RecordField::FirstName, RecordField::MiddleName, RecordField::LastName}) {
        const std::string_view part = r.Field(f);
        // Empty parts and parts equal to kNotApplicable are dropped with their space: "Ann",
        // kNotApplicable and "Lee" give "Ann Lee".
        if (part.empty() || part == kNotApplicable) continue;
        if (!name.empty()) name.push_back(' ');
        name.append(part);
    }
    return name;
}

// The one-line blocks the flags choose, in flag order, without the name.
std::vector<RecordField> LineFields(const ExportFlags& flags) {
    std::vector<RecordField> fields;
    // Leaves out flag 0 and flag 11, since the name and the notes are laid out apart from the
    // one-line blocks.
    for (size_t i = kNameFlag + 1; i < kNotesFlag; ++i) {
        if (flags[i]) fields.push_back(kFlagFields[i]);
    }
    return fields;
}

template <class Fn>
void ForEachChosen(const Roster& roster, const std::vector<size_t>* only, Fn fn) {
    const RecordList records = roster.Records();
    if (!only) {
        for (const RecordRef r : records) fn(r);
        return;
    }
    // Visits in the order of `only`; an index past the end is skipped and a repeated index visits
    // its record again.
    for (const size_t i : *only) {
        if (i < records.size()) fn(records[i]);
    }
}

// ---------------------------------------------------------------------------
// CSV

void AppendCsvCell(std::string& out, std::string_view utf8) {
    // A cell is quoted when it begins or ends with a space or tab, or holds a comma, semicolon,
    // quote, CR or LF; inner quotes are doubled, so say "hi" becomes "say ""hi""".
    const bool edgeSpace = !utf8.empty() && (std::string_view(" \t").find(utf8.front()) != std::string_view::npos ||
                                             std::string_view(" \t").find(utf8.back()) != std::string_view::npos);
    if (!edgeSpace && utf8.find_first_of(",;\"\r\n") == utf8.npos) {
        out.append(utf8);
        return;
    }
    out.push_back('"');
    for (const char c : utf8) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string Csv(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only) {
    const std::vector<RecordField> columns = ExportColumns(flags);
    // With no block chosen the result is empty, without even a header row.
    if (columns.empty()) return {};
    std::string out;
    // Cells are joined by commas and each row ends in CR LF, while line breaks inside a value stay
    // LF from Utf8Lf.
    auto row = [&](auto cell) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out.push_back(',');
            cell(columns[c]);
        }
        out.append("\r\n");
    };
    row([&](RecordField f) { AppendCsvCell(out, FieldLabel(f)); });
    ForEachChosen(roster, only, [&](const RecordRef r) {
        row([&](RecordField f) { AppendCsvCell(out, Utf8Lf(r.Field(f))); });
    });
    return out;
}

// ---------------------------------------------------------------------------
// Markdown

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One line of text with everything Markdown could read as markup escaped: a
// "." only after a digit ("1." starts a list), and a space or tab that
// begins the line (indented code) as a character reference.
std::string MarkdownLine(std::string_view line) {
    // Each of these bytes gets a backslash; a dot only after a digit, so "1. a" becomes "1\. a",
    // and a leading space becomes "&#32;".
    static constexpr std::string_view kMarkup = "\\`*_{}[]()<>#+-!|~&=$^";
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (i == 0 && (c == ' ' || c == '\t')) {
            out.append(c == ' ' ? "&#32;" : "&#9;");
            continue;
        }
        if (kMarkup.find(c) != kMarkup.npos || (c == '.' && i > 0 && IsDigit(line[i - 1]))) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The lines of a value escaped and joined by hard breaks; `indent` begins
// every line after the first.
std::string MarkdownLines(const std::vector<std::string_view>& lines, std::string_view indent) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A backslash before the line break makes a hard break; the indent keeps the following
        // lines inside the list item.
        if (i > 0) out.append("\\\n").append(indent);
        out += Utf8FromCp1252(MarkdownLine(lines[i]));
    }
    return out;
}

void MarkdownCharacter(std::string& out, const RecordRef& r, const ExportFlags& flags) {
    // Without the name block a thematic break still separates one character from the next.
    if (flags[kNameFlag]) {
        out.append("## ").append(Utf8FromCp1252(MarkdownLine(JoinedName(r))));
    } else {
        out.append("---");
    }
    out.append("\n\n");
    const std::vector<RecordField> fields = LineFields(flags);
    for (const RecordField f : fields) {
        out.append("- **").append(FieldLabel(f)).append(":**");
        const std::string_view value = r.Field(f);
        // An empty value leaves the label with nothing after its colon.
        if (!value.empty()) out.append(" ").append(MarkdownLines(SplitLines(value), "  "));
        out.push_back('\n');
    }
    // A blank line closes the list before the notes or the next character.
    if (!fields.empty()) out.push_back('\n');
    if (!flags[kNotesFlag]) return;
    out.append("**").append(FieldLabel(RecordField::Notes)).append(":**\n\n");
    // Notes paragraphs are separated by blank lines, and lines within one paragraph are joined by
    // hard breaks.
    for (const auto& paragraph : Paragraphs(r.Field(RecordField::Notes))) {
        out.append(MarkdownLines(paragraph, "")).append("\n\n");
    }
}

std::string Markdown(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                     const std::string& title) {
    // The title becomes the level-1 heading, followed by the chosen characters in visiting order.
    std::string out = "# " + MarkdownLine(title) + "\n\n";
    ForEachChosen(roster, only, [&](const RecordRef r) { MarkdownCharacter(out, r, flags); });
    return out;
}

// ---------------------------------------------------------------------------
// HTML

std::string HtmlEscape(std::string_view text) {
    // Escapes the five characters that are special in HTML text and attribute values; other bytes
    // are copied unchanged.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out.append("&amp;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '"': out.append("&quot;"); break;
            case '\'': out.append("&#39;"); break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string HtmlLines(const std::vector<std::string_view>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out.append("<br>\n");
        out += Utf8FromCp1252(HtmlEscape(lines[i]));
    }
    return out;
}

// Each sheet avoids page breaks inside it when printed, and the rules between sheets are shown
// only on screen.
constexpr std::string_view kHtmlStyle =
    "<style>\n"
    "body { font-family: sans-serif; margin: 2em; color: #000; background: #fff; }\n"
    ".sheet { page-break-inside: avoid; break-inside: avoid; margin-bottom: 1.5em; }\n"
    "table { border-collapse: collapse; }\n"
    "td { vertical-align: top; padding: 0.15em 1em 0.15em 0; }\n"
    "hr { border: 0; border-top: 1px solid #999; }\n"
    "@media print { body { margin: 0; } hr { display: none; } }\n"
    "</style>\n";

void HtmlCharacter(std::string& out, const RecordRef& r, const ExportFlags& flags) {
    out.append("<div class=\"sheet\">\n");
    if (flags[kNameFlag]) out.append("<h2>").append(Utf8FromCp1252(HtmlEscape(JoinedName(r)))).append("</h2>\n");
    const std::vector<RecordField> fields = LineFields(flags);
    if (!fields.empty()) {
        out.append("<table>\n");
        for (const RecordField f : fields) {
            out.append("<tr><td valign=\"top\"><b>").append(FieldLabel(f)).append(":</b></td><td valign=\"top\">");
            // An empty value still gives a cell, since SplitLines yields one empty line for it.
            out.append(HtmlLines(SplitLines(r.Field(f)))).append("</td></tr>\n");
        }
        out.append("</table>\n");
    }
    if (flags[kNotesFlag]) {
        out.append("<h3>").append(FieldLabel(RecordField::Notes)).append("</h3>\n");
        for (const auto& paragraph : Paragraphs(r.Field(RecordField::Notes))) {
            out.append("<p>").append(HtmlLines(paragraph)).append("</p>\n");
        }
    }
    // Every sheet is followed by a rule, also the last one.
    out.append("</div>\n<hr>\n");
}

std::string Html(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                 const std::string& title) {
    // Escaped once and used both in the head's title and in the page heading.
    const std::string escapedTitle = HtmlEscape(title);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapedTitle +
                      "</title>\n";
    out.append(kHtmlStyle).append("</head>\n<body>\n<h1>").append(escapedTitle).append("</h1>\n");
    ForEachChosen(roster, only, [&](const RecordRef r) { HtmlCharacter(out, r, flags); });
    out.append("</body>\n</html>\n");
    return out;
}

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        const char c = name[name.size() - suffix.size() + i];
        // Only the name's bytes are lowered, so `suffix` must be given in lower case; "Cast.HTML"
        // matches ".html".
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

std::string Utf8FromCp1252(std::string_view text) {
    std::string out;
    // The extra eighth is only a guess at room for multi-byte characters; the string grows further
    // when needed.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        // ASCII bytes are copied as they are; the others go through the Windows-1252 table.
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        const char32_t cp = cp1252::ToUnicode(b);
        AppendUtf8(cp != 0 ? cp : b, out);  // unassigned: the Latin-1 code point
    }
    return out;
}

// Text, and any value not listed, gives "txt".
std::string ExtensionOf(ExportFormat format) {
    switch (format) {
        case ExportFormat::Csv: return "csv";
        case ExportFormat::Markdown: return "md";
        case ExportFormat::Html: return "html";
        case ExportFormat::Text: break;
    }
    return "txt";
}

ExportFormat FormatForName(const std::string& fileName, ExportFormat chosen) {
    static const struct {
        std::string_view suffix;
        ExportFormat format;
    } kSuffixes[] = {{".txt", ExportFormat::Text},          {".csv", ExportFormat::Csv},
                     {".md", ExportFormat::Markdown},       {".markdown", ExportFormat::Markdown},
                     {".html", ExportFormat::Html},         {".htm", ExportFormat::Html}};
    // The first suffix that matches wins, so "notes.MD" gives Markdown; a name with no listed
    // suffix keeps the format chosen.
    for (const auto& s : kSuffixes) {
        if (EndsWithNoCase(fileName, s.suffix)) return s.format;
    }
    return chosen;
}

// The ID has no label; ExportColumns and LineFields never produce it.
const char* FieldLabel(RecordField field) {
    switch (field) {
        case RecordField::FirstName: return "First Name";
        case RecordField::MiddleName: return "Middle Name";
        case RecordField::LastName: return "Last Name";
        case RecordField::NickName: return "Nick Name";
        case RecordField::Age: return "Age";
        case RecordField::Birthdate: return "Birthdate";
        case RecordField::Gender: return "Gender";
        case RecordField::Preference: return "Preference";
        case RecordField::EyeColor: return "Eye Color";
        case RecordField::HairColor: return "Hair Color";
        case RecordField::Race: return "Race/Species";
        case RecordField::OriginalStory: return "Original Story";
        case RecordField::Partner: return "Significant Partner";
        case RecordField::Notes: return "Notes";
        case RecordField::Id: break;
    }
    return "";
}

// Columns go name parts first, then the one-line blocks in flag order, then the notes: flags 0 and
// 11 alone give First, Middle and Last Name and Notes.
std::vector<RecordField> ExportColumns(const ExportFlags& flags) {
    std::vector<RecordField> columns;
    if (flags[kNameFlag]) columns = {RecordField::FirstName, RecordField::MiddleName, RecordField::LastName};
    for (const RecordField f : LineFields(flags)) columns.push_back(f);
    if (flags[kNotesFlag]) columns.push_back(RecordField::Notes);
    return columns;
}

std::string ExportText(ExportFormat format, const Roster& roster, const ExportFlags& flags,
                       const std::vector<size_t>* only, const std::string& title) {
    switch (format) {
        case ExportFormat::Csv: return Csv(roster, flags, only);
        case ExportFormat::Markdown: return Markdown(roster, flags, only, title);
        case ExportFormat::Html: return Html(roster, flags, only, title);
        case ExportFormat::Text: break;
    }
    return TextExportBytes(roster, flags, only, title);
}

SaveResult WriteExportFile(ExportFormat format, const Roster& roster, const ExportFlags& flags,
                           const std::vector<size_t>* only, const std::string& path, const std::string& title) {
    // The plain-text export gets the path where the others get the title; the whole text is built
    // in memory before ReplaceFile writes it, and its result maps straight to Ok or Failed.
    const std::string bytes = ExportText(format, roster, flags, only, format == ExportFormat::Text ? path : title);
    return fileio::ReplaceFile(path, bytes) ? SaveResult::Ok : SaveResult::Failed;
}
