/*
 * Turns a JSON build file into packed asset bundles and a manifest, prints the entries of a
 * manifest, and supplies the JSON schema of the build file. Build parses and checks the build
 * file, gathers the files of each bundle, works out which bundles need which, refuses cycles, and
 * only then writes the bundles and, last, the manifest. Bundles are known by their position in the
 * build file: `assets[i]` and `deps[i]` belong to `bundles[i]`. The helpers that can fail return
 * false with the reason in `error`, and their callers pass it up.
 */
#include "tarn/tools/tarn-bundle/BundleBuild.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "tarn/engine/content/Paths.h"
#include "tarn/engine/bundle/AssetBundleFormat.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"
#include "tarn/framework/assets/StringExtensions.h"

namespace fs = std::filesystem;
using Engine::AssetKind;
using Engine::Bytes;
using json = nlohmann::json;
using QV::AssetBundle::CustomAssetBundleManifest;
using QV::AssetBundle::StringExtensions;

namespace TarnBundle {

namespace {

struct Source {
    std::string folder;  // relative to the content root
    // When set, it applies to each file of the folder; when not, KindFromExtension decides file by
    // file.
    std::optional<AssetKind> kind;
};

// ReadBundle lower-cases the name and the dependencies, so they can be compared directly. The
// dependencies here are those the build file lists; Build adds the ones it finds in the assets.
struct BundleSpec {
    std::string name;
    std::vector<Source> sources;
    std::vector<std::string> dependencies;
    // Copied into the manifest entry; it changes neither what is packed nor where it is written.
    bool byPlatform = false;
};

// `contentRoot` is already joined to the folder of the build file. `platform` is the one publish
// setting with a default here; the others start from the loader's configuration.
struct BuildFile {
    std::string contentRoot;
    std::string folderName;
    std::string version;
    std::string platform = "Linux";
    std::string filenameExtension;
    std::string customManifestExtension;
    std::vector<BundleSpec> bundles;
};

// Three forms of one path. With the source folder "ui", the file icons/a.png in it has the name
// "icons/a", the relative path "ui/icons/a.png", and as `file` the same path with the content root
// in front.
struct Asset {
    std::string name;      // inside the bundle
    std::string relative;  // content-relative path
    std::string file;      // on disk
    AssetKind kind = AssetKind::Text;
};

bool ReadFile(const std::string& path, Bytes& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes, std::string& error) {
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the temporary
    // file fails and is reported below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written beside and renamed, so a server publishing the folder never serves half a file.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk only now, so a full
        // disk can first show here. The file must also be complete before the rename.
        out.close();
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot move " + temp + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// Turns the parser's exception into the false-and-`error` convention and puts the path in front,
// since the parser knows nothing of files.
bool ReadJson(const std::string& path, json& out, std::string& error) {
    Bytes bytes;
    if (!ReadFile(path, bytes, error)) return false;
    try {
        out = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

// A missing key is a success that leaves `out` as it was, so callers put the default there first.
// `where` is the place of the object: "b.json.bundles[0]" with the key "name" gives
// "b.json.bundles[0].name: expected a text".
bool Text(const json& obj, const char* key, std::string& out, const std::string& where, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        error = where + "." + key + ": expected a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Reports a misspelt key that would otherwise silently leave its default in force. It looks at one
// level only; nested objects are checked by the functions that read them.
bool CheckKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where, std::string& error) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) {
            error = where + ": unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

// Where the bundles are published: values the build file leaves out come from the loader's
// configuration asset, so that the published folder is where the game looks for it.
bool ReadPublishSettings(const json& doc, BuildFile& out, const std::string& where, std::string& error) {
    // Stays an empty object when the configuration asset does not exist, which makes the four
    // defaults below empty strings. An asset that exists but does not parse is an error.
    json config = json::object();
    const std::string configAsset = out.contentRoot + "/Resources/QV.AssetBundle.Config.json";
    if (fs::exists(configAsset) && !ReadJson(configAsset, config, error)) return false;
    auto fromConfig = [&](const char* key) {
        auto it = config.find(key);
        return it != config.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The configuration's values go in first and Text then overwrites those the build file gives,
    // so the build file wins. `platform` is not taken from the configuration and keeps "Linux"
    // unless the build file names another.
    out.folderName = fromConfig("assetBundleFolderName");
    out.version = fromConfig("defaultAssetVersion");
    out.filenameExtension = fromConfig("filenameExtension");
    out.customManifestExtension = fromConfig("customManifestExtension");
    if (!Text(doc, "folderName", out.folderName, where, error) || !Text(doc, "version", out.version, where, error) ||
        !Text(doc, "platform", out.platform, where, error) ||
        !Text(doc, "filenameExtension", out.filenameExtension, where, error) ||
        !Text(doc, "customManifestExtension", out.customManifestExtension, where, error))
        return false;
    using Field = std::pair<const char*, std::string*>;
    // Each of these becomes one folder level of the output path, so it must be a single name:
    // "1.0" can stand, "a/b" is refused. Empty is refused too, so folderName and version must come
    // from the build file or the configuration.
    for (auto [key, value] : {Field{"folderName", &out.folderName}, Field{"version", &out.version}, Field{"platform", &out.platform}}) {
        std::string clean;
        if (value->empty() || !Engine::CleanRelativePath(*value, clean, error) || clean != *value ||
            value->find('/') != std::string::npos) {
            // Replaces whatever CleanRelativePath put into `error`, so the message names the field
            // and its value.
            error = where + "." + key + ": \"" + *value + "\" is not a plain folder name";
            return false;
        }
    }
    // These are appended to file names and may be empty. A slash or ".." in them could move the
    // file to another folder.
    for (auto [key, value] : {Field{"filenameExtension", &out.filenameExtension},
                              Field{"customManifestExtension", &out.customManifestExtension}}) {
        if (value->find('/') != std::string::npos || value->find('\\') != std::string::npos ||
            value->find("..") != std::string::npos) {
            error = where + "." + key + ": \"" + *value + "\" may not hold a path";
            return false;
        }
    }
    return true;
}

// One entry of a bundle's "sources": a folder inside the content and, optionally, the kind of its files.
bool ReadSource(const json& s, Source& src, const std::string& sat, std::string& error) {
    if (!s.is_object() || !CheckKeys(s, {"folder", "kind"}, sat, error)) {
        // `error` is still empty when the entry was not an object, because CheckKeys did not run;
        // an unknown key has already left its own message.
        if (error.empty()) error = sat + ": expected {\"folder\": ..., \"kind\": ...}";
        return false;
    }
    std::string kind, clean, why;
    if (!Text(s, "folder", src.folder, sat, error) || !Text(s, "kind", kind, sat, error)) return false;
    if (!Engine::CleanRelativePath(src.folder, clean, why)) {
        error = sat + ".folder: " + why;
        return false;
    }
    // The cleaned spelling is kept because asset paths are built from it and later compared as
    // text with the strings in data files and the catalogue.
    src.folder = clean;
    // An empty "kind" counts as none given and leaves the choice to the file extensions.
    if (!kind.empty()) {
        src.kind = Engine::ParseAssetKind(kind);
        if (!src.kind) {
            error = sat + ".kind: \"" + kind + "\" is not Text, Config, Template, Texture, AudioClip or Scene";
            return false;
        }
    }
    return true;
}

// One entry of "bundles"; its name is lower-cased (manifests hold lower-case names, and lookups
// lower-case the asked name) and must not be taken yet.
bool ReadBundle(const json& b, BundleSpec& spec, std::set<std::string>& names, const std::string& at, std::string& error) {
    if (!b.is_object()) {
        error = at + ": expected an object";
        return false;
    }
    if (!CheckKeys(b, {"name", "sources", "dependencies", "byPlatform"}, at, error)) return false;
    if (!Text(b, "name", spec.name, at, error)) return false;
    std::string clean, why;
    if (spec.name.empty() || !Engine::CleanRelativePath(spec.name, clean, why) || clean != spec.name) {
        // A name that cleans to another one (a/./b, a//b) is refused too: it would be stored as neither.
        if (why.empty()) why = spec.name.empty() ? "empty" : "write it \"" + clean + "\"";
        error = at + ".name: \"" + spec.name + "\" is not a bundle name (" + why + ")";
        return false;
    }
    spec.name = StringExtensions::ToLower(spec.name);
    // `names` is shared by all entries of one parse, and the name is already in lower case, so
    // "UI" followed by "ui" is refused as a duplicate. The filled set later serves to check the
    // dependencies.
    if (!names.insert(spec.name).second) {
        error = at + ".name: \"" + spec.name + "\" is listed twice";
        return false;
    }
    if (auto it = b.find("byPlatform"); it != b.end()) {
        if (!it->is_boolean()) {
            error = at + ".byPlatform: expected true or false";
            return false;
        }
        spec.byPlatform = it->get<bool>();
    }
    if (auto it = b.find("dependencies"); it != b.end()) {
        if (!it->is_array()) {
            error = at + ".dependencies: expected a list of bundle names";
            return false;
        }
        // Lower-cased to match the stored names. Whether such a bundle exists cannot be told yet,
        // as it may be listed further down.
        for (auto& d : *it) {
            if (!d.is_string()) {
                error = at + ".dependencies: expected a list of bundle names";
                return false;
            }
            spec.dependencies.push_back(StringExtensions::ToLower(d.get<std::string>()));
        }
    }
    auto sources = b.find("sources");
    if (sources == b.end() || !sources->is_array() || sources->empty()) {
        error = at + ".sources: expected a list of folders";
        return false;
    }
    for (std::size_t k = 0; k < sources->size(); ++k) {
        Source src;
        if (!ReadSource((*sources)[k], src, at + ".sources[" + std::to_string(k) + "]", error)) return false;
        spec.sources.push_back(src);
    }
    return true;
}

// Runs after the whole list is read, so a bundle may depend on one listed after it. Build relies
// on this check when it looks up each dependency's index with `at`, which would throw for an
// unknown name.
bool CheckDependencies(const BuildFile& file, const std::set<std::string>& names, const std::string& where, std::string& error) {
    for (auto& spec : file.bundles) {
        for (auto& d : spec.dependencies) {
            if (!names.contains(d)) {
                error = where + ": the bundle \"" + spec.name + "\" depends on \"" + d + "\", which is not listed";
                return false;
            }
        }
    }
    return true;
}

bool ParseBuildFile(const std::string& configFile, BuildFile& out, std::string& error) {
    json doc;
    if (!ReadJson(configFile, doc, error)) return false;
    const std::string where = configFile;
    if (!doc.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    if (!CheckKeys(doc, {"contentRoot", "folderName", "version", "platform", "filenameExtension",
                         "customManifestExtension", "bundles"},
                   where, error))
        return false;
    // Relative to the build file, not to the working folder: content/bundles/bundles.json with the
    // default ".." leads to the content folder. It has to be settled before ReadPublishSettings,
    // which looks for the configuration asset below it.
    std::string contentRoot = "..";
    if (!Text(doc, "contentRoot", contentRoot, where, error)) return false;
    out.contentRoot = (fs::path(configFile).parent_path() / contentRoot).lexically_normal().string();
    // A build file given as a bare name with an empty contentRoot leaves an empty path; adding
    // "/Resources/..." to that would start at the root of the disk.
    if (out.contentRoot.empty()) out.contentRoot = ".";
    if (!ReadPublishSettings(doc, out, where, error)) return false;

    auto bundles = doc.find("bundles");
    if (bundles == doc.end() || !bundles->is_array()) {
        error = where + ".bundles: expected a list of bundles";
        return false;
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < bundles->size(); ++i) {
        BundleSpec spec;
        if (!ReadBundle((*bundles)[i], spec, names, where + ".bundles[" + std::to_string(i) + "]", error)) return false;
        out.bundles.push_back(std::move(spec));
    }
    return CheckDependencies(out, names, where, error);
}

// Anything that is not a known picture or sound is Text, .json files included. Config, Template
// and Scene are reached only through the "kind" of a source.
AssetKind KindFromExtension(const std::string& ext) {
    std::string e = StringExtensions::ToLower(ext);
    if (e == ".png" || e == ".jpg" || e == ".jpeg") return AssetKind::Texture;
    if (e == ".wav" || e == ".ogg") return AssetKind::AudioClip;
    return AssetKind::Text;
}

bool CollectAssets(const BuildFile& bf, const BundleSpec& spec, std::vector<Asset>& out, std::string& error) {
    for (const auto& src : spec.sources) {
        const fs::path folder = fs::path(bf.contentRoot) / src.folder;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            error = "bundle \"" + spec.name + "\": " + folder.string() + " is not a folder";
            return false;
        }
        std::vector<fs::path> files;
        // increment(ec) is used instead of ++ so that a folder that cannot be listed ends the loop
        // with `ec` set, rather than throwing. The check after the loop then fails the bundle, so
        // a partial list is not packed.
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Skips files whose own name starts with a dot. The names of the folders above them
            // are not looked at.
            if (it->is_regular_file() && it->path().filename().string().front() != '.') files.push_back(it->path());
        }
        if (ec) {
            error = "bundle \"" + spec.name + "\": cannot list " + folder.string() + ": " + ec.message();
            return false;
        }
        // Sorted, so that the same content always gives the same bundle bytes.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            Asset a;
            fs::path inner = f.lexically_relative(folder);
            // The name keeps the folders below the source but drops the last extension:
            // icons/a.png becomes "icons/a" and x.sprite.json becomes "x.sprite". Files that
            // differ only in that extension, such as a.png and a.json, therefore ask for the same
            // name.
            a.name = inner.parent_path().empty() ? inner.stem().string() : (inner.parent_path() / inner.stem()).generic_string();
            a.relative = (fs::path(src.folder) / inner).generic_string();
            a.file = f.string();
            a.kind = src.kind ? *src.kind : KindFromExtension(f.extension().string());
            out.push_back(std::move(a));
        }
    }
    return true;
}

// Walks the whole document and gathers its text values. Looping over an object gives its values,
// so keys are not collected.
void CollectStrings(const json& j, std::set<std::string>& out) {
    if (j.is_string()) out.insert(j.get<std::string>());
    else if (j.is_array() || j.is_object())
        for (auto& v : j) CollectStrings(v, out);
}

// Addresses of the content catalogue that name a file, so that references by address count too.
std::multimap<std::string, std::string> ReadCatalogue(const std::string& contentRoot) {
    // The catalogue files map an address to a file; this is turned round to find the addresses of
    // a file. It is a multimap because several addresses may name the same one.
    std::multimap<std::string, std::string> byFile;
    std::error_code ec;
    const fs::path dir = fs::path(contentRoot) / "catalog";
    if (!fs::is_directory(dir, ec)) return byFile;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        json doc;
        std::string error;
        // A catalogue file that does not parse or is not an object adds no addresses and does not
        // stop the build.
        if (!ReadJson(entry.path().string(), doc, error) || !doc.is_object()) continue;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it->is_string()) byFile.emplace(it->get<std::string>(), it.key());
    }
    return byFile;
}

// A depth-first search in which meeting a bundle that is still on the current path proves a cycle.
// With a -> b -> c -> b the path is a, b, c when b turns up again, and the message starts at b: "b
// -> c -> b". Bundles marked done are not entered again, so each is visited at most once. After a
// hit the state is left as it is, because the search ends there.
bool FindCycle(const std::vector<std::vector<std::size_t>>& deps, const std::vector<BundleSpec>& specs, std::string& error) {
    std::vector<int> state(deps.size(), 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::size_t> path;
    std::function<bool(std::size_t)> visit = [&](std::size_t i) {
        state[i] = 1;
        path.push_back(i);
        for (std::size_t d : deps[i]) {
            if (state[d] == 1) {
                std::string chain;
                // The search succeeds because state 1 is held only by bundles on the path.
                // Starting there leaves out the bundles that merely lead to the cycle.
                auto from = std::find(path.begin(), path.end(), d);
                for (auto it = from; it != path.end(); ++it) chain += specs[*it].name + " -> ";
                error = "the bundles depend on each other: " + chain + specs[d].name;
                return true;
            }
            if (state[d] == 0 && visit(d)) return true;
        }
        path.pop_back();
        state[i] = 2;
        return false;
    };
    for (std::size_t i = 0; i < deps.size(); ++i)
        if (state[i] == 0 && visit(i)) return true;
    return false;
}

}  // namespace

// Checks the build file and the configuration asset it draws on. Whether the source folders exist,
// and whether the bundles form a cycle, comes out only in Build.
bool CheckBuildFile(const std::string& configFile, std::string& error) {
    BuildFile bf;
    return ParseBuildFile(configFile, bf, error);
}

bool Build(const std::string& configFile, const std::string& outDir, BuildResult& result, std::string& error) {
    // Clears what an earlier build left in `result`. After a failure it may be partly filled, so
    // it counts only when true is returned.
    result = BuildResult{};
    BuildFile bf;
    if (!ParseBuildFile(configFile, bf, error)) return false;

    std::vector<std::vector<Asset>> assets(bf.bundles.size());
    std::map<std::string, std::size_t> owner;  // content path or address -> bundle
    const auto catalogue = ReadCatalogue(bf.contentRoot);
    for (std::size_t i = 0; i < bf.bundles.size(); ++i) {
        if (!CollectAssets(bf, bf.bundles[i], assets[i], error)) return false;
        for (const auto& a : assets[i]) {
            // A file claimed by two bundles is refused, since a reference to it could not say
            // which bundle is needed. Overlapping sources within one bundle pass this check, as
            // the owner found is the same `i`.
            if (auto [it, fresh] = owner.emplace(a.relative, i); !fresh && it->second != i) {
                error = a.relative + " is in two bundles: " + bf.bundles[it->second].name + " and " + bf.bundles[i].name;
                return false;
            }
            // The file's addresses join the same map, so a reference by path and one by address
            // are looked up alike. emplace keeps the first owner if an address is already there.
            auto [from, to] = catalogue.equal_range(a.relative);
            for (auto it = from; it != to; ++it) owner.emplace(it->second, i);
        }
    }

    // A bundle depends on the bundles whose assets its data files name (by content path or by
    // address), and on those the build file lists.
    std::vector<std::vector<std::size_t>> deps(bf.bundles.size());
    std::map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < bf.bundles.size(); ++i) indexOf[bf.bundles[i].name] = i;
    for (std::size_t i = 0; i < bf.bundles.size(); ++i) {
        // A set merges repeated finds and sorts by index, so the same input gives the same order
        // of dependencies in the manifest.
        std::set<std::size_t> found;
        for (auto& d : bf.bundles[i].dependencies) found.insert(indexOf.at(d));
        for (const auto& a : assets[i]) {
            // Pictures and sounds are not searched for references, and of the other kinds only
            // files ending in .json are. One of those that does not parse stops the build.
            if (a.kind == AssetKind::Texture || a.kind == AssetKind::AudioClip) continue;
            if (!a.relative.ends_with(".json")) continue;
            json doc;
            std::string why;
            if (!ReadJson(a.file, doc, why)) {
                error = "bundle \"" + bf.bundles[i].name + "\": " + why;
                return false;
            }
            std::set<std::string> strings;
            CollectStrings(doc, strings);
            // A string counts only if it equals a path or an address as a whole; a path inside a
            // longer text is not noticed. Assets of the bundle itself need no dependency.
            for (const auto& s : strings)
                if (auto it = owner.find(s); it != owner.end() && it->second != i) found.insert(it->second);
        }
        // A bundle that lists itself gets here too; left in, it would be reported as a cycle of
        // one.
        found.erase(i);
        deps[i].assign(found.begin(), found.end());  // build order
    }
    // Done before the first file is written, so bundles that depend on each other leave the output
    // folder untouched.
    if (FindCycle(deps, bf.bundles, error)) return false;

    result.folder = (fs::path(outDir) / bf.folderName / bf.version / bf.platform).string();
    CustomAssetBundleManifest manifest;
    for (std::size_t i = 0; i < bf.bundles.size(); ++i) {
        const BundleSpec& spec = bf.bundles[i];
        Engine::AssetBundleWriter writer(spec.name);
        for (const auto& a : assets[i]) {
            Bytes bytes;
            if (!ReadFile(a.file, bytes, error)) return false;
            std::string why;
            if (!writer.Add(a.name, a.kind, std::move(bytes), why)) {
                error = "bundle \"" + spec.name + "\": " + a.relative + ": " + why;
                return false;
            }
        }
        Bytes file = writer.Build();
        BuiltBundle built;
        built.name = spec.name;
        // A bundle name may hold slashes: "ui/main" goes into a subfolder "ui", which WriteFile
        // creates. The extension is added as it stands, so it has to bring its own dot.
        built.file = result.folder + "/" + spec.name + bf.filenameExtension;
        // Hash and size describe the finished bundle as it is written to disk, not the sum of its
        // assets.
        built.hash = Engine::Hash128::Compute(file);
        built.size = static_cast<std::int64_t>(file.size());
        built.byPlatform = spec.byPlatform;
        for (std::size_t d : deps[i]) built.dependencies.push_back(bf.bundles[d].name);
        if (!WriteFile(built.file, file, error)) return false;
        // Must come before `built` is moved into the result, which would leave its strings and
        // list unusable. It also comes after the bundle's file is written.
        manifest.Add(built.name, built.dependencies, built.hash, built.size, built.byPlatform);
        result.bundles.push_back(std::move(built));
    }
    // Written last, so this manifest names no bundle whose file has yet to be written. The
    // platform is part of the name: "Linux" gives "CustomLinuxManifest" plus the extension.
    result.manifest = result.folder + "/Custom" + bf.platform + "Manifest" + bf.customManifestExtension;
    if (!WriteFile(result.manifest, manifest.ToBytes(), error)) return false;
    return true;
}

// Returns an exit status, not a bool: 1 with a line on `err` if the file cannot be read or Load
// throws, otherwise 0. Nothing is printed to `out` before the manifest has loaded.
int Inspect(const std::string& manifestFile, std::ostream& out, std::ostream& err) {
    Bytes bytes;
    std::string error;
    if (!ReadFile(manifestFile, bytes, error)) {
        err << "tarn-bundle: " << error << "\n";
        return 1;
    }
    CustomAssetBundleManifest manifest;
    try {
        manifest.Load(bytes);
    } catch (const std::exception& e) {
        err << "tarn-bundle: " << manifestFile << ": " << e.what() << "\n";
        return 1;
    }
    for (std::size_t i = 0; i < manifest.Count(); ++i) {
        const std::string_view name = manifest.NameAt(i);
        const auto& info = manifest.InfoAt(i);
        std::string deps;
        for (const auto& d : manifest.DependenciesAt(i)) deps += (deps.empty() ? "" : ",") + d;
        // One line per bundle with name, hash, size, 0 or 1 for byPlatform, and the dependencies
        // joined by commas, as in "ui HASH 2048 0 common,fonts". The "-" stands for no
        // dependencies and keeps the number of fields at five.
        out << name << ' ' << info.Hash.ToString() << ' ' << info.FileSize << ' ' << (info.ByPlatform ? 1 : 0) << ' '
            << (deps.empty() ? "-" : deps) << '\n';
    }
    return 0;
}

// States the rules of ParseBuildFile a second time, so a new key or kind has to be added here as
// well as to the CheckKeys lists and to the kinds ReadSource accepts. It is looser than the
// parser: it does not express unique names, dependencies that must be listed, or the ban on
// cycles.
json BuildFileSchema() {
    const json text = {{"type", "string"}};
    // Once C++ has read the escapes, the pattern allows one or more characters other than a slash
    // or a backslash.
    const json plainName = {{"type", "string"}, {"minLength", 1}, {"pattern", "^[^/\\\\]+$"}};
    const json source = {
        {"type", "object"},
        {"required", {"folder"}},
        {"properties",
         {{"folder", {{"type", "string"}, {"description", "a folder of the content, relative to contentRoot"}}},
          {"kind", {{"enum", {"Text", "Config", "Template", "Texture", "AudioClip", "Scene"}}}}}},
        {"additionalProperties", false}};
    const json bundle = {
        {"type", "object"},
        {"required", {"name", "sources"}},
        {"properties",
         {{"name", {{"type", "string"}, {"minLength", 1}}},
          {"sources", {{"type", "array"}, {"items", source}, {"minItems", 1}}},
          {"dependencies", {{"type", "array"}, {"items", text}}},
          {"byPlatform", {{"type", "boolean"}}}}},
        {"additionalProperties", false}};
    // Only "bundles" is required, because the other settings can come from a default or from the
    // configuration asset, which a schema of this file cannot see.
    return {{"type", "object"},
            {"required", {"bundles"}},
            {"properties",
             {{"contentRoot", {{"type", "string"}, {"description", "the content folder, relative to this file (default \"..\")"}}},
              {"folderName", plainName},
              {"version", plainName},
              {"platform", plainName},
              {"filenameExtension", text},
              {"customManifestExtension", text},
              {"bundles", {{"type", "array"}, {"items", bundle}}}}},
            {"additionalProperties", false}};
}

}  // namespace TarnBundle
