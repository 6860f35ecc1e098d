#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The per-user folders of the XDG base-directory rules; the one place that reads their variables.
// A variable that is unset, empty or relative is ignored, as the rules say, and the default below
// $HOME is taken:
//   data  (the save store)          $XDG_DATA_HOME,  else ~/.local/share
//   state (logs, analytics)         $XDG_STATE_HOME, else ~/.local/state
//   cache (downloads)               $XDG_CACHE_HOME, else ~/.cache
enum class UserFolder { Data, State, Cache };

struct AppFolders {
    std::string data, state, cache;
};

class UserFolders {
public:
    // The base folder; empty when neither the variable nor $HOME is usable.
    static std::string Base(UserFolder which);
    // "<base>/<app>"; empty when the base is.
    static std::string For(UserFolder which, std::string_view app);
    // The folders of `app`: all three are `oneFolder` when it is given (a --data-dir option);
    // otherwise the XDG ones, where one that cannot be known falls back to the data folder.
    static AppFolders Resolve(std::string_view app, const std::string& oneFolder = {});

    // An older layout kept everything in the data folder. Moves the entries `names` (files or
    // folders) of `from` into `to` where `to` has none of that name yet. False (the reason in
    // `error`) when one could not be moved; it is then left where it was.
    static bool MoveFromOlderLayout(const std::string& from, const std::string& to,
                                    const std::vector<std::string>& names, std::string& error);
};

}  // namespace Engine
