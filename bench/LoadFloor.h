#pragma once
#include <string>

namespace benchdata {

// The floor of opening a roster: the file at `path` read into new memory and
// every byte unscrambled in one tight loop. False if it could not be read
// whole.
bool ReadAndUnscramble(const std::string& path);

}  // namespace benchdata
