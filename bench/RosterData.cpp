/*
 * Generates synthetic character records from one Mersenne Twister seeded by the caller, so with
 * the same standard library a seed and shape give the same records. Names are alternating onset
 * and vowel chunks, cut to length and capitalised. Notes are wrapped words with CR LF breaks and
 * run longer for LongNotes. Stories come from sixty fixed seeds, so many characters share one.
 * MakeCharacters numbers its records from 1, while MakeCharacter and MakeName each start a fresh
 * generator.
 */
#include "RosterData.h"

#include <random>

namespace benchdata {
namespace {

using Rng = std::mt19937;

// Gives an index from 0 to n - 1; n must be non-zero, or n - 1 wraps.
size_t Pick(Rng& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
int Between(Rng& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
// Chance(rng, 30) holds for draws 1 to 30 out of 1 to 100, that is thirty percent.
bool Chance(Rng& rng, int percent) { return Between(rng, 1, 100) <= percent; }

const char* const kOnsets[] = {"b", "br", "c", "ch", "d", "dr", "f", "g", "gr", "h", "j", "k", "l", "m", "n",
                               "p", "r", "s", "sh", "st", "t", "th", "tr", "v", "w", "z"};
const char* const kVowels[] = {"a", "e", "i", "o", "u", "ae", "ea", "ie", "y", "ou"};
// Windows-1252: e acute, o diaeresis, n tilde, a ring, i acute.
const char kAccented[] = {'\xe9', '\xf6', '\xf1', '\xe5', '\xed'};

std::string Name(Rng& rng) {
    const size_t letters = static_cast<size_t>(Between(rng, 5, 12));
    std::string name;
    // A 30 percent chance that the name opens with a vowel chunk.
    bool vowel = Chance(rng, 30);
    while (name.size() < letters) {
        name += vowel ? kVowels[Pick(rng, std::size(kVowels))] : kOnsets[Pick(rng, std::size(kOnsets))];
        vowel = !vowel;
    }
    // Chunks are one or two letters, so the loop can overshoot by one. With letters 5, 'st', 'ou',
    // 'th' give 'stouth', cut to 'stout'.
    name.resize(letters);
    // Pick of letters - 1, plus one, lands in 1 to letters - 1. The first letter is never
    // replaced, so it stays a lowercase ASCII letter for the capitalisation below.
    if (Chance(rng, 3)) name[Pick(rng, letters - 1) + 1] = kAccented[Pick(rng, std::size(kAccented))];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string LastName(Rng& rng) {
    std::string name = Name(rng);
    if (Chance(rng, 4)) {  // O'Dell, D'Arcy: still 5 to 12 letters
        name.pop_back();
        name = (Chance(rng, 50) ? "O'" : "D'") + name;
    }
    return name;
}

std::string Word(Rng& rng) {
    std::string w;
    // One to four lowercase onset-vowel pairs, so Notes can capitalise w[0] by offset.
    for (int i = Between(rng, 1, 4); i > 0; --i) {
        w += kOnsets[Pick(rng, std::size(kOnsets))];
        w += kVowels[Pick(rng, std::size(kVowels))];
    }
    return w;
}

// Sentences of plain words, broken into lines of 40 to 120 characters and now
// and then an empty line, with CR LF as the form keeps line breaks.
std::string Notes(Rng& rng, size_t maxBytes) {
    // target runs from 0 to maxBytes. Writing stops once fewer than 12 bytes remain below it, so a
    // target of 12 or less gives empty notes, and the last word may pass the target.
    const size_t target = static_cast<size_t>(Between(rng, 0, static_cast<int>(maxBytes)));
    std::string notes;
    size_t lineStart = 0;
    size_t lineLength = static_cast<size_t>(Between(rng, 40, 120));
    bool sentenceStart = true;
    while (notes.size() + 12 < target) {
        std::string w = Word(rng);
        if (sentenceStart) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        // About one word in eight ends a sentence; that chooses '. ' and capitalises the next
        // word.
        sentenceStart = Chance(rng, 12);
        notes += w;
        notes += sentenceStart ? ". " : (Chance(rng, 8) ? ", " : " ");
        if (notes.size() - lineStart > lineLength) {
            // Every separator ends in a space, so this swaps the space for CR LF and keeps any '.'
            // or ','.
            notes.pop_back();
            notes += Chance(rng, 15) ? "\r\n\r\n" : "\r\n";
            lineStart = notes.size();
            lineLength = static_cast<size_t>(Between(rng, 40, 120));
        }
    }
    while (!notes.empty() && (notes.back() == ' ' || notes.back() == '\n' || notes.back() == '\r')) notes.pop_back();
    return notes;
}

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
                               "September", "October", "November", "December"};
const char* const kColours[] = {"brown", "blue", "green", "grey", "hazel", "amber", "black", "red", "auburn",
                                "silver", "violet", "gold"};
const char* const kGenders[] = {"Female", "Male", "Non-binary", "female", "male", "n/a"};
const char* const kPreferences[] = {"Women", "Men", "Everyone", "Undecided", "n/a", "Asexual"};
const char* const kRaces[] = {"Human", "Elf", "Half-elf", "Dwarf", "Dragon", "Android", "Merfolk", "Fae",
                              "Vampire", "Werewolf", "Ghost"};
const char* const kStoryWords[] = {"Salt", "Road", "Glass", "Water", "Ember", "Court", "Iron", "Crown", "Winter",
                                   "Harbour", "Ash", "Moon", "River", "Thorn", "Silver", "Tide", "Hollow", "Star"};

std::string Story(Rng& rng) {
    if (Chance(rng, 10)) return "n/a";
    // Sixty stories, shared by many characters; the odd one typed in lower case.
    Rng storyRng(static_cast<uint32_t>(Pick(rng, 60)) + 1000);
    std::string story = std::string("The ") + kStoryWords[Pick(storyRng, std::size(kStoryWords))] + " " +
                        kStoryWords[Pick(storyRng, std::size(kStoryWords))];
    if (Chance(rng, 5)) {
        // Lowercases ASCII capitals only, so 'The Salt Road' becomes 'the salt road'.
        for (char& c : story) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return story;
}

CharacterRecord Character(Rng& rng, Shape shape) {
    CharacterRecord c;
    c.SetFirstName(Name(rng));
    c.SetMiddleName(Chance(rng, 40) ? Name(rng) : "");
    c.SetLastName(LastName(rng));
    // Half get 'n/a'; of the rest, 30 percent are empty and the others get a name.
    c.SetNickName(Chance(rng, 50) ? "n/a" : Chance(rng, 30) ? "" : Name(rng));
    c.SetAge(Chance(rng, 10) ? "unknown" : std::to_string(Between(rng, 8, 300)));
    // Days 1 to 28 exist in every month.
    c.SetBirthdate(Chance(rng, 30) ? "n/a"
                                   : std::to_string(Between(rng, 1, 28)) + " " + kMonths[Pick(rng, 12)] + " " +
                                         std::to_string(Between(rng, 900, 2400)));
    c.SetEyeColor(kColours[Pick(rng, std::size(kColours))]);
    c.SetHairColor(kColours[Pick(rng, std::size(kColours))]);
    c.SetOriginalStory(Story(rng));
    c.SetPartner(Chance(rng, 55) ? "n/a" : Name(rng) + " " + LastName(rng));
    c.SetGender(kGenders[Pick(rng, std::size(kGenders))]);
    c.SetPreference(kPreferences[Pick(rng, std::size(kPreferences))]);
    c.SetRace(kRaces[Pick(rng, std::size(kRaces))]);
    // LongNotes notes run up to 2048 bytes, other shapes up to 200.
    c.SetNotes(Notes(rng, shape == Shape::LongNotes ? 2048 : 200));
    return c;
}

}  // namespace

const char* ShapeName(Shape shape) { return shape == Shape::LongNotes ? "notes_2k" : "notes_200"; }

// Numbers the records 1 to count in the order they are generated.
std::vector<CharacterRecord> MakeCharacters(int count, Shape shape, uint32_t seed) {
    Rng rng(seed);
    std::vector<CharacterRecord> characters;
    characters.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        characters.push_back(Character(rng, shape));
        characters.back().SetNumber(i);
    }
    return characters;
}

// Draws from a fresh generator on seed and does not set a number.
CharacterRecord MakeCharacter(uint32_t seed, Shape shape) {
    Rng rng(seed);
    return Character(rng, shape);
}

std::string MakeName(uint32_t seed) {
    Rng rng(seed);
    return Name(rng);
}

}  // namespace benchdata
