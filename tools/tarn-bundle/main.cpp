#include <iostream>
#include <string>

#include "tarn/tools/cli/CommandLine.h"
#include "tarn/tools/tarn-bundle/BundleBuild.h"

int main(int argc, char** argv) {
    CLI::App app;
    TarnCli::Configure(app, {"tarn-bundle",
                             "Builds asset bundles from content folders and publishes them with the custom manifest.",
                             {},
                             {{0, "done"}, {1, "the build or the manifest failed (a message says why)"},
                              {2, "the command line was not understood"}}});
    app.require_subcommand(1);

    // CLI11 keeps references to these strings and fills them while parsing, so they must outlive
    // the Parse call.
    std::string config, out, manifest;
    auto* build = app.add_subcommand("build", "Build the bundles a configuration lists, and their manifest");
    build->add_option("--config", config, "Bundle configuration (JSON)")->type_name("FILE")->required();
    build->add_option("--out", out, "Folder to publish into")->type_name("DIR")->required();
    auto* inspect = app.add_subcommand("inspect", "Print what a published manifest lists");
    inspect->add_option("manifest", manifest, "The manifest file")->type_name("MANIFEST")->required();

    if (auto exit = TarnCli::Parse(app, {argv + 1, argv + argc}, std::cout, std::cerr)) return *exit;

    // Exactly one subcommand is required, so a command line that parsed without inspect is a
    // build.
    if (*inspect) return TarnBundle::Inspect(manifest, std::cout, std::cerr);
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
