/*
 * Turns CSV bytes into character records. Parse strips a UTF-8 byte order mark, decides between
 * UTF-8 and Windows-1252 and picks the separator, and then RowReader cuts the bytes into rows. The
 * first row that is not blank is the header, whose names are matched to record fields. TakeRow
 * then accepts each later row as a record, converted to the stored Windows-1252 bytes, or refuses
 * it with a reason and its place. A read error, a file that is too large, a header with no known
 * field, or no rows at all fails the whole import.
 */
#include "CsvImport.h"

#include <array>
#include <optional>

#include "CodePage.h"
#include "FileIo.h"
#include "RosterFormats.h"
#include "Utf8.h"

namespace csvimport {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True for empty text and for plain ASCII, so a file with no high bytes counts as UTF-8. False at
// the first sequence that DecodeUtf8 cannot read.
bool IsUtf8(std::string_view s) {
    char32_t cp = 0;
    for (size_t i = 0, length = 0; i < s.size(); i += length) {
        length = DecodeUtf8(s, i, cp);
        if (length == 0) return false;
    }
    return true;
}

// The Windows-1252 byte of a code point, the unassigned bytes included (the
// export writes them as their Latin-1 code points).
bool Cp1252Byte(char32_t cp, unsigned char& out) {
    // These five bytes have no character in the code page, so FromUnicode refuses them; here each
    // such code point maps back to its own byte.
    for (const unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        if (cp == unassigned) {
            out = unassigned;
            return true;
        }
    }
    return cp1252::FromUnicode(cp, out);
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == s.npos; }

struct RawRow {
    RowPlace place;
    std::vector<std::string> values;  // line breaks inside as LF
    // Next always pushes at least one value, so a row is never empty. Blank holds when every value
    // is made only of spaces or tabs.
    bool Blank() const {
        for (const std::string& v : values) {
            if (!IsBlank(v)) return false;
        }
        return true;
    }
};

// Cuts the bytes into rows of values.
class RowReader {
public:
    RowReader(std::string_view bytes, char separator) : m_bytes(bytes), m_separator(separator) {}

    // The next row; false at the end, or on an error (set in `error`).
    bool Next(RawRow& row, FileError& error, RowPlace& errorPlace) {
        if (m_pos >= m_bytes.size()) return false;
        // Rows are counted from 1, with blank rows and the header included. The line is where the
        // row starts, and it runs ahead of the row number when quoted values hold line breaks.
        row.place = {++m_row, m_line};
        row.values.clear();
        // m_start marks the row's first byte, so the length limit counts the whole row rather than
        // each value.
        m_start = m_pos;
        while (true) {
            std::string value;
            if (!Value(value)) {
                error = m_error;
                errorPlace = row.place;
                return false;
            }
            row.values.push_back(std::move(value));
            if (m_pos >= m_bytes.size()) return true;
            if (m_bytes[m_pos] == m_separator) {
                ++m_pos;
                continue;
            }
            // Value stops only at a separator, a line end or the end of the data, so the stop here
            // is a line end.
            LineEnd();
            return true;
        }
    }

private:
    bool TooLong() {
        // Past kMaxRowBytes, the row fails with RowTooLong, which ends the whole parse.
        if (m_pos - m_start <= kMaxRowBytes) return false;
        m_error = FileError::RowTooLong;
        return true;
    }
    bool AtLineEnd() const { return m_bytes[m_pos] == '\r' || m_bytes[m_pos] == '\n'; }
    // Moves past CR LF, CR or LF.
    void LineEnd() {
        if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') ++m_pos;
        ++m_pos;
        ++m_line;
    }
    // One value, up to the separator or line end after it. Text after a
    // closing quote is kept, as spreadsheets keep it.
    bool Value(std::string& value) {
        // Only a quote as the first byte opens a quoted value, and text after the closing quote is
        // added: "ab"c gives abc, while a"b stays a"b.
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == '"') {
            ++m_pos;
            if (!Quoted(value)) return false;
        }
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != m_separator && !AtLineEnd()) {
            value.push_back(m_bytes[m_pos++]);
            if (TooLong()) return false;
        }
        return true;
    }
    bool Quoted(std::string& value) {
        while (true) {
            // This is checked on every byte, so a quoted value also fails with RowTooLong once the
            // row passes the limit.
            if (TooLong()) return false;
            if (m_pos >= m_bytes.size()) {
                m_error = FileError::UnclosedQuote;
                return false;
            }
            const char c = m_bytes[m_pos];
            if (c == '"') {
                ++m_pos;
                // A doubled quote stands for one quote, so "a""b" gives a"b. A single quote closes
                // the value.
                if (m_pos >= m_bytes.size() || m_bytes[m_pos] != '"') return true;
                value.push_back('"');
                ++m_pos;
            } else if (AtLineEnd()) {
                // A line break inside quotes is kept as one LF, even when it is CR LF, and it
                // still counts as a line.
                value.push_back('\n');
                LineEnd();
            } else {
                value.push_back(c);
                ++m_pos;
            }
        }
    }

    std::string_view m_bytes;
    char m_separator;
    size_t m_pos = 0;
    size_t m_start = 0;
    size_t m_row = 0;
    size_t m_line = 1;
    FileError m_error = FileError::None;
};

// A semicolon when the first line that is not empty holds more of them than
// commas, outside quotes.
char SeparatorOf(std::string_view bytes) {
    // Leading line breaks are skipped, so a file of nothing but line breaks gives no counts and a
    // comma. A tie also gives a comma: "a;b,c" has one of each.
    size_t i = bytes.find_first_not_of("\r\n");
    size_t commas = 0;
    size_t semicolons = 0;
    bool quoted = false;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        commas += c == ',';
        semicolons += c == ';';
    }
    return semicolons > commas ? ';' : ',';
}

// Trims spaces and tabs, drops one trailing colon, lower-cases ASCII only, then trims any spaces
// left before the colon: " Eye Color : " gives "eye color".
std::string NormalName(std::string_view name) {
    const size_t b = name.find_first_not_of(" \t");
    if (b == name.npos) return {};
    name = name.substr(b, name.find_last_not_of(" \t") + 1 - b);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);  // the text export's "Age: "
    std::string out;
    for (const char c : name) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::optional<RecordField> FieldNamed(std::string_view header) {
    static const struct {
        const char* name;
        RecordField field;
    } kNames[] = {
        {"first name", RecordField::FirstName},     {"firstname", RecordField::FirstName},
        {"first", RecordField::FirstName},          {"middle name", RecordField::MiddleName},
        {"middlename", RecordField::MiddleName},    {"middle", RecordField::MiddleName},
        {"last name", RecordField::LastName},       {"lastname", RecordField::LastName},
        {"last", RecordField::LastName},            {"nick name", RecordField::NickName},
        {"nickname", RecordField::NickName},        {"age", RecordField::Age},
        {"birthdate", RecordField::Birthdate},      {"birth date", RecordField::Birthdate},
        {"gender", RecordField::Gender},            {"preference", RecordField::Preference},
        {"eye color", RecordField::EyeColor},       {"eye colour", RecordField::EyeColor},
        {"hair color", RecordField::HairColor},     {"hair colour", RecordField::HairColor},
        {"race/species", RecordField::Race},        {"race", RecordField::Race},
        {"species", RecordField::Race},             {"original story", RecordField::OriginalStory},
        {"story", RecordField::OriginalStory},      {"significant partner", RecordField::Partner},
        {"partner", RecordField::Partner},          {"notes", RecordField::Notes},
    };
    const std::string name = NormalName(header);
    for (const auto& n : kNames) {
        if (name == n.name) return n.field;
    }
    return std::nullopt;
}

bool IsNameField(RecordField f) {
    return f == RecordField::FirstName || f == RecordField::MiddleName || f == RecordField::LastName;
}

// The header's columns matched to fields; nullopt for ignored ones.
std::vector<std::optional<RecordField>> MatchHeader(const RawRow& header, bool utf8, Result& result) {
    std::vector<std::optional<RecordField>> columns;
    std::array<bool, kRecordFieldCount> seen{};
    for (size_t c = 0; c < header.values.size(); ++c) {
        const std::string& name = header.values[c];
        std::optional<RecordField> field = FieldNamed(name);
        // A second column for a field that is already matched is ignored and reported as a
        // duplicate. Other unmatched columns are reported only when their name is not blank, with
        // the column counted from 1 and the name given in UTF-8.
        const bool duplicate = field && seen[static_cast<size_t>(*field)];
        if (field && !duplicate) {
            seen[static_cast<size_t>(*field)] = true;
            result.fields.push_back(*field);
        } else {
            field.reset();
            if (!IsBlank(name) || duplicate) {
                result.ignored.push_back({c + 1, utf8 ? name : Utf8FromCp1252(name), duplicate});
            }
        }
        // There is one entry per header value, matched or not, so value c of a row lines up with
        // column c.
        columns.push_back(field);
    }
    return columns;
}

// A value as the roster stores it; false with the reason in `refusal`.
bool StoredValue(const std::string& value, RecordField field, bool utf8, std::string& out, RefusedRow& refusal) {
    refusal.field = field;
    const bool notes = field == RecordField::Notes;
    out.clear();
    for (size_t i = 0; i < value.size();) {
        char32_t cp = static_cast<unsigned char>(value[i]);
        unsigned char byte = static_cast<unsigned char>(cp);
        if (utf8) {
            i += DecodeUtf8(value, i, cp);  // the whole file was checked
            if (!Cp1252Byte(cp, byte)) {
                refusal.problem = RowProblem::NotInCodePage;
                refusal.character = cp;
                return false;
            }
        } else {
            ++i;
        }
        // A line break is allowed only in the notes, which store it as CR LF: a, LF, b becomes a,
        // CR LF, b.
        if (byte == '\n') {
            if (!notes) {
                refusal.problem = RowProblem::LineBreakInLine;
                return false;
            }
            out.append("\r\n");
            continue;
        }
        // 0x18 is refused in every field, 0x00 only in the notes, and 0x08 only in the other
        // fields. Any other byte is stored as it is.
        if (byte == 0x18 || byte == (notes ? 0x00 : 0x08)) {
            refusal.problem = RowProblem::UnstorableByte;
            refusal.character = byte;
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

void TakeRow(const RawRow& row, const std::vector<std::optional<RecordField>>& columns, bool utf8,
             const Options& options, Result& result) {
    RefusedRow refusal;
    refusal.place = row.place;
    // Fewer values than columns is allowed, and the missing fields stay empty.
    if (row.values.size() > columns.size()) {
        refusal.problem = RowProblem::TooManyValues;
        refusal.count = row.values.size();
        result.refused.push_back(refusal);
        return;
    }
    bool named = false;
    for (size_t c = 0; c < row.values.size(); ++c) {
        // A row needs a first, middle or last name that is not blank, in a column matched to that
        // field.
        named = named || (columns[c] && IsNameField(*columns[c]) && !IsBlank(row.values[c]));
    }
    if (!named) {
        refusal.problem = RowProblem::NoName;
        result.refused.push_back(refusal);
        return;
    }
    AcceptedRow accepted;
    accepted.place = row.place;
    for (size_t c = 0; c < row.values.size(); ++c) {
        if (!columns[c]) continue;
        // Values are written straight into the record's fields. The first value refused refuses
        // the whole row, and its record is dropped.
        if (!StoredValue(row.values[c], *columns[c], utf8, accepted.record.Field(*columns[c]), refusal)) {
            result.refused.push_back(refusal);
            return;
        }
    }
    const std::string& story = accepted.record.Field(RecordField::OriginalStory);
    // An empty story, or one that is a single space, takes the default from the options.
    if (story.empty() || story == " ") accepted.record.SetOriginalStory(options.defaultStory);
    result.accepted.push_back(std::move(accepted));
}

// Keeps the encoding, the separator, and the header's fields and ignored columns, but drops every
// accepted and refused row.
Result Failed(Result result, FileError error, RowPlace place = {}) {
    result.error = error;
    result.errorPlace = place;
    result.accepted.clear();
    result.refused.clear();
    return result;
}

}  // namespace

Result Parse(std::string_view bytes, const Options& options) {
    Result result;
    if (bytes.size() > kMaxFileBytes) return Failed(result, FileError::TooLarge);
    const bool mark = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (mark) bytes.remove_prefix(kByteOrderMark.size());
    const bool utf8 = IsUtf8(bytes);
    // A mark followed by bytes that are not UTF-8 still reads as Windows-1252, with the mark
    // dropped.
    result.encoding = !utf8 ? Encoding::Windows1252 : mark ? Encoding::Utf8WithMark : Encoding::Utf8;
    result.separator = SeparatorOf(bytes);

    RowReader reader(bytes, result.separator);
    RawRow row;
    FileError error = FileError::None;
    RowPlace errorPlace;
    bool header = false;
    std::vector<std::optional<RecordField>> columns;
    // Next returns false both at the end and on an error, and error tells the two apart after the
    // loop.
    while (reader.Next(row, error, errorPlace)) {
        if (row.Blank()) continue;
        if (header) {
            TakeRow(row, columns, utf8, options, result);
            continue;
        }
        header = true;
        columns = MatchHeader(row, utf8, result);
        // A header with no known field ends the parse at once.
        if (result.fields.empty()) return Failed(result, FileError::NotCsv);
    }
    if (error != FileError::None) return Failed(result, error, errorPlace);
    // A file with no row that is not blank gives Empty. A header with no rows after it succeeds,
    // with none accepted.
    if (!header) return Failed(result, FileError::Empty);
    return result;
}

Result ReadFile(const std::string& path, const Options& options) {
    const fileio::FileStamp stamp = fileio::StampOf(path);
    // The size is checked from the file's stamp so that a file that is too large is never read;
    // Parse checks the bytes again.
    if (stamp.exists && stamp.size > static_cast<int64_t>(kMaxFileBytes)) return Failed({}, FileError::TooLarge);
    std::string bytes;
    if (!fileio::ReadWholeFile(path, bytes)) return Failed({}, FileError::CannotRead);
    return Parse(bytes, options);
}

}  // namespace csvimport
