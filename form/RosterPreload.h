#pragma once
// The roster file named on the command line, read on a thread of its own
// while the toolkit starts and the window is built: a large roster then takes
// nothing from the start-up a user waits for. Opening that file takes what
// the thread read, if the file has not changed since.
#include <memory>
#include <string>

#include "Roster.h"
#include "SortedLines.h"

struct PreloadedRoster {
    Roster roster;      // read, with its list of everyone (last name first)
    SortedLines order;  // that list in the character list's order
    bool holdsMarker = false;  // FormModel::HoldsMarkerCharacter of the roster
};

namespace preload {

// Starts reading the roster file at `path`, unless a read is under way or
// waiting to be taken.
void Start(const std::string& path);

// What the read gave, when it read this very `path` without fault and the
// file is still what it read (else null: the caller reads the file itself).
// Waits for the read to end; the read is over either way.
std::unique_ptr<PreloadedRoster> Take(const std::string& path);

// Waits for a read under way to end; what it read stays to be taken.
void Wait();

// Drops what was read and not taken (waiting for the read to end).
void Discard();

}  // namespace preload
