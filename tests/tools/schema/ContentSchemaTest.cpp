// The schemas come from the field visitors that read the content, and an independent validator
// (python3-jsonschema, as an editor would use) checks the files with them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tarn/tests/engine/platform/RunCommand.h"
#include "tarn/tests/engine/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;

using Result = TestFs::CommandResult;

// With `files` empty the script gets the two folders alone, which is how the shipped content is
// checked as a whole. Several files are separated by spaces, so no name may hold one.
Result Check(const std::string& contentDir, const std::string& files = "") {
    return TestFs::RunCommand("python3 " TARN_SOURCE_DIR "/tools/tarn-schema/check-content.py " TARN_SCHEMA_DIR " " +
                              contentDir + " " + files);
}

// The folders are made first because an ofstream does not create them, and names such as
// "ui/sprites/Star.sprite.json" are nested.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(ContentSchema, EveryShippedContentFileValidates) {
    Result r = Check(TARN_BUILD_CONTENT_DIR);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // An exit code of 0 could also come from a run that found nothing to check. The leading space
    // keeps "10 files checked" from matching.
    EXPECT_EQ(r.output.find(" 0 files checked"), std::string::npos) << r.output;
}

TEST(ContentSchema, BrokenFilesDoNotValidate) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;  // in the report line of the file
    };
    // The expected word is mostly the wrong key or value itself. A template reference with
    // children breaks a rule about keys that exclude each other, so its row looks for the
    // validator's "not be valid" instead.
    const Case cases[] = {
        {"templates/Typo.json", R"({"name": "A", "componets": []})", "componets"},
        {"templates/UnknownType.json", R"({"components": [{"type": "NoSuchComponent"}]})", "NoSuchComponent"},
        {"templates/UnknownField.json",
         R"({"components": [{"type": "BoxCollider", "fields": {"sise": [1, 1, 1]}}]})", "sise"},
        {"templates/WrongFieldType.json",
         R"({"components": [{"type": "BoxCollider", "fields": {"size": "big"}}]})", "size"},
        {"templates/PlacedWithChildren.json", R"({"template": "Templates/A", "children": []})", "not be valid"},
        {"scenes/NoRoots.json", R"({"objects": []})", "objects"},
        {"catalog/Numbers.json", R"({"Sound/SE/bill": 3})", "Sound/SE/bill"},
        {"Resources/GameConfig.json", R"({"noSuchSetting": 1})", "noSuchSetting"},
        {"ui/sprites/NoRect.sprite.json", R"({"size": [8, 8], "shapes": [{"type": "ellipse", "fill": "red"}]})", "rect"},
        {"ui/sprites/Star.sprite.json", R"({"size": [8, 8], "shapes": [{"type": "star"}]})", "star"},
        {"ui/sprites/Huge.sprite.json", R"({"size": [9000, 8], "shapes": []})", "9000"},
        {"demo/meshes/Blob.json", R"({"primitive": "Blob"})", "Blob"},
        {"templates/AMeshes/NoParts.json", R"({"name": "Empty", "parts": []})", "parts"},
        {"ui/fonts.json", R"({"fonts": "DejaVuSans.ttf"})", "fonts"},
        {"bundles/bundles.json", R"({"bundles": [{"name": "a", "sources": [{"folder": "x", "kind": "Sound"}]}]})", "Sound"},
    };
    TestFs::TempDir content;
    std::string files;
    for (const Case& c : cases) {
        Write(content / c.file, c.text);
        files += std::string(c.file) + " ";
    }
    // One run checks all the broken files. Its exit code shows only that something failed, so the
    // loop below looks for a report line for each file.
    Result r = Check(content.path(), files);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const Case& c : cases) {
        std::string::size_type line = r.output.find(std::string(c.file) + ": ");
        ASSERT_NE(line, std::string::npos) << c.file << " should not validate:\n" << r.output;
        // Cut at the end of the line, so that a word from another file's report cannot satisfy
        // this case. If no newline follows, the length is huge and substr stops at the end of the
        // output.
        std::string text = r.output.substr(line, r.output.find('\n', line) - line);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

}  // namespace
