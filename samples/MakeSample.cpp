// Writes the sample roster samples/Sample.tvkr with the program's own writer.
//   make_sample PATH          write it
//   make_sample --check PATH  fail unless PATH holds exactly those bytes
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Roster.h"
#include "RosterFile.h"

namespace {

// One sample character as text. MakeRoster copies the thirteen members from first to race into the
// record's fields in this order, and stores notes separately.
struct Character {
    const char* first;
    const char* middle;
    const char* last;
    const char* nick;
    const char* age;
    const char* birthdate;
    const char* eyes;
    const char* hair;
    const char* story;
    const char* partner;
    const char* gender;
    const char* preference;
    const char* race;
    const char* notes;  // line breaks as CR LF, as the form keeps them
};

// Text is Windows-1252: "\xeb" is e with diaeresis.
const Character kCharacters[] = {
    {"Maren", "Ilse", "Tollgrave", "Mare", "34", "3 Thawmonth", "grey", "black", "The Salt Road", "Ansel Brook",
     "Female", "Men", "Human",
     "Keeps the lighthouse at Cape Wend.\r\nLost her left hand to a rope winch.\r\nWrites to her sister every new moon."},
    {"Ansel", "", "Brook", "n/a", "37", "n/a", "brown", "brown", "The Salt Road", "Maren Tollgrave", "Male", "Women",
     "Human", "Ferryman; owes money to half the harbour."},
    {"Quillon", "", "Vey", "Quill", "112", "unknown", "amber", "silver", "Glasswater", "n/a", "Male", "Undecided",
     "Half-elf", ""},
    {"Sefa", "Rin", "Arrowind", "", "19", "30 Leafturn", "green", "red", "Glasswater", "Quillon Vey", "Female", "Women",
     "Human", "Apprentice glassblower."},
    {"Tamsin", "", "O'Darragh", "Tam", "27", "11 Frostfall", "blue", "auburn", "Ember Courts", "n/a", "Non-binary",
     "Everyone", "Fae", ""},
    {"Dobrin", "", "Kastel", "n/a", "52", "n/a", "black", "none", "Ember Courts", "Liesel Marrow", "Male", "Women",
     "Dwarf", "Smith to the Ember Court.\r\nHates stairs."},
    {"Zo\xeb", "", "Farrant", "Zee", "8", "1 Sowing", "hazel", "brown", "glasswater", "n/a", "Female", "n/a", "Human",
     "Sefa's cousin. Follows her everywhere."},
    {"Pell", "", "Underhay", "N/A", "n/a", "n/a", "n/a", "n/a", "n/a", "n/a", "n/a", "n/a", "Ghost",
     "Not yet placed in any story."},
};

// Builds the roster in memory only. Characters are numbered from 1 in table order, so reordering
// kCharacters changes the bytes written.
Roster MakeRoster(const std::string& path) {
    Roster roster;
    // Save writes to this path. main passes the path given on the command line.
    roster.SetFilePath(path);
    int32_t number = 0;
    for (const Character& c : kCharacters) {
        CharacterRecord r;
        r.SetNumber(++number);
        const char* fields[] = {c.first, c.middle, c.last,  c.nick,   c.age,        c.birthdate, c.eyes,
                                c.hair,  c.story,  c.partner, c.gender, c.preference, c.race};
        // Relies on RecordField values 0 to 12 naming the fields in the same order as the fields
        // array. Reordering either one moves text into the wrong field.
        for (size_t f = 0; f < std::size(fields); ++f) r.Field(static_cast<RecordField>(f)) = fields[f];
        r.SetNotes(c.notes);
        roster.AppendRecord(r);
    }
    return roster;
}

}  // namespace

int main(int argc, char** argv) {
    // --check needs exactly three arguments. With a single path argument the program writes
    // instead.
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] PATH\n", argv[0]);
        return 2;
    }
    // In both modes the path is the last argument.
    const std::string path = argv[argc - 1];
    Roster roster = MakeRoster(path);
    // Exit codes are 0 when saved, 1 when the save failed, and 2 for bad usage.
    if (!check) return roster.Save() == SaveResult::Ok ? 0 : 1;

    std::ifstream in(path, std::ios::binary);
    // Reads the file as raw bytes. A missing or unreadable file reads as empty and is compared
    // like any other content.
    const std::string onDisk((std::istreambuf_iterator<char>(in)), {});
    // Compares against what Serialize makes for the same records, with the master flag taken from
    // the path and no lock or password. Because Save is not called, the check writes nothing.
    if (onDisk != rosterfile::Serialize(roster.Records(), Roster::IsMasterPath(path), false, "")) {
        std::fprintf(stderr, "%s is not what make_sample writes; run make_sample %s\n", path.c_str(), path.c_str());
        return 1;
    }
    return 0;
}
