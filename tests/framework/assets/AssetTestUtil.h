/*
 * Gives the asset tests a private folder on disk, whole-file reading and writing, and a way to run
 * a command and look at its output. The folder lives as long as its TempFolder object.
 */
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tarn/engine/codec/Bytes.h"

namespace AssetTest {

// A folder of its own for one test, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // There is a current test only while one runs, so a TempFolder has to be created inside a
        // test or its fixture.
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("tarn-assets-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Clears what an earlier run with the same process id may have left.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& rel) const { return (path / rel).string(); }
};

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline Engine::Bytes ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty bytes, without an error.
    std::ifstream in(file, std::ios::binary);
    return Engine::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CommandResult {
    int exitCode = -1;
    std::string out;
};

// Runs a command line, capturing its standard output (standard error goes along with 2>&1).
inline CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = ::pclose(p);
    // A command ended by a signal has no exit code and gives -1, like one that could not be
    // started.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace AssetTest
