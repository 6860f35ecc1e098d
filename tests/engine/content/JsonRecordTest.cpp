/*
 * Exercises the conversion between C++ records and JSON. A record lists its fields once, in a
 * VisitFields template, and ToJson, FromJson, ForEachField and FieldNames all work from that list.
 * Everything gathers many field kinds in one record; Filled gives it telling values and ExpectSame
 * compares two of them after a trip through text. The other tests fix what happens to missing,
 * unknown and wrongly typed keys, with the exact error texts, and how ParseJson and ReadJsonFile
 * report bad text and unreadable paths.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"

using namespace Engine;

namespace {

// The values have gaps, so a test can tell the enumerator's number from its position: World is
// third in the list but is written as 4.
enum class Kind : std::int32_t { None = 0, Crystal = 3, World = 4 };

// The two defaults differ, so an element that started zeroed instead of from its defaults would
// show. The defaulted == also serves the vector, map and optional comparisons in ExpectSame.
struct WantItem {
    int Type = 0;
    int Count = 1;
    bool operator==(const WantItem&) const = default;
    // The strings given to the visitor are the JSON keys, and the members go by reference, so the
    // same function serves both reading and writing.
    template <class V>
    void VisitFields(V& v) {
        v("Type", Type);
        v("Count", Count);
    }
};

// A list of records inside a list of records, which gives error paths such as
// stages[3].WantItems[0].Count.
struct StageRow {
    std::string Name = "stage";
    std::vector<WantItem> WantItems;
    template <class V>
    void VisitFields(V& v) {
        v("Name", Name);
        v("WantItems", WantItems);
    }
};

struct StageTable {
    std::vector<StageRow> stages;
    template <class V>
    void VisitFields(V& v) { v("stages", stages); }
};

struct BaseRecord {
    int baseValue = 7;
    template <class V>
    void VisitFields(V& v) { v("baseValue", baseValue); }
};

// A field added here also needs a line in VisitFields, a value other than its default in Filled
// and a check in ExpectSame; if one is left out, the round trip passes without testing it.
struct Everything : BaseRecord {
    bool flag = false;
    std::int8_t small = 0;
    char letter = 'a';
    std::uint16_t unsignedShort = 0;
    std::int64_t big = 0;
    std::uint64_t huge = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string text = "default";
    Kind kind = Kind::None;
    Vector2 v2{0};
    Vector3 v3{0};
    Vector4 v4{0};
    Vector2Int cell{0};
    Quaternion rotation{1, 0, 0, 0};
    Color tint = Color::White();
    Rect area;
    std::vector<int> numbers;
    std::vector<bool> switches;
    std::vector<Kind> kinds;
    std::map<std::string, WantItem> byName;
    std::optional<int> maybe;
    std::optional<WantItem> maybeItem;
    WantItem nested;
    nlohmann::json raw;

    template <class V>
    void VisitFields(V& v) {
        // This VisitFields hides the one in the base, so the base has to be called by name or
        // baseValue would be neither written nor read. Calling it first puts the inherited key
        // ahead of the others.
        BaseRecord::VisitFields(v);
        v("flag", flag);
        v("small", small);
        v("letter", letter);
        v("unsignedShort", unsignedShort);
        v("big", big);
        v("huge", huge);
        v("ratio", ratio);
        v("precise", precise);
        v("text", text);
        v("kind", kind);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("cell", cell);
        v("rotation", rotation);
        v("tint", tint);
        v("area", area);
        v("numbers", numbers);
        v("switches", switches);
        v("kinds", kinds);
        v("byName", byName);
        v("maybe", maybe);
        v("maybeItem", maybeItem);
        v("nested", nested);
        v("raw", raw);
    }
};

Everything Filled() {
    Everything e;
    e.baseValue = -3;
    e.flag = true;
    // The lowest value of its type; unsignedShort and huge below hold the highest of theirs, so a
    // range check that is off by one shows up.
    e.small = -128;
    e.letter = 'z';
    e.unsignedShort = 65535;
    // This is -(2^53 + 1), which a double cannot hold: passing through one would give
    // -9007199254740992.
    e.big = -9007199254740993LL;
    e.huge = 18446744073709551615ULL;
    e.ratio = 0.1f;
    e.precise = 1.0 / 3.0;
    e.text = "ボタン \"quoted\"";
    e.kind = Kind::World;
    e.v2 = {1.5f, -2};
    e.v3 = {1, 2, 3};
    e.v4 = {4, 3, 2, 1};
    e.cell = {-4, 9};
    e.rotation = Euler(10, 200, 30);
    e.tint = Color(0.25f, 0.5f, 0.75f, 0.125f);
    e.area = Rect{1, 2, 30, 40};
    e.numbers = {5, 6, 7};
    e.switches = {true, false, true};
    e.kinds = {Kind::Crystal, Kind::None};
    e.byName = {{"first", {1, 2}}, {"with space", {3, 4}}};
    e.maybe = 42;
    e.maybeItem = WantItem{9, 9};
    e.nested = {5, 6};
    // nlohmann reads a list of pairs that start with a string as an object, so this is {"free":
    // [1, "two"]}.
    e.raw = {{"free", {1, "two"}}};
    return e;
}

// Uses EXPECT throughout, so one run reports every field that differs.
void ExpectSame(const Everything& a, const Everything& b) {
    EXPECT_EQ(a.baseValue, b.baseValue);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.letter, b.letter);
    EXPECT_EQ(a.unsignedShort, b.unsignedShort);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.huge, b.huge);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.precise, b.precise);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.v2, b.v2);
    EXPECT_EQ(a.v3, b.v3);
    EXPECT_EQ(a.v4, b.v4);
    EXPECT_EQ(a.cell, b.cell);
    // The rotation is written as three Euler angles and rebuilt from them, which rounds, so it is
    // held to a small angle instead of equality.
    EXPECT_LT(Angle(a.rotation, b.rotation), 0.01f);
    EXPECT_EQ(a.tint, b.tint);
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.numbers, b.numbers);
    EXPECT_EQ(a.switches, b.switches);
    EXPECT_EQ(a.kinds, b.kinds);
    EXPECT_EQ(a.byName, b.byName);
    EXPECT_EQ(a.maybe, b.maybe);
    EXPECT_EQ(a.maybeItem, b.maybeItem);
    EXPECT_EQ(a.nested, b.nested);
    EXPECT_EQ(a.raw, b.raw);
}

// An object reference in a plain record, which has no scene or template around it to look names up
// in.
struct WithRef {
    Ref<GameObject> target;
    template <class V>
    void VisitFields(V& v) { v("target", target); }
};

}  // namespace

TEST(JsonRecord, EveryFieldKindSurvivesARoundTripThroughText) {
    Everything original = Filled();
    // Going through text, not straight from one json value to the other, also tests that the
    // digits written are enough to get each number back.
    std::string text = ToJson(original).dump();

    nlohmann::json parsed;
    std::string error;
    ASSERT_TRUE(ParseJson(text, parsed, error)) << error;
    Everything back;
    // Strict reading makes a key that ToJson writes but no field claims an error.
    ASSERT_TRUE(FromJson(back, parsed, error, {.rejectUnknownFields = true})) << error;
    ExpectSame(original, back);

    // Written forms are the documented ones.
    nlohmann::json j = ToJson(original);
    EXPECT_EQ(j["kind"], 4);
    // Widened to a double, 0.1f would print as 0.10000000149011612; the writer has to give the
    // short form that still reads back to the same float.
    EXPECT_EQ(j["ratio"].dump(), "0.1");
    // These fractions are exact in binary, so float and double agree and plain equality works.
    EXPECT_EQ(j["tint"], nlohmann::json::array({0.25, 0.5, 0.75, 0.125}));
    EXPECT_EQ(j["rotation"].size(), 3u);
    EXPECT_TRUE(ToJson(Everything{})["maybe"].is_null());
}

TEST(JsonRecord, MissingKeysKeepDefaultsAndEmptyOptionalReadsNull) {
    // Both are moved off their defaults beforehand: "kept" shows that an absent key leaves a value
    // alone, and the 5 shows that an explicit null empties an optional.
    Everything e;
    e.text = "kept";
    e.maybe = 5;
    std::string error;
    ASSERT_TRUE(FromJson(e, nlohmann::json{{"flag", true}, {"maybe", nullptr}, {"nested", {{"Count", 4}}}}, error));
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.text, "kept");
    EXPECT_EQ(e.baseValue, 7);
    EXPECT_FALSE(e.maybe.has_value());
    EXPECT_EQ(e.nested, (WantItem{0, 4}));  // Type untouched, Count set

    // New list elements start from the element type's defaults.
    StageTable table;
    ASSERT_TRUE(FromJson(table, nlohmann::json::parse(R"({"stages": [{"WantItems": [{"Type": 2}]}]})"), error));
    ASSERT_EQ(table.stages.size(), 1u);
    EXPECT_EQ(table.stages[0].Name, "stage");
    EXPECT_EQ(table.stages[0].WantItems[0], (WantItem{2, 1}));
}

TEST(JsonRecord, AcceptedAlternativeForms) {
    Everything e;
    std::string error;
    // 3.0 has no fraction, so it counts as an integer for small, while 2.5 is refused in the error
    // table below.
    auto j = nlohmann::json::parse(R"({"small": 3.0, "tint": "#FF000080", "v3": [1, 2, 3.5], "rotation": [0, 90, 0]})");
    ASSERT_TRUE(FromJson(e, j, error)) << error;
    EXPECT_EQ(e.small, 3);
    EXPECT_NEAR(e.tint.r, 1.f, 1e-6);
    // The last pair of hex digits is alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e.tint.a, 128.f / 255.f, 1e-6);
    EXPECT_LT(Angle(e.rotation, Euler(0, 90, 0)), 1e-3f);

    // Reads into the same record, whose alpha is still about 0.502 from the hex form; a color of
    // three numbers sets it to 1 and does not leave the old value.
    ASSERT_TRUE(FromJson(e, nlohmann::json{{"tint", {0.5, 0.5, 0.5}}}, error)) << error;
    EXPECT_EQ(e.tint, Color(0.5f, 0.5f, 0.5f, 1.f));
}

// A JSON text that parses but does not fit the record, and the whole error expected for it,
// compared for equality.
struct BadCase {
    const char* json;
    const char* error;
};

class JsonRecordErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonRecordErrors, NameThePathAndLeaveTheRecordUntouched) {
    StageTable table;
    // One default stage beforehand makes a partial read visible: the first row holds four stages,
    // and the table must still have one after it fails.
    table.stages.resize(1);
    Everything e;
    e.text = "untouched";
    nlohmann::json j = nlohmann::json::parse(GetParam().json);
    std::string error;
    // The key picks the record to read into. contains gives false for anything but an object, so
    // the row [1, 2] goes to Everything and yields an error with no path in front. Only this
    // second branch is strict, which the misspelt "Cuont" row relies on.
    bool ok = j.contains("stages") ? FromJson(table, j, error) : FromJson(e, j, error, {.rejectUnknownFields = true});
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(e.text, "untouched");
    EXPECT_EQ(table.stages.size(), 1u);
}

// Paths count from zero, so in the first row three empty stages put the bad one at stages[3]. A
// map key appears in brackets and quotes, as in byName["with space"]. The limits in the 1e300 row
// are those of a float, printed as doubles.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonRecordErrors,
    ::testing::Values(
        BadCase{R"({"stages": [{}, {}, {}, {"WantItems": [{"Count": "x"}]}]})", "stages[3].WantItems[0].Count: expected an integer"},
        BadCase{R"({"stages": {}})", "stages: expected an array"},
        BadCase{R"({"stages": [{"Name": 5}]})", "stages[0].Name: expected a string"},
        BadCase{R"({"text": "changed", "small": 300})", "small: 300 is out of range (-128 to 127)"},
        BadCase{R"({"unsignedShort": -1})", "unsignedShort: -1 is out of range (0 to 65535)"},
        BadCase{R"({"small": 2.5})", "small: expected an integer"},
        BadCase{R"({"flag": 1})", "flag: expected true or false"},
        BadCase{R"({"ratio": "fast"})", "ratio: expected a number"},
        BadCase{R"({"ratio": 1e300})", "ratio: 1e+300 is out of range (-3.4028234663852886e+38 to 3.4028234663852886e+38)"},
        BadCase{R"({"v3": [1, 2]})", "v3: expected an array of 3 numbers"},
        BadCase{R"({"v3": [1, "2", 3]})", "v3[1]: expected a number"},
        BadCase{R"({"cell": [1, 2.5]})", "cell[1]: expected an integer"},
        BadCase{R"({"rotation": [0, 0, 0, 1]})", "rotation: expected Euler angles in degrees [x, y, z]"},
        BadCase{R"({"tint": "#12345"})", R"(tint: expected a color: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa")"},
        BadCase{R"({"tint": "#12345G"})", R"(tint: expected a color: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa")"},
        BadCase{R"({"byName": {"with space": {"Count": true}}})", R"(byName["with space"].Count: expected an integer)"},
        BadCase{R"({"maybeItem": {"Type": []}})", "maybeItem.Type: expected an integer"},
        BadCase{R"({"switches": [true, 0]})", "switches[1]: expected true or false"},
        BadCase{R"({"nested": {"Cuont": 2}})", "nested.Cuont: unknown field"},
        BadCase{R"([1, 2])", "expected an object"}));

TEST(JsonRecord, UnknownKeysAreAcceptedUnlessStrict) {
    WantItem item;
    std::string error;
    EXPECT_TRUE(FromJson(item, nlohmann::json{{"Count", 3}, {"extra", 1}}, error));
    EXPECT_EQ(item.Count, 3);
    // Count: 4 is valid by itself, yet the record has to keep 3, since one unknown key fails the
    // whole read.
    EXPECT_FALSE(FromJson(item, nlohmann::json{{"Count", 4}, {"extra", 1}}, error, {.rejectUnknownFields = true}));
    EXPECT_EQ(error, "extra: unknown field");
    EXPECT_EQ(item.Count, 3);
}

TEST(JsonRecord, ObjectReferencesNeedATemplate) {
    WithRef r;
    std::string error;
    EXPECT_FALSE(FromJson(r, nlohmann::json{{"target", "Body"}}, error));
    EXPECT_EQ(error, "target: object references can only be set inside a template or scene");
    // null names no object, so there is nothing to look up and it is accepted even here.
    EXPECT_TRUE(FromJson(r, nlohmann::json{{"target", nullptr}}, error));
}

TEST(JsonRecord, OrderedFormKeepsVisitingOrderWithInheritedFieldsFirst) {
    // ordered_json keeps keys in the order they were added, whereas plain json sorts them and
    // would put "Count" before "Type" in the last check.
    auto j = ToJson<nlohmann::ordered_json>(Everything{});
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "baseValue");
    EXPECT_EQ(keys[1], "flag");
    EXPECT_EQ(keys[2], "small");
    EXPECT_EQ(j["nested"].dump(), R"({"Type":0,"Count":1})");
}

TEST(JsonRecord, VisitorProtocolServesOtherVisitors) {
    Everything e = Filled();
    // A minimal inspector: names and whether the field is a number.
    std::vector<std::string> numeric;
    ForEachField(e, [&](const char* name, auto& field) {
        // field is a reference and is_arithmetic is false for references, hence the decay. bool
        // and char count as arithmetic; the enum and the optional<int> do not, so kind and maybe
        // are absent from the expected list.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(field)>>) numeric.emplace_back(name);
    });
    EXPECT_EQ(numeric, (std::vector<std::string>{"baseValue", "flag", "small", "letter", "unsignedShort", "big", "huge", "ratio", "precise"}));
    EXPECT_EQ(FieldNames(e).front(), "baseValue");
    EXPECT_EQ(FieldNames(e).back(), "raw");
}

TEST(JsonRecord, ParseErrorsCarryLineAndColumn) {
    nlohmann::json j;
    std::string error;
    EXPECT_FALSE(ParseJson("{\n  \"a\": 1,\n}", j, error));
    EXPECT_NE(error.find("line 3, column 1"), std::string::npos) << error;
    // nlohmann starts its messages with a tag in brackets that holds "json.exception"; it must not
    // reach the reader of the message.
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    // Comments are allowed in data files.
    EXPECT_TRUE(ParseJson("{ // note\n \"a\": 1 }", j, error)) << error;
    // A number beyond a double's range is an error of the file, not an exception that ends the game.
    error.clear();
    EXPECT_FALSE(ParseJson("{\"a\": 1e999}", j, error));
    EXPECT_NE(error.find("1e999"), std::string::npos) << error;
}

// A data file is read whole, and what is not a readable file says so (a pipe in its place does
// not hold the reader up).
TEST(JsonRecord, JsonFilesAreReadWholeAndWhatIsNoFileSaysWhy) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "tarn-json-files";
    // Clears what a run that stopped early left behind; otherwise mkfifo would fail on the pipe
    // that is already there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    std::string big = "{\"items\": [";
    // Makes a file of about 129,000 bytes, so a reader that stops after one modest buffer would
    // cut it short. The check on the last item, 19999, shows that the end arrived.
    for (int i = 0; i < 20000; ++i) big += (i ? ", " : "") + std::to_string(i);
    big += "]}";
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read back. The next line leaves a file of no bytes.
    std::ofstream(dir / "big.json") << big;
    std::ofstream(dir / "empty.json");
#ifndef __EMSCRIPTEN__  // the browser's file system has no pipes
    // Opening a pipe to read normally waits for a writer, and there is none here, so a reader that
    // did not look at the kind of file first would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
#endif

    nlohmann::json j;
    std::string error;
    ASSERT_TRUE(ReadJsonFile((dir / "big.json").string(), j, error)) << error;
    EXPECT_EQ(j["items"].size(), 20000u);
    EXPECT_EQ(j["items"].back(), 19999);
    struct Bad {
        const char* name;
        const char* why;
    };
    // For the empty file only the start of the message is fixed, as its reason comes from the
    // parser.
    std::vector<Bad> bad = {{"absent.json", ": file not found"}, {"folder/absent/deeper.json", ": file not found"},
                            {"folder", ": not a file"}, {"empty.json", ": "}};
#ifndef __EMSCRIPTEN__
    bad.push_back({"pipe.json", ": not a file"});
#endif
    for (const Bad& b : bad) {
        const std::string file = (dir / b.name).string();
        error.clear();
        EXPECT_FALSE(ReadJsonFile(file, j, error)) << b.name;
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // full path followed by the reason.
        EXPECT_EQ(error.rfind(file + b.why, 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}
