// The export formats byte for byte on values that trip up each format, the
// chosen list of characters, and a CSV export read back by another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "RosterFormats.h"
#include "TestUtil.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;

namespace {

// Turns on every export flag through the array's fill. Flag 0 alone yields all three name columns,
// as the name-only exports below show.
ExportFlags All() {
    ExportFlags f;
    f.fill(true);
    return f;
}

// Fields in file order: first, middle, last, nick, age, birthdate, eye,
// hair, story, partner, gender, preference, race. Windows-1252 bytes.
Roster Tricky() {
    // Record 1 puts a value that some format must escape or quote into every field. Record 2 sets
    // only the name fields, so every other column comes out blank.
    Roster r;
    // Rec takes the number, the fields in the order listed above, then the notes. The notes use
    // CRLF breaks, a blank line and leading spaces to exercise each format's line and paragraph
    // handling.
    r.AppendRecord(Rec(1,
                       {"Zo\xEB \"Z\"", "a,b;c", "<O'Neil & Co>", "*Bob*", "# 1", "1. May", "[x](y)", "<b>",
                        "Sea", " spaced ", "\x80\x9C", "n/a", "elf_kin"},
                       "one, \"two\"\r\nthree\r\n\r\n  indented & <i>\r\n"));
    // A first name of "n/a" with an empty middle name: CSV writes "n/a" as it is, while the
    // Markdown and HTML headings show only "Lee".
    r.AppendRecord(Rec(2, {"n/a", "", "Lee"}));
    return r;
}

TEST(Formats, CsvBytes) {
    // CSV has no title, and a null list means every record in roster order.
    const std::string csv = ExportText(ExportFormat::Csv, Tricky(), All(), nullptr, "ignored");
    // Quoting appears here on the fields with a comma, a double quote, surrounding spaces or a
    // line break, and inner quotes are doubled. Windows-1252 bytes come out as UTF-8. Notes CRLFs
    // become bare LF inside the quotes, while rows end in CRLF. Columns follow the header order,
    // not the file order, so gender and preference come right after birthdate.
    EXPECT_EQ(csv,
              "First Name,Middle Name,Last Name,Nick Name,Age,Birthdate,Gender,Preference,Eye Color,Hair Color,"
              "Race/Species,Original Story,Significant Partner,Notes\r\n"
              "\"Zo\xC3\xAB \"\"Z\"\"\",\"a,b;c\",<O'Neil & Co>,*Bob*,# 1,1. May,\xE2\x82\xAC\xC5\x93,n/a,"
              "[x](y),<b>,elf_kin,Sea,\" spaced \",\"one, \"\"two\"\"\nthree\n\n  indented & <i>\n\"\r\n"
              "n/a,,Lee,,,,,,,,,,,\r\n");

    // Value-initialized flags are all false, so only age (2) and notes (11) are on. Record 2 then
    // yields a row holding just one comma for its two empty fields.
    ExportFlags some{};
    some[2] = some[11] = true;  // age, notes
    EXPECT_EQ(ExportText(ExportFormat::Csv, Tricky(), some, nullptr, ""),
              "Age,Notes\r\n# 1,\"one, \"\"two\"\"\nthree\n\n  indented & <i>\n\"\r\n,\r\n");
    // With no flag on, the output is empty, with not even a header row.
    EXPECT_EQ(ExportText(ExportFormat::Csv, Tricky(), ExportFlags{}, nullptr, ""), "");
}

TEST(Formats, MarkdownBytes) {
    // Flags 0, 1, 2, 3, 6, 7, 8, 10 and 11 turn on name, nick, age, birthdate, eye, hair, race,
    // partner and notes, as the expected labels show. Gender, preference and story stay off.
    ExportFlags f{};
    f[0] = f[1] = f[2] = f[3] = f[6] = f[7] = f[8] = f[10] = f[11] = true;
    // Each character gets a heading made of its name parts joined by spaces, then one bullet per
    // field, then a Notes block. Markup characters are escaped with a backslash and a leading
    // space becomes &#32;. A single notes line break becomes a backslash hard break, and a blank
    // line becomes a paragraph break. Empty fields still get their bullet, with nothing after the
    // colon.
    EXPECT_EQ(ExportText(ExportFormat::Markdown, Tricky(), f, nullptr, "My *Roster*"),
              "# My \\*Roster\\*\n\n"
              "## Zo\xC3\xAB \"Z\" a,b;c \\<O'Neil \\& Co\\>\n\n"
              "- **Nick Name:** \\*Bob\\*\n"
              "- **Age:** \\# 1\n"
              "- **Birthdate:** 1\\. May\n"
              "- **Eye Color:** \\[x\\]\\(y\\)\n"
              "- **Hair Color:** \\<b\\>\n"
              "- **Race/Species:** elf\\_kin\n"
              "- **Significant Partner:** &#32;spaced \n\n"
              "**Notes:**\n\n"
              "one, \"two\"\\\nthree\n\n"
              "&#32; indented \\& \\<i\\>\n\n"
              "## Lee\n\n"
              "- **Nick Name:**\n- **Age:**\n- **Birthdate:**\n- **Eye Color:**\n- **Hair Color:**\n"
              "- **Race/Species:**\n- **Significant Partner:**\n\n"
              "**Notes:**\n\n");

    // Without the name flag there is no heading, and a --- rule stands before each character
    // instead.
    ExportFlags noName{};
    noName[2] = true;
    EXPECT_EQ(ExportText(ExportFormat::Markdown, Tricky(), noName, nullptr, "T"),
              "# T\n\n---\n\n- **Age:** \\# 1\n\n---\n\n- **Age:**\n\n");
}

TEST(Formats, MarkdownEscapesMarkup) {
    // Each value goes into the age field of a nameless record, paired with the escaped text its
    // bullet must show.
    struct Case {
        const char* value;
        const char* line;
    };
    // A period is escaped after a digit ("1.", "3.5") but not after a letter ("Mr."). Of four
    // leading spaces, only the first turns into &#32;, and a leading tab becomes &#9;.
    const Case cases[] = {
        {"*Bob*", "\\*Bob\\*"},          {"# 1", "\\# 1"},          {"[x](y)", "\\[x\\]\\(y\\)"},
        {"<b>", "\\<b\\>"},               {"1.", "1\\."},            {"1) a", "1\\) a"},
        {"- a", "\\- a"},                 {"+ a", "\\+ a"},          {"> q", "\\> q"},
        {"`c`", "\\`c\\`"},               {"a\\b", "a\\\\b"},        {"~~s~~", "\\~\\~s\\~\\~"},
        {"a | b", "a \\| b"},             {"&amp;", "\\&amp;"},      {"===", "\\=\\=\\="},
        {"_u_", "\\_u\\_"},               {"!a", "\\!a"},            {"Mr. B, 3.5", "Mr. B, 3\\.5"},
        {"    code", "&#32;   code"},     {"\tx", "&#9;x"},
    };
    ExportFlags ageOnly{};
    ageOnly[2] = true;
    // Each pass uses a fresh one-record roster. The value is streamed into the failure message, so
    // a failure names the case.
    for (const Case& c : cases) {
        Roster r;
        r.AppendRecord(Rec(1, {"", "", "", "", c.value}));
        EXPECT_EQ(ExportText(ExportFormat::Markdown, r, ageOnly, nullptr, "T"),
                  std::string("# T\n\n---\n\n- **Age:** ") + c.line + "\n\n")
            << c.value;
    }
}

TEST(Formats, HtmlBytes) {
    // Flags 0, 1, 8 and 11 give the name heading, the nick and race rows, and the notes.
    ExportFlags f{};
    f[0] = f[1] = f[8] = f[11] = true;
    // The title holds & and double quotes, to check escaping in both <title> and <h1>.
    const std::string html = ExportText(ExportFormat::Html, Tricky(), f, nullptr, "A & \"B\"");
    const std::string head = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>A &amp; &quot;B&quot;</title>\n";
    // ASSERT stops the test here, because the offsets taken below rely on the head being exactly
    // this.
    ASSERT_EQ(html.substr(0, head.size()), head);
    // Everything from </head> on is compared exactly. The style sheet between the fixed head and
    // </head> is only checked loosely, further down.
    const size_t body = html.find("</head>\n");
    ASSERT_NE(body, std::string::npos);
    // HTML escaping covers &, <, >, and double and single quotes, but leaves Markdown characters
    // such as * and _ alone. Notes are split into <p> paragraphs at blank lines, with <br> for
    // single breaks, and keep their leading spaces. Each sheet closes with <hr>, and empty fields
    // still get a row.
    EXPECT_EQ(html.substr(body),
              "</head>\n<body>\n<h1>A &amp; &quot;B&quot;</h1>\n"
              "<div class=\"sheet\">\n"
              "<h2>Zo\xC3\xAB &quot;Z&quot; a,b;c &lt;O&#39;Neil &amp; Co&gt;</h2>\n"
              "<table>\n"
              "<tr><td valign=\"top\"><b>Nick Name:</b></td><td valign=\"top\">*Bob*</td></tr>\n"
              "<tr><td valign=\"top\"><b>Race/Species:</b></td><td valign=\"top\">elf_kin</td></tr>\n"
              "</table>\n"
              "<h3>Notes</h3>\n"
              "<p>one, &quot;two&quot;<br>\nthree</p>\n"
              "<p>  indented &amp; &lt;i&gt;</p>\n"
              "</div>\n<hr>\n"
              "<div class=\"sheet\">\n<h2>Lee</h2>\n<table>\n"
              "<tr><td valign=\"top\"><b>Nick Name:</b></td><td valign=\"top\"></td></tr>\n"
              "<tr><td valign=\"top\"><b>Race/Species:</b></td><td valign=\"top\"></td></tr>\n"
              "</table>\n<h3>Notes</h3>\n</div>\n<hr>\n"
              "</body>\n</html>\n");
    // The style text sits between the end of the fixed head and </head>.
    const std::string style = html.substr(head.size(), body - head.size());
    EXPECT_NE(style.find("page-break-inside: avoid"), std::string::npos);
    // The page must pull in no script and no outside resource.
    for (const char* absent : {"<script", "src=", "href=", "url("}) EXPECT_EQ(html.find(absent), std::string::npos);
}

// Every byte beyond ASCII as the code page has it; the five unassigned bytes
// as their Latin-1 code points.
TEST(Formats, Utf8OfEveryByteBeyondAscii) {
    // The UTF-8 for the 32 bytes from 0x80 to 0x9F, in byte order. From 0xA0 on, the loop below
    // builds the expected bytes.
    const std::string high =
        "\xE2\x82\xAC\xC2\x81\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1"
        "\xCB\x86\xE2\x80\xB0\xC5\xA0\xE2\x80\xB9\xC5\x92\xC2\x8D\xC5\xBD\xC2\x8F"
        "\xC2\x90\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"
        "\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC2\x9D\xC5\xBE\xC5\xB8";
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    std::string expected = high;
    // From 0xA0 to 0xFF the code point equals the byte, so the two UTF-8 bytes are 0xC0|(b>>6) and
    // 0x80|(b&0x3F). For 0xE9 that gives 0xC3 then 0xA9.
    for (int b = 0xA0; b <= 0xFF; ++b) {
        expected.push_back(static_cast<char>(0xC0 | (b >> 6)));
        expected.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    EXPECT_EQ(Utf8FromCp1252(bytes), expected);

    Roster r;
    // The whole 128-byte run becomes the first name, and middle and last stay empty.
    r.AppendRecord(Rec(1, {bytes}));
    ExportFlags nameOnly{};
    nameOnly[0] = true;
    // No quotes are expected, since none of these bytes is a comma, a quote or a line break.
    EXPECT_EQ(ExportText(ExportFormat::Csv, r, nameOnly, nullptr, ""),
              "First Name,Middle Name,Last Name\r\n" + expected + ",,\r\n");
    // Nothing here needs HTML escaping, because every byte is above ASCII.
    EXPECT_NE(ExportText(ExportFormat::Html, r, nameOnly, nullptr, "").find("<h2>" + expected + "</h2>"),
              std::string::npos);
}

TEST(Formats, OnlyTheListedCharactersInTheirOrder) {
    Roster r;
    for (const char* name : {"Ann", "Bo", "Cy"}) r.AppendRecord(Rec(1, {name}));
    // Indices into the roster, in output order. Index 7 is past the three records and produces
    // nothing.
    const std::vector<size_t> only = {2, 0, 7};  // 7: past the end, skipped
    ExportFlags nameOnly{};
    nameOnly[0] = true;
    // CSV follows the list: Cy (index 2) comes before Ann (index 0), and Bo is left out.
    EXPECT_EQ(ExportText(ExportFormat::Csv, r, nameOnly, &only, ""),
              "First Name,Middle Name,Last Name\r\nCy,,\r\nAnn,,\r\n");
    EXPECT_EQ(ExportText(ExportFormat::Markdown, r, nameOnly, &only, "T"), "# T\n\n## Cy\n\n## Ann\n\n");
    const std::string html = ExportText(ExportFormat::Html, r, nameOnly, &only, "T");
    const size_t cy = html.find("<h2>Cy</h2>");
    EXPECT_NE(cy, std::string::npos);
    EXPECT_GT(html.find("<h2>Ann</h2>"), cy);
    EXPECT_EQ(html.find("<h2>Bo</h2>"), std::string::npos);
    // Text format: a dashed rule, the title, a rule, then for each character a blank line, a Name
    // line and a rule. With middle and last name empty, the Name line still ends in two spaces.
    const std::string sep = "-----------------------------------------------\r\n";
    EXPECT_EQ(ExportText(ExportFormat::Text, r, nameOnly, &only, "p"),
              sep + "p\r\n" + sep + "\r\nName: Cy  \r\n\r\n" + sep + "\r\nName: Ann  \r\n\r\n" + sep + "\r\n");
    // An empty list, unlike a null one, selects nobody and leaves only the header.
    const std::vector<size_t> none;
    EXPECT_EQ(ExportText(ExportFormat::Csv, r, nameOnly, &none, ""), "First Name,Middle Name,Last Name\r\n");

    TempDir dir;
    const std::string path = dir.File("o.txt");
    // The title argument never reaches the text file: the file matches ExportText with the path as
    // its title.
    ASSERT_EQ(WriteExportFile(ExportFormat::Text, r, nameOnly, &only, path, "title unused"), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), ExportText(ExportFormat::Text, r, nameOnly, &only, path));
    // WriteExport takes no format and no title, yet writes the same bytes for this .txt path.
    ASSERT_EQ(WriteExport(r, nameOnly, &only, path), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), ExportText(ExportFormat::Text, r, nameOnly, &only, path));
}

TEST(Formats, FileNamePicksTheFormat) {
    struct Case {
        const char* name;
        ExportFormat chosen, picked;
    };
    // Each name comes with the format already chosen and the one expected back. A known final
    // extension wins, matched without regard to case. A final extension that isn't known, no dot
    // at all, or a bare word such as "md" keeps the chosen format.
    const Case cases[] = {
        {"a.csv", ExportFormat::Text, ExportFormat::Csv},       {"a.CSV", ExportFormat::Html, ExportFormat::Csv},
        {"a.md", ExportFormat::Text, ExportFormat::Markdown},   {"a.html", ExportFormat::Csv, ExportFormat::Html},
        {"a.Htm", ExportFormat::Text, ExportFormat::Html},      {"a.txt", ExportFormat::Csv, ExportFormat::Text},
        {"a", ExportFormat::Markdown, ExportFormat::Markdown},  {"a.csv.bak", ExportFormat::Html, ExportFormat::Html},
        {"md", ExportFormat::Csv, ExportFormat::Csv},           {"a.markdown", ExportFormat::Text, ExportFormat::Markdown},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatForName(c.name, c.chosen), c.picked) << c.name;
    // Each format's own extension leads back to that format, with Text as the fallback.
    for (const ExportFormat f : kExportFormats) {
        EXPECT_EQ(FormatForName("x." + ExtensionOf(f), ExportFormat::Text), f);
    }
}

TEST(Formats, WriteFailsAndKeepsTheOldFile) {
    TempDir dir;
    // The directory does not exist, so the write fails.
    EXPECT_EQ(WriteExportFile(ExportFormat::Html, Tricky(), All(), nullptr, dir.File("none/x.html"), "T"),
              SaveResult::Failed);
    const std::string path = dir.File("x.md");
    testutil::WriteFile(path, "old");
    // The file is made read-only, so the write must fail and leave "old" in place.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(WriteExportFile(ExportFormat::Markdown, Tricky(), All(), nullptr, path, "T"), SaveResult::Failed);
    EXPECT_EQ(ReadFile(path), "old");
}

// Python's csv module reads the export: every field, line breaks included.
TEST(Formats, CsvReadByPython) {
    // The test is skipped rather than failed where python3 or its csv module cannot be run.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    const std::string path = dir.File("r.csv");
    // CSV ignores the title, so an empty one is passed.
    ASSERT_EQ(WriteExportFile(ExportFormat::Csv, Tricky(), All(), nullptr, path, ""), SaveResult::Ok);
    // Each field as hex of its UTF-8, one row a line.
    const std::string command = "python3 -c 'import csv,sys\n"
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
                                "  for row in csv.reader(f):\n"
                                "    print(\" \".join(v.encode(\"utf-8\").hex() or \"-\" for v in row))' " +
                                path;
    // Runs the script with the file path as its argument and collects all of its output.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // A nonzero status means the Python script failed, and its output goes into the failure
    // message.
    ASSERT_EQ(::pclose(pipe), 0) << out;

    // Builds the same line the script prints: the lowercase hex of each field's bytes, "-" for an
    // empty field, fields separated by spaces. For example, "Age" gives 416765.
    auto hexRow = [](const std::vector<std::string>& fields) {
        std::string line;
        for (const std::string& f : fields) {
            if (!line.empty()) line.push_back(' ');
            if (f.empty()) line.push_back('-');
            for (const char c : f) {
                static const char kHex[] = "0123456789abcdef";
                // The cast to unsigned char keeps bytes above 0x7F from giving a negative table
                // index.
                line.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
                line.push_back(kHex[static_cast<unsigned char>(c) & 15]);
            }
        }
        return line + "\n";
    };
    const std::vector<std::string> header = {
        "First Name", "Middle Name", "Last Name",  "Nick Name",    "Age",          "Birthdate",           "Gender",
        "Preference", "Eye Color",   "Hair Color", "Race/Species", "Original Story", "Significant Partner", "Notes"};
    // The fields as Python reads them back, in header order, with notes line breaks as bare LF and
    // the gender bytes in UTF-8.
    const std::vector<std::string> first = {"Zo\xC3\xAB \"Z\"", "a,b;c",   "<O'Neil & Co>",
                                            "*Bob*",            "# 1",     "1. May",
                                            "\xE2\x82\xAC\xC5\x93", "n/a", "[x](y)",
                                            "<b>",              "elf_kin", "Sea",
                                            " spaced ",         "one, \"two\"\nthree\n\n  indented & <i>\n"};
    // In record 2 only the first and last names are set, so the other twelve fields print as "-".
    std::vector<std::string> second(14);
    second[0] = "n/a";
    second[2] = "Lee";
    EXPECT_EQ(out, hexRow(header) + hexRow(first) + hexRow(second));
}

}  // namespace
