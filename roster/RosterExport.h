#pragma once
#include <array>
#include <string>

#include "Roster.h"

// Which blocks the export writes, in the order of the export options dialog:
// name, nickname, age, birthdate, gender, preference, eye colour, hair colour,
// race/species, original story, significant partner, notes.
using ExportFlags = std::array<bool, 12>;

// Writes the readable export of every character to `path` (CR LF line ends).
SaveResult WriteExport(const Roster& roster, const ExportFlags& flags, const std::string& path);
