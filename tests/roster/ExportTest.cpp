// The readable export and the plain dump, byte for byte.
#include <gtest/gtest.h>

#include "RosterExport.h"
#include "TestUtil.h"

using testutil::ReadFile;
using testutil::Rec;
using testutil::TempDir;

namespace {

// This separator frames the header and closes every record block.
const std::string kSep = "-----------------------------------------------";

// The header is separator, path, separator, then an empty line, all with CR LF.
std::string Header(const std::string& path) { return kSep + "\r\n" + path + "\r\n" + kSep + "\r\n\r\n"; }
// Each record gets this footer even when no block of it is written.
std::string Footer() { return "\r\n" + kSep + "\r\n\r\n"; }

Roster Sample() {
    Roster r;
    // Fields in file order: first, middle, last, nick, age, birthdate, eye,
    // hair, story, partner, gender, preference, race.
    r.AppendRecord(Rec(1, {"Ann", "May", "Lee", "Annie", "30", "1 May", "grey", "red", "Sea", "Bo", "f", "m", "elf"},
                       "one\r\ntwo\nthree", "TOVIK1"));
    r.AppendRecord(Rec(2, {"n/a", "", "N/A"}));
    return r;
}

TEST(Export, AllBlocksInOrder) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    ExportFlags all;
    all.fill(true);
    ASSERT_EQ(WriteExport(Sample(), all, path), SaveResult::Ok);
    // Blocks follow their own order, not file order. Each LF in the notes is written as CR LF, and
    // empty notes still end with a line end.
    const std::string expected = Header(path) +
                                 "Name: Ann May Lee\r\nNickname: Annie\r\nAge: 30\r\nBirthdate: 1 May\r\n"
                                 "Gender: f\r\nPreference: m\r\nEye Color: grey\r\nHair Color: red\r\n"
                                 "Race/Species: elf\r\nOriginal Story: Sea\r\nSignificant Partner: Bo\r\n"
                                 "Notes:\r\none\r\ntwo\r\nthree\r\n" + Footer() +
                                 "Name:  N/A\r\nNickname: \r\nAge: \r\nBirthdate: \r\nGender: \r\nPreference: \r\n"
                                 "Eye Color: \r\nHair Color: \r\nRace/Species: \r\nOriginal Story: \r\n"
                                 "Significant Partner: \r\nNotes:\r\n\r\n" + Footer();
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(Export, FlagsChooseBlocks) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    ExportFlags none{};
    ASSERT_EQ(WriteExport(Sample(), none, path), SaveResult::Ok);
    // With no flags set, only the header and one footer per record remain.
    EXPECT_EQ(ReadFile(path), Header(path) + Footer() + Footer());

    ExportFlags some{};
    // Flag indexes follow the export's block order, from name at 0 to notes at 11.
    some[1] = some[9] = some[11] = true;  // nickname, story, notes
    ASSERT_EQ(WriteExport(Sample(), some, path), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), Header(path) + "Nickname: Annie\r\nOriginal Story: Sea\r\nNotes:\r\none\r\ntwo\r\nthree\r\n" +
                                  Footer() + "Nickname: \r\nOriginal Story: \r\nNotes:\r\n\r\n" + Footer());

    ASSERT_EQ(WriteExport(Roster(), none, path), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), Header(path));
    // A missing folder makes the write fail.
    EXPECT_EQ(WriteExport(Sample(), none, dir.File("none/out.txt")), SaveResult::Failed);
}

TEST(Export, NameLineLeavesOutNa) {
    struct Case {
        std::vector<std::string> names;  // first, middle, last
        const char* line;
    };
    // Each name is followed by one blank, except the last. A name that is exactly lowercase "n/a"
    // is left out together with its blank. For example, "Ann", "", "n/a" gives "Ann" + " " + "" +
    // " ", which is "Ann" and two blanks.
    const Case cases[] = {
        {{"Ann", "May", "Lee"}, "Name: Ann May Lee"}, {{"n/a", "n/a", "n/a"}, "Name: "},
        {{"Ann", "n/a", "Lee"}, "Name: Ann Lee"},    {{"Ann", "", "n/a"}, "Name: Ann  "},
        {{"", "", "Lee"}, "Name:   Lee"},             {{"N/A", "N/a", "n/A"}, "Name: N/A N/a n/A"},
    };
    TempDir dir;
    const std::string path = dir.File("n.txt");
    ExportFlags nameOnly{};
    nameOnly[0] = true;
    for (const Case& c : cases) {
        Roster r;
        r.AppendRecord(Rec(1, c.names));
        ASSERT_EQ(WriteExport(r, nameOnly, path), SaveResult::Ok);
        EXPECT_EQ(ReadFile(path), Header(path) + c.line + "\r\n" + Footer()) << c.line;
    }
}

TEST(TextDump, EveryFieldPlain) {
    TempDir dir;
    const std::string path = dir.File("TovikFileTextDump.txt");
    // An empty roster dumps just its count.
    ASSERT_EQ(Roster().WriteTextDump(path), SaveResult::Ok);
    EXPECT_EQ(ReadFile(path), "0\r\n");

    ASSERT_EQ(Sample().WriteTextDump(path), SaveResult::Ok);  // overwrites
    // The dump has the count, then for each record its number, the thirteen fields in file order,
    // the ID, and the notes ending with byte 0x02 and CR LF.
    EXPECT_EQ(ReadFile(path),
              "2\r\n"
              "1\r\nAnn\r\nMay\r\nLee\r\nAnnie\r\n30\r\n1 May\r\ngrey\r\nred\r\nSea\r\nBo\r\nf\r\nm\r\nelf\r\nTOVIK1\r\n"
              "one\r\ntwo\r\nthree\x02\r\n"
              "2\r\nn/a\r\n\r\nN/A\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x02\r\n");
    EXPECT_EQ(Sample().WriteTextDump(dir.File("none/dump.txt")), SaveResult::Failed);
}

}  // namespace
