/*
 * Tests three update-check helpers, each against a table of cases. The first reads a version
 * file's text: it takes the first quoted value after each of the two keys, in either order and
 * across line breaks, and leaves the result unchanged when the read fails. The second decides
 * whether an offered version is newer by comparing the text, ignoring case. The third accepts only
 * a single plain file name for an installer.
 */
#include <gtest/gtest.h>

#include <string>

#include "VersionFile.h"

namespace {

// One read case: the input text, whether the read should succeed, and the two values expected only
// when it does. `what` labels any failure message.
struct ReadCase {
    const char* what;
    std::string text;
    bool ok;
    std::string version;
    std::string installer;
};

TEST(VersionFileTest, ReadsEachKeysFirstQuotedValue) {
    // This is 300 nines, longer than the read keeps, so the "cut to 259" case expects only the
    // first 259 of them.
    const std::string longValue(300, '9');
    const ReadCase cases[] = {
        {"one line each", "Version: \"2.1.1.2\"\r\nFilename: \"setup_2112.exe\"\r\n", true, "2.1.1.2", "setup_2112.exe"},
        {"Filename first", "Filename: \"s.bin\"\nVersion: \"3\"\n", true, "3", "s.bin"},
        {"first occurrence wins", "Version: \"1\" Version: \"2\" Filename: \"a\" Filename: \"b\"", true, "1", "a"},
        {"quote on a later line", "Version:\r\n\r\n   \"2.0\"\r\nFilename:\"x y\"", true, "2.0", "x y"},
        {"other text ignored", "# update\nName: \"TVKR\"\nVersion: \"4\" (stable)\nFilename: \"i\"\n", true, "4", "i"},
        {"empty values", "Version: \"\"Filename: \"\"", true, "", ""},
        {"cut to 259", "Version: \"" + longValue + "\"\nFilename: \"f\"", true, std::string(259, '9'), "f"},
        {"no Version", "Filename: \"setup.bin\"\n", false, "", ""},
        {"no Filename", "Version: \"9\"\n", false, "", ""},
        {"no opening quote", "Version: 9\nFilename: f\n", false, "", ""},
        {"no closing quote", "Filename: \"f\"\nVersion: \"9\n", false, "", ""},
        {"an error page", "<html><body><h1>404 Not Found</h1></body></html>", false, "", ""},
        {"empty file", "", false, "", ""},
    };
    for (const ReadCase& c : cases) {
        // Starts from known values so that a failed read can be shown to leave them as they were.
        // A fresh object for each case keeps one case's result out of the next.
        VersionFile read{"before", "before"};
        EXPECT_EQ(ReadVersionText(c.text, read), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(read.version, c.version) << c.what;
            EXPECT_EQ(read.installer, c.installer) << c.what;
        } else {
            EXPECT_EQ(read.version, "before") << c.what << ": a failed read changes nothing";
        }
    }
}

TEST(VersionFileTest, NewerComparesVersionsAsTextIgnoringCase) {
    struct Case {
        const char* running;
        const char* offered;
        bool newer;
    };
    const Case cases[] = {
        {"2.1.1.1", "2.1.1.2", true},   {"2.1.1.1", "2.1.1.10", true}, {"2.1.1.1", "2.1.1.1", false},
        {"2.1.1.1", "2.1.1.0", false},  {"2.1.1.1", "2.1.1", false},
        {"2.1.1.9", "2.1.1.10", false},  // text order, not numeric
        {"2.1.1.1a", "2.1.1.1A", false}, {"2.1.1.1A", "2.1.1.1a", false}, {"2.1.1.1a", "2.1.1.1B", true},
        {"2.1.1.1", "", false},          {"", "0", true},
        {"2.1.1.1", "2.1.1.1\xE9", true},  // bytes above ASCII sort after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.running, c.offered), c.newer) << c.running << " against " << c.offered;
}

// Accepted names may hold spaces, inner dots and repeated extensions.
TEST(VersionFileTest, InstallerMustBeAPlainFileName) {
    const char* accepted[] = {"setup_2112.exe", "tvkr-2.1.1.2.deb", "Setup 2.run", "a..b", "tvkr.tvkr.zip"};
    for (const char* name : accepted) EXPECT_TRUE(IsPlainInstallerName(name)) << name;
    // These are std::string rather than const char* so that the three-byte name with an embedded
    // NUL keeps its length; as a C string it would stop at the NUL and test only "a". The refused
    // names cover empty and dot names, slashes, backslashes, a leading dot, control characters,
    // and the .tvkr and .qmnp endings in either case.
    const std::string refused[] = {
        "",       ".",        "..",          "../../.bashrc",  "/etc/passwd", "dir/setup.bin",
        "a\\b",   ".bashrc",  "set\nup",     std::string("a\0b", 3), "tab\there", "del\x7F",
        "save.tvkr", "MASTER.QMNP",
    };
    for (const std::string& name : refused) EXPECT_FALSE(IsPlainInstallerName(name)) << name;
}

}  // namespace
