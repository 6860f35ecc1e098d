#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/framework/core/SingletonClass.h"

namespace Engine {
class Texture2D;
class Sprite;
}  // namespace Engine

namespace QV {

// Downloads images by URL and keeps a copy in the persistent data folder, validated by a hash
// the caller supplies: an image is fetched again only when its hash changes. Downloads are
// moved on once a frame.
//
// A cache file name is a relative path (absolute names and ".." parts are refused through the
// error callback). The file is kept as CacheFolder/<hash of the name> in the persistent data
// folder and its hash text under PrefKeyPrefix + name in the preference store, so that a name
// from a server can never replace another file or preference. An answer with an error status, and
// one that is not an image, is a failed download: nothing is stored, and the error callback says why.
class TextureLoader : public SingletonClass<TextureLoader> {
public:
    using TextureCallback = std::function<void(const std::shared_ptr<Engine::Texture2D>&)>;
    using SpriteCallback = std::function<void(const std::shared_ptr<Engine::Sprite>&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    // URLs being downloaded now.
    static const std::vector<std::string>& LoadingList();
    static bool IsLoading();

    // From the cache when it holds `fileName` with this hash (called back before returning),
    // else downloaded from `filePath`, stored and called back once done.
    static void LoadTextureOnCache(const std::string& filePath, const std::string& fileName, const std::string& hash,
                                   TextureCallback completeEvent = {}, ErrorCallback errorEvent = {});
    static void LoadSpriteOnCache(const std::string& filePath, const std::string& fileName, const std::string& hash,
                                  SpriteCallback completeEvent = {}, ErrorCallback errorEvent = {});
    // Downloaded without the cache.
    static void LoadTexture(const std::string& filePath, TextureCallback completeEvent = {}, ErrorCallback errorEvent = {});
    static void LoadSprite(const std::string& filePath, SpriteCallback completeEvent = {}, ErrorCallback errorEvent = {});
    // Makes sure the cache holds the file for this hash, without decoding it. A file already
    // cached completes at once as well.
    static void PreLoadTexture(const std::string& filePath, const std::string& fileName, const std::string& hash,
                               std::function<void()> completeEvent = {}, ErrorCallback errorEvent = {});

    static constexpr const char* CacheFolder = "TextureCache";
    static constexpr const char* PrefKeyPrefix = "QV.TextureLoader/";

    // The texture in image bytes (PNG or JPEG); null with `error` when they hold none.
    static std::shared_ptr<Engine::Texture2D> GetTexture(const Engine::Bytes& bytes, std::string& error);

private:
    friend class SingletonClass<TextureLoader>;
    TextureLoader() = default;
};

}  // namespace QV
