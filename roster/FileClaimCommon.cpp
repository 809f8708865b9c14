// FileClaim's steps that are the same on every system; the locks themselves
// are in FileClaim.cpp and FileClaimWindows.cpp.
#include <utility>

#include "FileClaim.h"

namespace fileio {

bool FileClaim::MoveTo(int folderFd, const std::string& key, const std::string& note, Lock& held) {
    if (held.fd >= 0 && held.key == key) return true;
    Lock taken;
    if (Take(folderFd, key, note, taken) != Result::Claimed) return false;
    Drop(held);
    held = std::exchange(taken, Lock());
    return true;
}

}  // namespace fileio
