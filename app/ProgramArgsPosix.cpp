/*
 * Passes the arguments through as the raw bytes the system gave, and makes a relative path
 * absolute by prefixing the working folder that getcwd reports.
 */
#include "ProgramArgs.h"

#include <unistd.h>

#include <cerrno>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> cwd(4096);
    // ERANGE means the buffer is too short, so it doubles from 4096 bytes; any other getcwd error
    // leaves the path relative.
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return path;
        cwd.resize(cwd.size() * 2);
    }
    return std::string(cwd.data()) + "/" + path;
}
