// The bundle tool's build file on any text: accepted, or one message naming the entry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tarn/tools/tarn-bundle/BundleBuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = [] {
        std::error_code ec;
        auto dir = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                 : std::filesystem::temp_directory_path();
        std::string f = (dir / ("tarn-fuzz-build-" + std::to_string(::getpid()) + ".json")).string();
        // atexit takes a plain function pointer, so the lambda cannot capture the path and reads
        // this static instead. It is constructed before the handler is registered, so it is still
        // alive when the handler runs.
        static std::string keep = f;
        std::atexit([] { std::remove(keep.c_str()); });
        return f;
    }();
    {
        // The inner scope closes the stream, so the whole input is flushed before CheckBuildFile
        // opens the path. Truncating keeps a longer earlier input from leaving its tail behind.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    if (!TarnBundle::CheckBuildFile(file, error) && error.empty()) std::abort();
    return 0;
}
