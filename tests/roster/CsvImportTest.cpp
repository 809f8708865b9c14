// Characters read from CSV: the export read back field for field, what the
// reader decides about encodings, separators and columns, the rows it
// refuses and the files it does not read at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <iterator>

#include "CsvImport.h"
#include "RosterFormats.h"
#include "TestUtil.h"

using testutil::Rec;
using testutil::TempDir;
using namespace std::string_literals;

namespace {

// Parse gives this story name to any record whose story is empty or a single blank. Two blanks, or
// any other text, are kept as they are.
const csvimport::Options kOptions{"Default Story"};

// Every test parses with the same options, so expected records can be compared against "Default
// Story".
csvimport::Result Parse(const std::string& bytes) { return csvimport::Parse(bytes, kOptions); }

// Every Windows-1252 byte beyond ASCII, in a one-line field and the notes.
std::string HighBytes() {
    // The counter is an int: a char or unsigned char counter could never pass 0xFF, so the loop
    // would not end. The result is 128 bytes, 0x80 through 0xFF, in order.
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

// The first character puts separators, quotes, markup-like text, padded blanks, a tab and "n/a"
// into one-line fields. Its notes hold CR LF pairs, an empty line, leading blanks and every high
// byte, so the CSV quoting and the encoding must both survive the round trip.
Roster Tricky() {
    Roster r;
    r.AppendRecord(Rec(1,
                       {"Zo\xEB \"Z\"", "a,b;c", "<O'Neil & Co>", "*Bob*", "# 1", "1. May", "[x](y)", HighBytes(),
                        "Sea; \"the\"", " spaced ", "\t", "n/a", "elf"},
                       "one, \"two\"\r\nthree\r\n\r\n  indented & <i> " + HighBytes() + "\r\n"));
    r.AppendRecord(Rec(2, {"", "", "Lee"}));  // no story: the default one comes back
    // Its ninth field, the story, is one blank, which also turns into the default story. Its notes
    // hold byte 0x08, which notes may carry but one-line fields may not.
    r.AppendRecord(Rec(3, {"Ann", "", "", "", "", "", "", "", " "}, "\x08"));
    return r;
}

TEST(CsvImport, ExportReadsBackFieldForField) {
    // With every flag on, the export writes every field the reader can map back.
    ExportFlags all;
    all.fill(true);
    const Roster roster = Tricky();
    const std::string csv = ExportText(ExportFormat::Csv, roster, all, nullptr, "");
    // The export is read twice: once as it is, and once with the UTF-8 mark in front. Both must
    // give the same records.
    for (const std::string& bytes : {csv, "\xEF\xBB\xBF" + csv}) {
        const csvimport::Result result = Parse(bytes);
        ASSERT_EQ(result.error, csvimport::FileError::None);
        EXPECT_TRUE(result.refused.empty());
        EXPECT_TRUE(result.ignored.empty());
        EXPECT_EQ(result.fields.size(), 14u);
        ASSERT_EQ(result.accepted.size(), roster.RecordCount());
        for (size_t i = 0; i < roster.RecordCount(); ++i) {
            CharacterRecord expected = roster.GetRecord(i);
            const std::string& story = expected.GetOriginalStory();
            // This mirrors Parse's story rule, so records 2 and 3 expect the default story.
            if (story.empty() || story == " ") expected.SetOriginalStory("Default Story");
            const CharacterRecord& got = result.accepted[i].record;
            for (int f = 0; f < kRecordFieldCount; ++f) {
                if (static_cast<RecordField>(f) == RecordField::Id) continue;
                EXPECT_EQ(got.Field(static_cast<RecordField>(f)), expected.Field(static_cast<RecordField>(f)))
                    << "character " << i << " field " << f;
            }
            EXPECT_EQ(got.GetNumber(), 0);
            EXPECT_EQ(got.GetId(), "");
        }
        EXPECT_EQ(result.accepted[1].place.row, 3u);   // row 2 holds a line break
        EXPECT_EQ(result.accepted[1].place.line, 7u);
    }
}

TEST(CsvImport, EncodingsSeparatorsAndLineEnds) {
    struct Case {
        const char* what;
        std::string bytes;
        csvimport::Encoding encoding;
        char separator;
        // Expected names are stored bytes. UTF-8 input is converted to single Windows-1252 bytes,
        // so a three-byte UTF-8 sequence in the first case becomes one byte.
        std::vector<std::string> firstNames;
    };
    // Each case shows one choice. Bytes that are not valid UTF-8 are read as Windows-1252, and a
    // last row without a line end still counts. A bare CR ends a row outside quotes. A quoted
    // semicolon in the header still picks ';' as the separator, so "1,5" stays one value. Blank
    // lines and a separator-only row are skipped. Text after a closing quote, or a quote inside an
    // unquoted value, is kept literally.
    const Case cases[] = {
        {"UTF-8", "First Name,Age\r\nZo\xC3\xAB,1\r\n\xE2\x82\xAC,2\r\n", csvimport::Encoding::Utf8, ',',
         {"Zo\xEB", "\x80"}},
        {"mark", "\xEF\xBB\xBF" "First Name\nZo\xC3\xAB\n", csvimport::Encoding::Utf8WithMark, ',', {"Zo\xEB"}},
        {"1252", "First Name;Age\r\nZo\xEB;1\r\n\x80;2", csvimport::Encoding::Windows1252, ';', {"Zo\xEB", "\x80"}},
        {"CR rows", "First Name,Notes\rA,\"x\r\ny\"\rB,", csvimport::Encoding::Utf8, ',', {"A", "B"}},
        {"semicolon", "\"First;Name\";First Name;Age\nx;Ann;1,5\n", csvimport::Encoding::Utf8, ';', {"Ann"}},
        {"blank lines", "\r\n\r\nFirst Name\r\n\r\nA\r\n,\r\nB\r\n\r\n", csvimport::Encoding::Utf8, ',',
         {"A", "B"}},
        {"quote in the middle", "First Name\n\"a\"\"b\"c\nd\"e\n", csvimport::Encoding::Utf8, ',', {"a\"bc", "d\"e"}},
    };
    for (const Case& c : cases) {
        const csvimport::Result result = Parse(c.bytes);
        ASSERT_EQ(result.error, csvimport::FileError::None) << c.what;
        EXPECT_EQ(result.encoding, c.encoding) << c.what;
        EXPECT_EQ(result.separator, c.separator) << c.what;
        EXPECT_TRUE(result.refused.empty()) << c.what;
        std::vector<std::string> names;
        for (const auto& a : result.accepted) names.push_back(a.record.GetFirstName());
        EXPECT_EQ(names, c.firstNames) << c.what;
    }
    // Inside quotes, a bare LF is stored as CR LF, giving "x\r\ny\r\nz".
    const csvimport::Result cr = Parse("First Name,Notes\rA,\"x\r\ny\nz\"\rB,");
    EXPECT_EQ(cr.accepted[0].record.GetNotes(), "x\r\ny\r\nz");
    EXPECT_EQ(cr.accepted[1].place.row, 3u);
    EXPECT_EQ(cr.accepted[1].place.line, 5u);
}

TEST(CsvImport, ColumnsByName) {
    // Header names are matched without regard to case or surrounding blanks, and with "colour" or
    // a trailing colon allowed. "Nick Name" and "Eye Color:" repeat fields already taken, so only
    // the first column of each field is used.
    const csvimport::Result result = Parse(
        "  NICKNAME , eye colour,Race,Shoe Size,Story,last name,Nick Name,,Eye Color:\r\n"
        "Bo,grey,elf,12,Sea,Lee,Bobby,,blue\r\n");
    ASSERT_EQ(result.error, csvimport::FileError::None);
    const std::vector<RecordField> fields = {RecordField::NickName, RecordField::EyeColor, RecordField::Race,
                                             RecordField::OriginalStory, RecordField::LastName};
    EXPECT_EQ(result.fields, fields);
    // Columns are numbered from 1. The empty column 8 is neither mapped nor listed as ignored.
    ASSERT_EQ(result.ignored.size(), 3u);
    EXPECT_EQ(result.ignored[0].column, 4u);
    EXPECT_EQ(result.ignored[0].name, "Shoe Size");
    EXPECT_FALSE(result.ignored[0].duplicate);
    EXPECT_EQ(result.ignored[1].column, 7u);
    EXPECT_TRUE(result.ignored[1].duplicate);
    EXPECT_EQ(result.ignored[2].column, 9u);
    EXPECT_TRUE(result.ignored[2].duplicate);
    ASSERT_EQ(result.accepted.size(), 1u);
    const CharacterRecord& r = result.accepted[0].record;
    EXPECT_EQ(r.GetNickName(), "Bo");
    EXPECT_EQ(r.GetEyeColor(), "grey");
    EXPECT_EQ(r.GetRace(), "elf");
    EXPECT_EQ(r.GetOriginalStory(), "Sea");
    EXPECT_EQ(r.GetLastName(), "Lee");

    // A header in Windows-1252 lists its unknown names as UTF-8.
    const csvimport::Result latin = Parse("First Name,Gr\xF6\xDF" "e\nA,1\n");
    ASSERT_EQ(latin.ignored.size(), 1u);
    EXPECT_EQ(latin.ignored[0].name, "Gr\xC3\xB6\xC3\x9F" "e");
}

TEST(CsvImport, DefaultStory) {
    // Empty and single-blank stories take the default. Two blanks and "n/a" are real values.
    const csvimport::Result withColumn = Parse("First Name,Original Story\nA,\nB, \nC,  \nD,n/a\n");
    ASSERT_EQ(withColumn.accepted.size(), 4u);
    EXPECT_EQ(withColumn.accepted[0].record.GetOriginalStory(), "Default Story");
    EXPECT_EQ(withColumn.accepted[1].record.GetOriginalStory(), "Default Story");
    EXPECT_EQ(withColumn.accepted[2].record.GetOriginalStory(), "  ");
    EXPECT_EQ(withColumn.accepted[3].record.GetOriginalStory(), "n/a");
    // Without a story column, every record gets the story from the options.
    const csvimport::Result without = csvimport::Parse("Last Name\nLee\n", {"Sea"});
    ASSERT_EQ(without.accepted.size(), 1u);
    EXPECT_EQ(without.accepted[0].record.GetOriginalStory(), "Sea");
}

TEST(CsvImport, RowsRefusedWithWhy) {
    using csvimport::RowProblem;
    // The s suffix keeps the embedded 0x00 bytes, which a plain literal would cut off.
    const std::string csv =
        "First Name,Age,Notes\r\n"
        "Ok,1,\"x\x08y\"\r\n"            // row 2: 0x08 is fine in the notes
        "A,\xE2\x98\x83,\r\n"            // 3: a snowman has no Windows-1252 byte
        "B,2,a\x18\r\n"                  // 4
        "C,\x08,\r\n"                    // 5
        "D,2,\"a\x00\"\r\n"              // 6
        "E,\"1\n2\",\r\n"                // 7, line 7
        " ,3,no name\r\n"                // 8, line 9
        "F,4,5,6\r\n"                    // 9
        "Ok2,\x00,\r\n"                  // 10: 0x00 is fine in a one-line field
        "G,\xF0\x9F\x98\x80,\r\n"s;      // 11
    const csvimport::Result result = Parse(csv);
    ASSERT_EQ(result.error, csvimport::FileError::None);
    // Only rows 2 and 10 pass. A 0x00 age shows that one-line fields refuse some control bytes but
    // not that one.
    ASSERT_EQ(result.accepted.size(), 2u);
    EXPECT_EQ(result.accepted[0].record.GetNotes(), "x\x08y");
    EXPECT_EQ(result.accepted[1].record.GetAge(), std::string(1, '\0'));
    EXPECT_EQ(result.accepted[1].place.row, 10u);

    struct Want {
        size_t row, line;
        RowProblem problem;
        RecordField field;
        char32_t character;
    };
    const Want want[] = {
        {3, 3, RowProblem::NotInCodePage, RecordField::Age, 0x2603},
        {4, 4, RowProblem::UnstorableByte, RecordField::Notes, 0x18},
        {5, 5, RowProblem::UnstorableByte, RecordField::Age, 0x08},
        {6, 6, RowProblem::UnstorableByte, RecordField::Notes, 0x00},
        {7, 7, RowProblem::LineBreakInLine, RecordField::Age, 0},
        {8, 9, RowProblem::NoName, RecordField::FirstName, 0},
        {9, 10, RowProblem::TooManyValues, RecordField::FirstName, 0},
        {11, 12, RowProblem::NotInCodePage, RecordField::Age, 0x1F600},
    };
    ASSERT_EQ(result.refused.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const csvimport::RefusedRow& r = result.refused[i];
        EXPECT_EQ(r.place.row, want[i].row) << i;
        EXPECT_EQ(r.place.line, want[i].line) << i;
        EXPECT_EQ(r.problem, want[i].problem) << i;
        // Field and character are checked only where a character is expected, or where the problem
        // is UnstorableByte, whose byte may be 0x00.
        if (want[i].character != 0 || r.problem == RowProblem::UnstorableByte) {
            EXPECT_EQ(r.field, want[i].field) << i;
            EXPECT_EQ(r.character, want[i].character) << i;
        }
    }
    // Row 9 (refused[6]) gives four values against a three-column header, and count reports those
    // four.
    EXPECT_EQ(result.refused[6].count, 4u);

    // Windows-1252 bytes are taken as they are, so only the byte rules apply.
    const csvimport::Result latin = Parse("First Name;Notes\n\xFF;a\x18\n\xFE;\x81\n");
    ASSERT_EQ(latin.refused.size(), 1u);
    EXPECT_EQ(latin.refused[0].problem, RowProblem::UnstorableByte);
    ASSERT_EQ(latin.accepted.size(), 1u);
    EXPECT_EQ(latin.accepted[0].record.GetNotes(), "\x81");
}

TEST(CsvImport, FilesNotRead) {
    using csvimport::FileError;
    struct Case {
        const char* what;
        std::string bytes;
        FileError error;
        size_t row;
    };
    // Blank lines with stray separators count as empty, and so does a lone mark. The picture
    // string is built with an explicit length so its zero bytes stay. For the unclosed quote,
    // errorPlace.row is the row where the quote opened. In the huge row, one quoted value alone is
    // kMaxRowBytes long, so row 2 exceeds the limit.
    const Case cases[] = {
        {"empty", "", FileError::Empty, 0},
        {"blank lines", "\r\n\n , \r\n", FileError::Empty, 0},
        {"mark only", "\xEF\xBB\xBF", FileError::Empty, 0},
        {"text", "Dear diary,\nToday I wrote a roster.\n", FileError::NotCsv, 0},
        {"picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), FileError::NotCsv, 0},
        {"unclosed", "First Name,Notes\nA,b\nB,\"never closed\nC,d\n", FileError::UnclosedQuote, 3},
        {"huge row", "First Name,Notes\nA,\"" + std::string(csvimport::kMaxRowBytes, 'x') + "\"\n",
         FileError::RowTooLong, 2},
    };
    for (const Case& c : cases) {
        const csvimport::Result result = Parse(c.bytes);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.errorPlace.row, c.row) << c.what;
        // A file error leaves no accepted or refused rows behind.
        EXPECT_TRUE(result.accepted.empty()) << c.what;
        EXPECT_TRUE(result.refused.empty()) << c.what;
    }

    TempDir dir;
    EXPECT_EQ(csvimport::ReadFile(dir.File("missing.csv"), kOptions).error, FileError::CannotRead);
    // A directory path fails the same way as a missing file.
    EXPECT_EQ(csvimport::ReadFile(dir.Path().string(), kOptions).error, FileError::CannotRead);
    const std::string big = dir.File("big.csv");
    testutil::WriteFile(big, "First Name\nA\n");
    // This makes the file one byte longer than kMaxFileBytes without writing its data. ReadFile
    // must refuse it as TooLarge.
    std::filesystem::resize_file(big, csvimport::kMaxFileBytes + 1);  // sparse
    EXPECT_EQ(csvimport::ReadFile(big, kOptions).error, FileError::TooLarge);
    const std::string ok = dir.File("ok.csv");
    testutil::WriteFile(ok, "First Name\nA\n");
    const csvimport::Result read = csvimport::ReadFile(ok, kOptions);
    ASSERT_EQ(read.accepted.size(), 1u);
    EXPECT_EQ(read.accepted[0].record.GetFirstName(), "A");
}

}  // namespace
