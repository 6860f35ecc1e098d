// tarn-schema: writes the JSON Schemas of the content files, made from the field visitors that
// read them, and index.json, which names the files each schema is for (first match wins). It
// describes every component the program registers (the game's, the demos' and the samples'), so
// it is built here, beside the program, where all of them are visible.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tarn/app/demos/DemoComponents.h"
#include "tarn/app/samples/SampleCatalog.h"
#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/engine/content/JsonSchema.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/VectorSprite.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/TextConfig.h"
#include "tarn/framework/core/TextData.h"
#include "tarn/framework/devtools/RedmineConfig.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/InitializeObjectData.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/services/AdNetworkConfig.h"
#include "tarn/game/level/StageLayout.h"
#include "tarn/game/level/StageTheme.h"
#include "tarn/game/services/ShareConfig.h"
#include "tarn/tools/cli/CommandLine.h"
#include "tarn/tools/tarn-bundle/BundleBuild.h"
#include "tarn/tools/tarn-ramp/Ramp.h"

namespace {

// One row of the table behind index.json: a schema and the files it applies to. Rows are tried in
// order, so a row's place in the table is part of its meaning.
struct SchemaFile {
    std::string name;                // file name without ".schema.json"
    std::vector<std::string> files;  // content-relative patterns ('*' also crosses '/')
    nlohmann::json schema;           // null: these files have no schema yet (and are not checked)
};

// Builds the row for a content file that has a schema of its own, taking the schema from T's field
// visitor. The resource path serves twice: "Resources/GameConfig" gives the pattern
// "Resources/GameConfig.json" and the name "Resources.GameConfig".
template <class T>
SchemaFile Config(const std::string& resource) {
    std::string name = resource;
    // The name becomes a file name directly inside the output folder, so a slash left in it would
    // point to a subfolder that nobody creates.
    for (char& c : name)
        if (c == '/') c = '.';
    return {name, {resource + ".json"}, Engine::SchemaOf<T>()};
}

std::vector<SchemaFile> AllSchemas() {
    return {
        Config<Tarn::GameConfig>("Resources/GameConfig"),
        Config<Tarn::DebugConfig>("Resources/DebugConfig"),
        Config<Tarn::AdNetworkConfig>("Resources/AdNetworkConfig"),
        Config<Tarn::ShareConfig>("Resources/ShareConfig"),
        Config<Tarn::StageThemes>("Resources/StageThemes"),
        Config<Tarn::StageLayouts>("Resources/StageLayouts"),
        Config<QV::BasicConfig>("Resources/QV.Basic.Config"),
        Config<QV::Text::TextConfig>("Resources/QV.Text.Config"),
        Config<QV::Network::NetworkConfig>("Resources/QV.Network.Config"),
        Config<QV::AssetBundle::AssetBundleConfig>("Resources/QV.AssetBundle.Config"),
        Config<QV::Redmine::RedmineConfig>("Resources/QV.Redmine.Config"),
        Config<Tarn::StageMaster>("Resources/MasterData/StageMaster"),
        Config<Tarn::GimmickMaster>("Resources/MasterData/GimmickMaster"),
        Config<QV::Text::TextList>("Resources/Text/LocalTextList"),
        Config<Tarn::InitializeObjectData>("config/InitializeObjectData"),
        {"material", {"demo/materials/*.json", "templates/*Materials/*.json"}, Engine::SchemaOf<Engine::Material>()},
        {"animator", {"templates/*Animators/*.json"}, Engine::SchemaOf<Engine::AnimatorController>()},
        {"mesh", {"demo/meshes/*.json", "templates/*Meshes/*.json"}, Engine::Mesh::DescriptionSchema()},
        {"sprite", {"*.sprite.json"}, Engine::VectorSprite::DescriptionSchema()},
        {"fonts", {"ui/fonts.json"}, Engine::FontLibrary::ListSchema()},
        {"bundles", {"bundles/bundles.json"}, TarnBundle::BuildFileSchema()},
        // Inputs of tarn-ramp (docs/ramp.md).
        {"ramp", {"ramps/*.json"}, Engine::SchemaOf<TarnRamp::RampSpec>()},
        {"catalog", {"catalog/*.json", "demo/catalog/*.json"}, Engine::CatalogueSchema()},
        {"scene", {"scenes/*.json", "demo/scenes/*.json", "bundles/*/scenes/*.json"}, Engine::SceneSchema()},
        // The other resources are templates loaded by name.
        {"template", {"templates/*.json", "demo/templates/*.json", "Resources/*.json"}, Engine::TemplateSchema()},
    };
}

}  // namespace

// Registers the components, writes one schema file per row and finishes with the index. The exit
// codes match the list given to Configure: 0 when all is written, 1 at the first file that fails.
int main(int argc, char** argv) {
    CLI::App app;
    TarnCli::Configure(app, {"tarn-schema",
                             "Writes the JSON Schemas of the content files and index.json, which names the files "
                             "each one is for.",
                             {},
                             {{0, "written"}, {1, "a file could not be written"}, {2, "the command line was not understood"}}});
    std::string out;
    app.add_option("--out", out, "Folder to write into")->type_name("DIR")->required();
    // A value here means the run is already decided, for instance by a command line that was not
    // understood, and becomes the exit code. The program's own name is left out of the arguments.
    if (auto exit = TarnCli::Parse(app, {argv + 1, argv + argc}, std::cout, std::cerr)) return *exit;

    Engine::Runtime runtime;  // components are made (not placed) to read their defaults
    // Registration has to come before AllSchemas, which describes the components known at that
    // moment; one registered later would be absent from the schemas.
    Tarn::RegisterGameComponents();
    Demos::RegisterDemoComponents();
    Samples::RegisterSampleComponents();
    std::error_code ec;
    // The error code is not examined here: if the folder cannot be made, the first file written
    // into it fails and is reported with its path.
    std::filesystem::create_directories(out, ec);
    nlohmann::json index = nlohmann::json::array();
    for (auto& s : AllSchemas()) {
        if (s.schema.is_null()) {
            // The files are still listed, with a null schema, so that they match here and do not
            // fall through to a more general row further down.
            index.push_back({{"files", s.files}, {"schema", nullptr}});
            continue;
        }
        const std::string file = s.name + ".schema.json";
        std::ofstream f(out + "/" + file);
        // The schema is moved out because this is its last use; the row's name and patterns are
        // still needed below.
        f << Engine::SchemaDocument(std::move(s.schema), s.name).dump(2) << "\n";
        // One check covers opening, writing and flushing, because a stream that failed to open or
        // write stays in a failed state. Without the flush, an error in the buffered tail would
        // surface only in the destructor, unseen.
        if (!f.flush()) {
            std::cerr << "tarn-schema: cannot write " << out << "/" << file << "\n";
            return 1;
        }
        // Added after the file is known to be written, so the index does not name a schema that
        // failed.
        index.push_back({{"files", s.files}, {"schema", file}});
    }
    // Written last: a run that stops early leaves its finished schema files but does not touch
    // index.json.
    std::ofstream f(out + "/index.json");
    f << index.dump(2) << "\n";
    if (!f.flush()) {
        std::cerr << "tarn-schema: cannot write " << out << "/index.json\n";
        return 1;
    }
    return 0;
}
