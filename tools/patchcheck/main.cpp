// lr_patchcheck ASSETS_DIR: checks every track patch under ASSETS_DIR/patches. Prints one line per fault and exits
// with 1, or prints a one-line summary and exits with 0 when the content is clean.
#include <cstdio>
#include <string>

#include "tools/patchcheck/ContentCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR\n", argc > 0 ? argv[0] : "lr_patchcheck");
        return 2;
    }
    const lr::ContentReport report = lr::CheckContent(argv[1]);
    for (const std::string& fault : report.faults) std::printf("%s\n", fault.c_str());
    if (!report.faults.empty()) return 1;
    std::string tutorials;
    if (report.tutorials == 1) {
        tutorials = "; the tutorial played through as its hints say";
    } else if (report.tutorials > 1) {
        tutorials = "; " + std::to_string(report.tutorials) + " tutorials played through as their hints say";
    }
    std::printf("content ok: %d patches, %d obstacle groups, each with a way through at %d speeds%s\n", report.patches,
                report.groups, report.speeds, tutorials.c_str());
    return 0;
}
