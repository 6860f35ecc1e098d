/*
 * Gives content tests a folder of their own and a list of logged errors, both bound to a scope:
 * the constructor sets things up and the destructor undoes it.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Log.h"

namespace ContentTest {

// A content folder of its own for one test, removed afterwards.
class TempContent {
public:
    TempContent() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "content";
        // Parameterised tests have a slash in their names, which would otherwise make nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = std::filesystem::path(::testing::TempDir()) / ("tarn-content-" + name);
        // Clears what a run that was cut short may have left.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempContent() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    std::string root() const { return root_.string(); }
    std::string Path(std::string_view rel) const { return (root_ / rel).string(); }
    void Write(std::string_view rel, std::string_view text) const {
        auto p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::filesystem::path root_;
};

// Collects error lines logged while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this pointer, so it must be removed before the object goes away.
        id_ = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view m) {
            if (level >= Engine::LogLevel::Error) errors.emplace_back(m);
        });
    }
    ~LogCapture() { Engine::Log::RemoveSink(id_); }
    std::vector<std::string> errors;

private:
    int id_;
};

}  // namespace ContentTest
