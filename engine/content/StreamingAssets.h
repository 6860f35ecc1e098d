#pragma once
#include <string>
#include <string_view>

namespace Engine {

// The read-only streaming-assets folder, <content>/StreamingAssets: files shipped as they are
// (asset bundles, manifests) and read by path rather than by address.
class StreamingAssets {
public:
    static std::string Path();
    // The full path of `relative` inside the folder; refuses paths that would leave it.
    static bool Resolve(std::string_view relative, std::string& out, std::string& error);
    // The whole file; false with the reason when it is missing or unreadable.
    static bool ReadAll(std::string_view relative, std::string& bytes, std::string& error);
};

}  // namespace Engine
