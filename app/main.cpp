#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TarnApp::Options options;
    std::string error;
    if (!TarnApp::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "tarn: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(TarnApp::UsageText(), stdout);
        return 0;
    }
    return TarnApp::Run(options);
}
