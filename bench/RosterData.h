#pragma once
// Rosters that look like the ones people keep, made from a fixed seed so that
// every run measures the same bytes: names of 5 to 12 letters (a few with an
// apostrophe or an accented letter), stories shared by many characters, most
// nick names and partners "n/a", and notes of a few lines.
#include <cstdint>
#include <string>
#include <vector>

#include "CharacterRecord.h"

namespace benchdata {

// The two kinds of roster measured: notes of 0 to 2 KB (people who write
// backstories) and notes of 0 to 200 bytes (a line or two, or none).
enum class Shape { LongNotes, ShortNotes };
inline constexpr Shape kShapes[] = {Shape::LongNotes, Shape::ShortNotes};
const char* ShapeName(Shape shape);

// `count` characters numbered 1..count, the same for the same arguments.
std::vector<CharacterRecord> MakeCharacters(int count, Shape shape, uint32_t seed = 20240611);

// One more character like those, for a benchmark that adds or edits.
CharacterRecord MakeCharacter(uint32_t seed, Shape shape);

// A name of 5 to 12 letters, the first a capital.
std::string MakeName(uint32_t seed);

}  // namespace benchdata
