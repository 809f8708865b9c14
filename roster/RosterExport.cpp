/*
 * Turns a roster into readable text and writes it. TextExportBytes builds the whole text in
 * memory: a heading between separator lines, then, for each record chosen, the blocks whose flags
 * are set, each record closed by a blank line, a separator and another blank line. WriteExport
 * hands that text to Write, which replaces the file whole; WriteTextDump instead writes the count,
 * then each record's number and every field.
 */
#include "RosterExport.h"

#include <string_view>

#include "FieldValues.h"
#include "FileIo.h"

namespace {

constexpr std::string_view kSeparator = "-----------------------------------------------";

// Labelled one-line blocks after the name line, in export order, each with its
// flag index.
struct Block {
    // Index into ExportFlags of the flag that turns this block on.
    size_t flag;
    const char* label;
    RecordField field;
};
constexpr Block kBlocks[] = {
    {1, "Nickname: ", RecordField::NickName},
    {2, "Age: ", RecordField::Age},
    {3, "Birthdate: ", RecordField::Birthdate},
    {4, "Gender: ", RecordField::Gender},
    {5, "Preference: ", RecordField::Preference},
    {6, "Eye Color: ", RecordField::EyeColor},
    {7, "Hair Color: ", RecordField::HairColor},
    {8, "Race/Species: ", RecordField::Race},
    {9, "Original Story: ", RecordField::OriginalStory},
    {10, "Significant Partner: ", RecordField::Partner},
};
constexpr size_t kNameFlag = 0;
constexpr size_t kNotesFlag = 11;

// Each call ends exactly one CR LF line; an empty text gives a blank line.
void Line(std::string& out, std::string_view text) {
    fileio::AppendTextCrLf(out, text);
    out.append("\r\n");
}

// "n/a" (exactly) leaves a name part out together with its blank.
std::string NameLine(const RecordRef& r) {
    std::string line = "Name: ";
    const std::string_view first = r.Field(RecordField::FirstName);
    const std::string_view middle = r.Field(RecordField::MiddleName);
    const std::string_view last = r.Field(RecordField::LastName);
    // For "Ann", "n/a", "Lee" the line is "Name: Ann Lee"; a last name of "n/a" leaves the blank
    // after the part before it.
    if (first != kNotApplicable) line.append(first).append(" ");
    if (middle != kNotApplicable) line.append(middle).append(" ");
    if (last != kNotApplicable) line.append(last);
    return line;
}

SaveResult Write(const std::string& path, const std::string& text) {
    // Only Ok or Failed come from here: nothing compares the file on disk, so ChangedOnDisk never
    // results.
    return fileio::ReplaceFile(path, text) ? SaveResult::Ok : SaveResult::Failed;
}

}  // namespace

std::string TextExportBytes(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                            const std::string& heading) {
    std::string out;
    Line(out, kSeparator);
    Line(out, heading);
    Line(out, kSeparator);
    Line(out, "");
    const RecordList records = roster.Records();
    auto write = [&](const RecordRef r) {
        if (flags[kNameFlag]) Line(out, NameLine(r));
        for (const Block& b : kBlocks) {
            if (!flags[b.flag]) continue;
            // The label has no line end of its own, so the value lands on the same line.
            out.append(b.label);
            Line(out, r.Field(b.field));
        }
        if (flags[kNotesFlag]) {
            // The notes start on the line after their label.
            Line(out, "Notes:");
            Line(out, r.Field(RecordField::Notes));
        }
        Line(out, "");
        Line(out, kSeparator);
        Line(out, "");
    };
    if (!only) {
        for (const RecordRef r : records) write(r);
    } else {
        // Indexes are written in the given order, a repeated one each time; those past the last
        // record are skipped.
        for (const size_t i : *only) {
            if (i < records.size()) write(records[i]);
        }
    }
    return out;
}

SaveResult WriteExport(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                       const std::string& path) {
    // The file names itself: its path is the heading.
    return Write(path, TextExportBytes(roster, flags, only, path));
}

SaveResult WriteExport(const Roster& roster, const ExportFlags& flags, const std::string& path) {
    return WriteExport(roster, flags, nullptr, path);
}

SaveResult Roster::WriteTextDump(const std::string& path) const {
    std::string out;
    Line(out, std::to_string(m_records.size()));
    for (const RecordRef r : Records()) {
        Line(out, std::to_string(r.GetNumber()));
        // The text fields in RecordField order, the ID included, then the
        // notes closed by 0x02.
        for (int f = 0; f < kRecordFieldCount - 1; ++f) Line(out, r.Field(static_cast<RecordField>(f)));
        fileio::AppendTextCrLf(out, r.Field(RecordField::Notes));
        out.append("\x02\r\n");
    }
    return Write(path, out);
}
