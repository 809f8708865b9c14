#include <cstdio>
#include <vector>

#include "CBRAXApp.h"
#include "Texts.h"

wxIMPLEMENT_APP_NO_MAIN(CBRAXApp);

int main(int argc, char** argv) {
    const CommandLine& line = SetRawArguments(argc, argv);
    // Answered before the toolkit starts, so it needs no display.
    if (line.wantsHelp) {
        std::fputs(txt::kUsage, stdout);
        return 0;
    }
    // The toolkit sees its own options only: the file name is ours, and the
    // toolkit would warn about one that is not UTF-8.
    std::vector<char*> toolkitArgv{argv[0]};
    for (const std::string& option : line.toolkitOptions) toolkitArgv.push_back(const_cast<char*>(option.c_str()));
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    return wxEntry(toolkitArgc, toolkitArgv.data());
}
