#pragma once
#include <string>
#include <string_view>

namespace Engine {

// The persistent data folder: save data, logs, analytics, downloaded bundles. The runtime's
// dataPath option names it (the app passes --data-dir, or DefaultPath()); with an empty option no
// folder is used and every call here fails cleanly, so tests never touch a real user's data.
class DataFolder {
public:
    // $XDG_DATA_HOME/tarn, else $HOME/.local/share/tarn; empty when neither is known.
    static std::string DefaultPath();
    // The folder of the current runtime (empty: none).
    static const std::string& Path();
    // Creates the folder (and its parents) when missing.
    static bool Ensure(std::string& error);
    // The full path of `relative` inside the folder, creating the folders on the way. `relative`
    // may not leave the folder (no absolute path, no "..").
    static bool Resolve(std::string_view relative, std::string& out, std::string& error);
    // Writes a whole file so that a crash leaves either the old or the new contents, never a mix.
    static bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
};

}  // namespace Engine
