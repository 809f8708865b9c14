#pragma once
#include <array>
#include <string>
#include <vector>

#include "Roster.h"

// Which blocks the export writes, in the order of the export options dialog:
// name, nickname, age, birthdate, gender, preference, eye colour, hair colour,
// race/species, original story, significant partner, notes.
using ExportFlags = std::array<bool, 12>;

// Writes the readable export of every character to `path` (CR LF line ends).
SaveResult WriteExport(const Roster& roster, const ExportFlags& flags, const std::string& path);
// The same for the characters `only` lists (record indexes, in that order;
// indexes past the last record are skipped), or for every character when
// `only` is null.
SaveResult WriteExport(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                       const std::string& path);
// The bytes WriteExport writes (Windows-1252, CR LF), with `heading` on the
// line where the file names its path.
std::string TextExportBytes(const Roster& roster, const ExportFlags& flags, const std::vector<size_t>* only,
                            const std::string& heading);
