#include <iostream>
#include <string>

#include "tools/tarn-bundle/BundleBuild.h"

namespace {

int Usage() {
    std::cerr << "usage: tarn-bundle build --config FILE --out DIR\n"
                 "       tarn-bundle inspect MANIFEST\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "inspect") {
        if (argc != 3) return Usage();
        return TarnBundle::Inspect(argv[2], std::cout, std::cerr);
    }
    if (command == "build") {
        std::string config, out;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if ((arg == "--config" || arg == "--out") && i + 1 < argc) {
                (arg == "--config" ? config : out) = argv[++i];
            } else {
                return Usage();
            }
        }
        if (config.empty() || out.empty()) return Usage();
        TarnBundle::BuildResult result;
        std::string error;
        if (!TarnBundle::Build(config, out, result, error)) {
            std::cerr << "tarn-bundle: " << error << "\n";
            return 1;
        }
        for (const auto& b : result.bundles) std::cout << "bundle " << b.name << " -> " << b.file << "\n";
        std::cout << "manifest -> " << result.manifest << "\n";
        return 0;
    }
    return Usage();
}
