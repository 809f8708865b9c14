#pragma once
// What the system says of the command line and the current folder, as the
// roster library's paths want them: Linux's bytes as they are, Windows's
// UTF-16 as UTF-8 (ProgramArgsPosix.cpp, ProgramArgsWindows.cpp).
#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A relative name made absolute with the current folder's own bytes, not
// with the toolkit's idea of them.
std::string AbsolutePath(const std::string& path);
