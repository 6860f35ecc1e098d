/*
 * Checks the binary format of the bundle manifest, the answers its queries give and the input it
 * refuses. A CustomAssetBundleManifest is filled either through Add or from gzip bytes, and the
 * tests compare what its queries return afterwards. The bytes come from the class's own ToBytes
 * and Save, or from Payload, which lays the sections out in file order: bundle count, names,
 * dependency counts, dependency references, hashes, sizes, platform flags. A section holds its
 * values for all bundles before the next one starts, so a wrong count or a cut affects how
 * everything behind it is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/QVDebug.h"

using namespace QV::AssetBundle;
using Engine::Bytes;
using Engine::Hash128;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Writes payloads by hand, so that tests can make files the writer never would.
struct Payload {
    // The uncompressed payload. Tests overwrite, cut or pad it directly before it is compressed.
    Bytes b;
    // Lowest byte first, so 1 becomes 01 00 00 00. Going through the unsigned type before the
    // shift sends negative values out as their two's complement bits: -1 becomes ff ff ff ff.
    Payload& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // Same byte order over eight bytes; sizes use this form, so they can pass the 32-bit range.
    Payload& I64(std::int64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Payload& Byte(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // One length byte, then the characters, with no terminator. The cast would wrap the length of
    // a string over 255 bytes, so this suits only short names and the 32-digit hashes.
    Payload& Str(const std::string& s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Leaves b uncompressed, so a payload can still be changed and compressed again.
    Bytes Gz() const { return Engine::Gzip::Compress(b); }
};

// Hashes are stored as text of 32 hex digits. They are in lower case here because the tests
// compare them with the result of ToString().
const std::string kHashA = "000102030405060708090a0b0c0d0e0f";
const std::string kHashB = "ffeeddccbbaa99887766554433221100";

// Two bundles: "a" depends on "b".
Payload TwoBundles() {
    Payload p;
    // Dependency counts 1 and 0 are followed by a single reference, index 1, which makes "a" need
    // "b". A hash takes 33 bytes with its length byte, so the total is 4 + 4 + 8 + 4 + 66 + 16 + 2
    // = 104 bytes. The last flag is 2 rather than 1 on purpose: a test relies on it.
    p.I32(2).Str("a").Str("b").I32(1).I32(0).I32(1).Str(kHashA).Str(kHashB).I64(10).I64(20).Byte(0).Byte(2);
    return p;
}

// The runtime member is constructed before SetUp runs. Installing a new BasicConfig for each test
// keeps the debug mode that one test switches on from reaching the next.
struct ManifestTest : ::testing::Test {
    Engine::Runtime rt;
    void SetUp() override { QV::BasicConfig::SetInstance(std::make_shared<QV::BasicConfig>()); }
};

// Adds the bundles in the order given, so a dependency may be named before its bundle exists or
// without one ever being added. Hash, size and flag are fillers that the graph tests do not look
// at.
CustomAssetBundleManifest Graph(const std::vector<std::pair<std::string, Strings>>& bundles) {
    CustomAssetBundleManifest m;
    for (auto& [name, deps] : bundles) m.Add(name, deps, Hash128::Compute(name), 1, false);
    return m;
}

}  // namespace

TEST_F(ManifestTest, ZeroBundlesIsAFourBytePayload) {
    CustomAssetBundleManifest empty;
    Bytes file = empty.ToBytes();
    // The four bytes are the bundle count; with zero bundles the other sections take no space.
    EXPECT_EQ(Engine::Gzip::Decompress(file), (Bytes{0, 0, 0, 0}));
    CustomAssetBundleManifest loaded(file);
    EXPECT_TRUE(loaded.GetAllAssetBundles().empty());
}

TEST_F(ManifestTest, SaveAndLoadGiveBackEveryField) {
    CustomAssetBundleManifest m;
    m.Add("shared", {}, *Hash128::Parse(kHashA), 123, false);
    // 4567890123 is above 2^32 (4294967296), so a size squeezed into 32 bits anywhere on the way
    // would come back changed.
    m.Add("ui/icons", {"shared"}, *Hash128::Parse(kHashB), 4567890123ll, true);
    m.Add("stage1", {"ui/icons", "shared"}, Hash128::Compute("x"), 0, false);
    EXPECT_EQ(m.GetAssetBundleFileNameHash("shared"), Hash128{}) << "Add leaves the file-name hash zero";

    // The process id keeps test processes running at the same time from sharing a file.
    const fs::path file = fs::temp_directory_path() / ("tarn-manifest-" + std::to_string(::getpid()));
    m.Save(file.string());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function instead of a vector.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    CustomAssetBundleManifest back(bytes);

    EXPECT_EQ(back.GetAllAssetBundles(), (Strings{"shared", "ui/icons", "stage1"}));
    EXPECT_EQ(back.GetDirectDependencies("stage1"), (Strings{"ui/icons", "shared"}));
    EXPECT_EQ(back.GetAssetBundleHash("ui/icons").ToString(), kHashB);
    EXPECT_EQ(back.GetAssetBundleFileSize("ui/icons"), 4567890123ll);
    EXPECT_TRUE(back.GetAssetBundleByPlayformFlag("ui/icons"));
    EXPECT_FALSE(back.GetAssetBundleByPlayformFlag("shared"));
    // Loading fills in the file-name hash that Add left at zero. It is computed from the name
    // wrapped in "_{" and "}_", so "shared" is hashed as "_{shared}_".
    for (const auto& name : back.GetAllAssetBundles())
        EXPECT_EQ(back.GetAssetBundleFileNameHash(name), Hash128::Compute("_{" + name + "}_"));
}

TEST_F(ManifestTest, LookupsLowerCaseTheAskedNameOnly) {
    // The asked name is lower-cased but stored names keep their spelling. "FOO" becomes "foo" and
    // is found; "Bar" becomes "bar", which does not equal the stored "Bar". A miss throws nothing
    // and gives the zero hash, size 0, false or an empty list, while the full listing still shows
    // "Bar".
    CustomAssetBundleManifest m;
    m.Add("foo", {}, *Hash128::Parse(kHashA), 1, false);
    m.Add("Bar", {}, *Hash128::Parse(kHashB), 2, true);
    EXPECT_EQ(m.GetAssetBundleHash("Foo").ToString(), kHashA);
    EXPECT_EQ(m.GetAssetBundleHash("FOO").ToString(), kHashA);
    // Stored with a capital letter: no lookup can reach it.
    EXPECT_EQ(m.GetAssetBundleHash("Bar"), Hash128{});
    EXPECT_EQ(m.GetAssetBundleFileSize("bar"), 0);
    EXPECT_FALSE(m.GetAssetBundleByPlayformFlag("Bar"));
    EXPECT_TRUE(m.GetDirectDependencies("nothing").empty());
    EXPECT_EQ(m.GetAllAssetBundles(), (Strings{"foo", "Bar"}));
}

TEST_F(ManifestTest, AnyNonZeroPlatformByteIsTrue) {
    // The flag bytes of this payload are 0 for "a" and 2 for "b", so a comparison with exactly 1
    // would fail here.
    CustomAssetBundleManifest m(TwoBundles().Gz());
    EXPECT_TRUE(m.GetAssetBundleByPlayformFlag("b"));
    EXPECT_FALSE(m.GetAssetBundleByPlayformFlag("a"));
    EXPECT_EQ(m.GetDirectDependencies("a"), (Strings{"b"}));
}

// A bundle is listed after its own dependencies, which is the order in which they can be loaded.
// In the diamond, "a" leads to "b", "b" to "d": "d" is finished first, then "b", and "c" finds "d"
// already listed, giving d, b, c. The asked bundle itself stays out of the result, even when a
// cycle leads back to it, and a dependency with no entry is skipped.
TEST_F(ManifestTest, AllDependenciesComeInPostOrderEachOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Strings>> bundles;
        Strings expected;  // for "a"
    };
    const Case cases[] = {
        {"none", {{"a", {}}}, {}},
        {"chain with shortcut", {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, {"c", "b"}},
        {"diamond", {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}}, {"d", "b", "c"}},
        {"unlisted dependency", {{"a", {"b", "ghost"}}, {"b", {}}}, {"b"}},
        // Malformed manifests: a cycle is cut where it closes instead of recursing for ever.
        {"cycle", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, {"c", "b"}},
        {"self", {{"a", {"a", "b"}}, {"b", {"b"}}}, {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asking for "A" shows that this query lower-cases its argument too.
        EXPECT_EQ(Graph(c.bundles).GetAllDependencies("A"), c.expected);
    }
    EXPECT_TRUE(Graph({{"a", {}}}).GetAllDependencies("missing").empty());
}

TEST_F(ManifestTest, AVeryLongChainDoesNotExhaustTheStack) {
    CustomAssetBundleManifest m;
    const int n = 100000;
    // Bundle i depends on bundle i + 1 and the last one on nothing, so one walk goes 100000 levels
    // deep. A walk that called itself for each level would need as many stack frames.
    for (int i = 0; i < n; ++i) m.Add("b" + std::to_string(i), i + 1 < n ? Strings{"b" + std::to_string(i + 1)} : Strings{}, {}, 0, false);
    auto all = m.GetAllDependencies("b0");
    // The start is not counted, which leaves 99999 names. The deepest bundle finishes first, so
    // b99999 leads and b1 closes the list.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(all.front(), "b" + std::to_string(n - 1));
    EXPECT_EQ(all.back(), "b1");
}

// The manifest is filled with good data before each bad load. Finding it empty afterwards
// therefore proves that a failed Load also drops the entries it held before.
TEST_F(ManifestTest, MalformedFilesFailAndLeaveTheDictionaryEmpty) {
    const Bytes good = TwoBundles().b;
    const Bytes gz = TwoBundles().Gz();
    // Cuts the payload first and compresses the rest, so the gzip layer is intact and the failure
    // has to come from the manifest parser.
    auto cut = [&](std::size_t n) { return Engine::Gzip::Compress(Engine::ByteSpan(good).first(n)); };
    // Overwrites four bytes of a copy in place, in the byte order of I32. The length stays the
    // same, so later sections keep their offsets.
    auto swapAt = [&](std::size_t at, std::int32_t v) {
        Payload p{good};
        for (int i = 0; i < 4; ++i) p.b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return p.Gz();
    };
    // Offsets in TwoBundles: count 0, names 4, dependency counts 8, reference 16, hashes 20.
    struct Case {
        const char* what;
        Bytes file;
    };
    // The gzip trailer is eight bytes, a checksum and a length, so dropping six damages just the
    // trailer. The cuts fall inside a section: 6 ends after the first name, 10 and 18 in the
    // middle of an integer, 40 within the first hash, 104 - 10 = 94 after the first size, and 103
    // leaves out one flag. For the swapped references, the valid indexes are 0 and 1.
    const Case cases[] = {
        {"not gzip", Engine::ToBytes("plain text, not a manifest")},
        {"gzip cut short", Bytes(gz.begin(), gz.end() - 6)},
        {"empty payload", cut(0)},
        {"ends in the names", cut(6)},
        {"ends in the dependency counts", cut(10)},
        {"ends in the references", cut(18)},
        {"ends in the hashes", cut(40)},
        {"ends in the sizes", cut(good.size() - 10)},
        {"ends in the flags", cut(good.size() - 1)},
        {"index past the names", swapAt(16, 2)},
        {"negative index", swapAt(16, -1)},
        {"negative count", swapAt(0, -1)},
        {"huge dependency count", swapAt(8, 0x7fffffff)},
        {"hash that does not parse", Payload{}.I32(1).Str("a").I32(0).Str("not-a-hash").I64(1).Byte(0).Gz()},
        {"name that is not UTF-8", Payload{}.I32(1).Str("\xff").I32(0).Str(kHashA).I64(1).Byte(0).Gz()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomAssetBundleManifest m(TwoBundles().Gz());
        ASSERT_EQ(m.GetAllAssetBundles().size(), 2u);
        EXPECT_THROW(m.Load(c.file), ManifestFormatError);
        EXPECT_TRUE(m.GetAllAssetBundles().empty());
        // The constructor that takes bytes must report the same error type as Load.
        EXPECT_THROW(CustomAssetBundleManifest{c.file}, ManifestFormatError);
    }
}

// Each count fits in what is left of the payload, their total does not: a format error, found
// before the references are allocated (here 400 GB of them).
TEST_F(ManifestTest, DependencyCountsThatTogetherExceedThePayloadAreAFormatError) {
    constexpr int kBundles = 100000;
    // One count asks for 2^20 references of four bytes, 4 MiB, which the padding below can hold.
    // The sum over 100000 bundles is about 1.05e11 references, too many for a 32-bit total.
    constexpr std::int32_t kEach = 1 << 20;
    Payload p;
    p.I32(kBundles);
    for (int i = 0; i < kBundles; ++i) p.Str("b" + std::to_string(i));
    for (int i = 0; i < kBundles; ++i) p.I32(kEach);
    p.b.resize(p.b.size() + 4 * static_cast<std::size_t>(kEach));  // room for any one count
    const Bytes file = p.Gz();
    CustomAssetBundleManifest m;
    // A failed allocation would be another exception type, pass this catch and fail the test. The
    // text is checked as well, because a different format error would not prove that the total was
    // examined.
    try {
        m.Load(file);
        FAIL() << "loaded";
    } catch (const ManifestFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("dependency references"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(m.GetAllAssetBundles().empty());
}

TEST_F(ManifestTest, BundleNamesThatAreNotPlainRelativeNamesAreRefused) {
    // With a file:// base a name becomes a path; with an http base a URL. Either way it must
    // stay below the base.
    for (std::string name : std::vector<std::string>{"../secret", "a/../../b", "/etc/passwd", "a//b", "./a", "a/", "a\\b", "a%2f..%2fb",
                             "http://elsewhere/x", "a?b", "a#b", std::string("a\nb")}) {
        SCOPED_TRACE(name);
        Payload p;
        // Apart from the name, the payload is well formed, so a refusal can be due to nothing
        // else.
        p.I32(1).Str(name).I32(0).Str(kHashA).I64(1).Byte(0);
        CustomAssetBundleManifest m;
        EXPECT_THROW(m.Load(p.Gz()), ManifestFormatError);
        EXPECT_TRUE(m.GetAllAssetBundles().empty());
    }
    // The counterpart to the refusals: slashes between parts, dashes, dots and digits stay
    // allowed, so the check must not be tightened to bare words.
    Payload plain;
    plain.I32(1).Str("sample/stage-2.v1").I32(0).Str(kHashA).I64(1).Byte(0);
    CustomAssetBundleManifest m;
    EXPECT_NO_THROW(m.Load(plain.Gz()));
    EXPECT_EQ(m.GetAllAssetBundles(), (Strings{"sample/stage-2.v1"}));
}

// Unlike the malformed files above, this failure does not empty the manifest: "a" and "b" from
// before the second "a" remain. Callers that catch the error must not assume an empty manifest.
TEST_F(ManifestTest, ARepeatedNameFailsAtTheRepeatKeepingTheEntriesBefore) {
    Payload p;
    p.I32(3).Str("a").Str("b").Str("a").I32(0).I32(0).I32(0).Str(kHashA).Str(kHashA).Str(kHashA);
    p.I64(1).I64(2).I64(3).Byte(0).Byte(0).Byte(0);
    CustomAssetBundleManifest m;
    EXPECT_THROW(m.Load(p.Gz()), ManifestFormatError);
    EXPECT_EQ(m.GetAllAssetBundles(), (Strings{"a", "b"}));
}

TEST_F(ManifestTest, AfterARepeatedNameTheEntriesBeforeKeepTheirDependencyNames) {
    // "b" refers to "c", which lies after the repeat and so is not kept: "b" still names it, as
    // a dependency that is not listed, until a bundle of that name is added.
    Payload p;
    // Names are a, b, a, c with dependency counts 1, 1, 0, 0. The two references are index 1 for
    // "a" and index 3 for "b", and index 3 is the "c" behind the repeated name.
    p.I32(4).Str("a").Str("b").Str("a").Str("c").I32(1).I32(1).I32(0).I32(0).I32(1).I32(3);
    for (int i = 0; i < 4; ++i) p.Str(kHashA);
    for (int i = 0; i < 4; ++i) p.I64(i);
    for (int i = 0; i < 4; ++i) p.Byte(0);
    CustomAssetBundleManifest m;
    EXPECT_THROW(m.Load(p.Gz()), ManifestFormatError);
    EXPECT_EQ(m.GetAllAssetBundles(), (Strings{"a", "b"}));
    EXPECT_EQ(m.GetDirectDependencies("a"), (Strings{"b"}));
    EXPECT_EQ(m.GetDirectDependencies("b"), (Strings{"c"}));
    EXPECT_EQ(m.GetAllDependencies("a"), (Strings{"b"}));
    // The file stores references as indexes into its own names, and "c" has none yet, so writing
    // is refused.
    EXPECT_THROW(m.ToBytes(), std::invalid_argument);
    // Adding "c" makes the existing reference of "b" resolve, without "b" being added again. The
    // full walk from "a" then reaches "c" and the manifest can be written.
    m.Add("c", {}, {}, 7, false);
    EXPECT_EQ(m.GetAllDependencies("a"), (Strings{"c", "b"}));
    CustomAssetBundleManifest back(m.ToBytes());
    EXPECT_EQ(back.GetAllDependencies("a"), (Strings{"c", "b"}));
}

// Dependencies are held as indexes, resolved as bundles are added (in any order) or read from the
// file: a manifest and its saved copy answer every query alike.
TEST_F(ManifestTest, AddedAndLoadedManifestsAnswerAlike) {
    CustomAssetBundleManifest m;
    const int n = 300;
    // A fixed seed makes the graph the same on each run, so a failure can be repeated. The shift
    // drops the low bits, which repeat after short periods in this kind of generator.
    std::uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Later bundles are named first, so most references are to bundles not yet added.
    for (int i = n - 1; i >= 0; --i) {
        Strings deps;
        // Draws zero to three dependencies with numbers from i + 1 to n - 1, which rules out
        // cycles; the same name may be drawn twice. The test i + 1 < n keeps the last bundle from
        // taking a remainder by zero.
        for (int k = 0, count = static_cast<int>(next() % 4); k < count && i + 1 < n; ++k)
            deps.push_back("bundle/" + std::to_string(i + 1 + static_cast<int>(next() % static_cast<unsigned>(n - i - 1))));
        m.Add("bundle/" + std::to_string(i), deps, Hash128::Compute(std::to_string(i)), i, i % 3 == 0);
    }
    CustomAssetBundleManifest back(m.ToBytes());
    ASSERT_EQ(back.GetAllAssetBundles(), m.GetAllAssetBundles());
    for (const auto& name : m.GetAllAssetBundles()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(back.GetDirectDependencies(name), m.GetDirectDependencies(name));
        EXPECT_EQ(back.GetAllDependencies(name), m.GetAllDependencies(name));
        EXPECT_EQ(back.GetAssetBundleHash(name), m.GetAssetBundleHash(name));
        EXPECT_EQ(back.GetAssetBundleFileSize(name), m.GetAssetBundleFileSize(name));
        EXPECT_EQ(back.GetAssetBundleByPlayformFlag(name), m.GetAssetBundleByPlayformFlag(name));
        // Compared with the static function and not with m, whose entries came through Add and
        // hold a zero hash.
        EXPECT_EQ(back.GetAssetBundleFileNameHash(name), CustomAssetBundleManifest::GetAssetBunldeFileNameHash(name));
    }
    // Equal bytes also require that bundle order and dependency order survive the round trip.
    EXPECT_EQ(back.ToBytes(), m.ToBytes());
}

TEST_F(ManifestTest, LoadReplacesAndAddRefusesDuplicates) {
    CustomAssetBundleManifest m;
    m.Add("old", {}, {}, 1, false);
    m.Load(TwoBundles().Gz());
    EXPECT_EQ(m.GetAllAssetBundles(), (Strings{"a", "b"}));
    // The refused Add must leave the first entry alone: the size stays 10 and does not become 5.
    EXPECT_THROW(m.Add("a", {}, {}, 5, true), std::invalid_argument);
    EXPECT_EQ(m.GetAssetBundleFileSize("a"), 10);
    EXPECT_EQ(m.GetAllAssetBundles().size(), 2u);
}

TEST_F(ManifestTest, SaveRefusesAnUnlistedDependencyBeforeTouchingTheFile) {
    CustomAssetBundleManifest m;
    m.Add("a", {"ghost"}, {}, 1, false);
    const fs::path file = fs::temp_directory_path() / ("tarn-manifest-bad-" + std::to_string(::getpid()));
    // The dependency check has to come before the file is opened, or a refused save would leave an
    // empty file or destroy a good one.
    EXPECT_THROW(m.Save(file.string()), std::invalid_argument);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ManifestTest, DebugModeTimesTheFileNameHashes) {
    // The load outside debug mode runs first, so the single line counted later can only come from
    // the second load.
    CustomAssetBundleManifest(TwoBundles().Gz());
    EXPECT_TRUE(QV::QVDebug::BasicLogObject().Logs().empty()) << "nothing is kept outside debug mode";
    auto config = std::make_shared<QV::BasicConfig>();
    config->SetIsDebugMode(true);
    QV::BasicConfig::SetInstance(config);
    CustomAssetBundleManifest(TwoBundles().Gz());
    auto logs = QV::QVDebug::BasicLogObject().Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0].starts_with("CreateFileNameHash:") && logs[0].ends_with("ms")) << logs[0];
}
