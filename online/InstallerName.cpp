// The installer's names, the same on every system; the files themselves are
// in InstallerFile.cpp and InstallerFileWindows.cpp.
#include "InstallerFile.h"

std::string NumberedName(const std::string& name, unsigned n) {
    if (n == 0) return name;
    const std::string number = " (" + std::to_string(n) + ")";
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}
