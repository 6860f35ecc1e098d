// Cost of building objects from data: parsing a 50-object template, instantiating it (fields,
// object references, wake-up) and reading a configuration record, each in turn with the bare
// step under it: parsing the JSON text, making the same 50 objects by code, parsing the record's text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/bench/Paired.h"

using namespace Engine;

namespace {

// Measures three steps of building from data, each beside the plainer work it rests on: template
// parsing, instantiation and reading a record table. The components and records list their fields
// in VisitFields, under the names that the JSON uses. The mover has a number, a vector, a string,
// a list and an object reference, so that instantiation meets each of these kinds. Both template
// benchmarks register the component types themselves before parsing, so either can run alone under
// a filter.
class BenchMover : public Component {
public:
    float speed = 1.f;
    Vector3 offset{0};
    std::string label;
    std::vector<int> path;
    Ref<Transform> target;
    template <class V>
    void VisitFields(V& v) {
        // These names must stay equal to the keys under "fields" in FiftyObjects; a rename on one
        // side only would leave the value unmatched.
        v("speed", speed);
        v("offset", offset);
        v("label", label);
        v("path", path);
        v("target", target);
    }
};

// Carries no data, so it adds the cost of a component without fields.
class BenchMarker : public Component {};

// A root with 7 groups of 7 children (50 objects); every object has a mover pointing at its group.
nlohmann::json FiftyObjects() {
    nlohmann::json groups = nlohmann::json::array();
    for (int g = 0; g < 7; ++g) {
        std::string group = "Group" + std::to_string(g);
        nlohmann::json children = nlohmann::json::array();
        for (int c = 0; c < 6; ++c) {
            // The item's target is its parent's name, such as "Group3", so each item has a
            // reference to resolve to another object of the tree.
            children.push_back({{"name", "Item" + std::to_string(c)},
                                {"position", {c, 0, g}},
                                {"components",
                                 {{{"type", "Bench.Mover"},
                                   {"fields", {{"speed", 2.5}, {"label", "item"}, {"path", {1, 2, 3}}, {"target", group}}}},
                                  {{"type", "Bench.Marker"}}}}});
        }
        // The outermost braces after "components" make an array. The JSON library turns a list of
        // string-and-value pairs into an object, so with one level fewer the single component
        // would be an object instead of a list of one.
        groups.push_back({{"name", group},
                          {"components", {{{"type", "Bench.Mover"}, {"fields", {{"offset", {0, 1, 0}}, {"target", "."}}}}}},
                          {"children", children}});
    }
    groups.push_back({{"name", "Extra"}});
    return {{"name", "Stage"}, {"components", {{{"type", "Bench.Mover"}}}}, {"children", groups}};
}

void Register() {
    ComponentRegistry::Instance().Register<BenchMover>("Bench.Mover");
    ComponentRegistry::Instance().Register<BenchMarker>("Bench.Marker");
}

void BM_ParseTemplate50(benchmark::State& state) {
    Register();
    nlohmann::json doc = FiftyObjects();
    const std::string text = doc.dump();
    std::string error;
    TarnBench::RunPaired(
        state,
        [&] {
            // Both sides parse the same text, so what exceeds the baseline is Template::Parse: a
            // ratio of 1.5 means that it costs half as much as the JSON parse.
            auto t = Template::Parse(nlohmann::json::parse(text), "bench.json", error);
            benchmark::DoNotOptimize(t);
        },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
}
BENCHMARK(BM_ParseTemplate50);

void BM_InstantiateAndDestroy50(benchmark::State& state) {
    Register();
    Runtime rt;
    rt.StartFirstScene("Bench");
    std::string error;
    // Parsed once outside the loop, so only instantiation and destruction are timed.
    auto t = Template::Parse(FiftyObjects(), "bench.json", error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    TarnBench::RunPaired(
        state,
        [&] {
            GameObject* go = Instantiate(*t);
            benchmark::DoNotOptimize(go);
            // No frame is stepped inside the loop, so destruction must happen at once; objects
            // left for a later frame would pile up and slow the following iterations.
            DestroyImmediate(go);
        },
        [&] {
            // The same tree of named objects by code, with no components, fields or references.
            GameObject* root = GameObject::Create("Stage");
            // Names and nesting follow FiftyObjects; a change to the tree there has to be made
            // here too, or the two sides build different trees.
            for (int g = 0; g < 7; ++g) {
                GameObject* group = GameObject::Create("Group" + std::to_string(g), root->transform());
                for (int c = 0; c < 6; ++c) GameObject::Create("Item" + std::to_string(c), group->transform());
            }
            GameObject::Create("Extra", root->transform());
            DestroyImmediate(root);
        });
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_InstantiateAndDestroy50);

struct Row {
    int id = 0;
    int stage = 0;
    float weight = 1;
    std::string name;
    std::vector<int> items;
    template <class V>
    void VisitFields(V& v) {
        v("id", id);
        v("stage", stage);
        v("weight", weight);
        v("name", name);
        v("items", items);
    }
};
struct Table {
    std::vector<Row> param;
    template <class V>
    void VisitFields(V& v) { v("param", param); }
};

void BM_ReadRecordTable1000(benchmark::State& state) {
    Table table;
    // Ten rows share a stage: rows 0 to 9 get 0, row 999 gets 99.
    for (int i = 0; i < 1000; ++i) table.param.push_back(Row{i, i / 10, 0.5f, "row", {1, 2, 3}});
    // The text is written through the same VisitFields that reads it back, so its keys match the
    // fields without a second list of names.
    const std::string text = ToJson(table).dump();
    std::string error;
    TarnBench::RunPaired(
        state,
        [&] {
            // A new table for each call, so that the rows' allocations are part of every reading.
            Table read;
            bool ok = FromJson(read, nlohmann::json::parse(text), error);
            benchmark::DoNotOptimize(ok);
        },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    // Counts rows, so the factor must follow the size of the table filled above.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadRecordTable1000);

}  // namespace

BENCHMARK_MAIN();
