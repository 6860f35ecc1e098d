#include "tarn/framework/assets/TextureLoader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarn/engine/content/Paths.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/codec/Hash128.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/framework/core/QVDebug.h"

namespace fs = std::filesystem;

namespace QV {

namespace {

// Holds one entry per running download, not per URL: the same URL requested twice is fetched twice
// and listed twice, and each finish removes one entry.
struct State {
    std::vector<std::string> loadingList;
};
State& S() { return Engine::CurrentService<State>(); }

// The error callback is optional, and calling an empty std::function would throw
// std::bad_function_call, hence the test.
void Fail(const TextureLoader::ErrorCallback& errorEvent, const std::string& text) {
    if (errorEvent) errorEvent(text);
}

// The cache keeps its files in a folder of their own, each named after the hash of the name it
// was asked for, so no name from a server can reach the save store, the log or another cache.
bool LocalPath(const std::string& fileName, std::string& out, std::string& error) {
    const std::string& root = Engine::Application::persistentDataPath();
    if (root.empty()) {
        error = "there is no persistent data folder to keep " + fileName + " in";
        return false;
    }
    std::string clean, why;
    if (!Engine::CleanRelativePath(fileName, clean, why)) {
        error = "refused cache file name: " + why;
        return false;
    }
    out = root + "/" + TextureLoader::CacheFolder + "/" + Engine::Hash128::Compute(clean).ToString();
    return true;
}

std::string PrefKey(const std::string& fileName) { return TextureLoader::PrefKeyPrefix + fileName; }

bool ReadFile(const std::string& path, Engine::Bytes& out, std::string& error) {
    // Binary mode matters: text mode translates line ends on some platforms and would change the
    // image bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Replaces the file: written beside it and renamed, so a failed write leaves no half image.
bool WriteFile(const std::string& path, const Engine::Bytes& bytes, std::string& error) {
    std::error_code ec;
    // The result is not checked here. If the folder cannot be made, opening the temporary file
    // below fails and is reported there.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because closing flushes the buffer, so a write error such as a
        // full disk may show only now. A failed open is caught by the same test.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            error = "cannot write " + path;
            return false;
        }
    }
    fs::remove(path, ec);
    fs::rename(temp, path, ec);
    // rename sets or clears ec itself, so this judges the rename alone, whatever the earlier calls
    // left in ec.
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The file first, then its hash: a hash is never stored for a file that is not there.
bool Store(const std::string& localPath, const std::string& fileName, const std::string& hash, const Engine::Bytes& bytes,
           std::string& error) {
    if (!WriteFile(localPath, bytes, error)) return false;
    Engine::PlayerPrefs::SetString(PrefKey(fileName), hash);
    Engine::PlayerPrefs::Save();
    return true;
}

// A hit needs a stored hash that is not empty, equals the requested one and has its file on disk.
// With "a1" stored, a request for "b2" downloads again, and so does a request with an empty hash.
// The hashes are compared as text; the file's bytes are not hashed here.
bool CacheValid(const std::string& fileName, const std::string& hash, const std::string& localPath) {
    std::string stored = Engine::PlayerPrefs::GetString(PrefKey(fileName));
    std::error_code ec;
    return !stored.empty() && stored == hash && fs::is_regular_file(localPath, ec);
}

// Downloads `filePath`, polled once a frame; `done` gets the bytes, `failed` the reason. A
// network failure and an answer with an error status both fail.
void Download(const std::string& filePath, std::function<void(const Engine::Bytes&)> done, TextureLoader::ErrorCallback failed) {
    auto request = Engine::BundleRequest::Get(filePath);
    request->Send();
    S().loadingList.push_back(filePath);
    // The handle is created before subscribing because the callback must capture it, while the
    // subscription it has to end is only known once Subscribe returns.
    auto poll = std::make_shared<Engine::Disposable>();
    *poll = Engine::Rx::EveryUpdate().Subscribe([request, filePath, done, failed, poll](const Engine::Unit&) {
        if (!request->isDone()) return;
        // Ends the polling before any callback runs, so a finished request is reported once.
        poll->Dispose();
        if (request->isNetworkError() || request->isHttpError()) {
            Fail(failed, request->error().empty() ? "download failed" : request->error());
        } else {
            done(request->data());
        }
        // Done after the callback, so LoadingList still names this URL and IsLoading is true while
        // it runs. The callback may also start downloads that grow the list, which would
        // invalidate an iterator taken earlier.
        auto& list = S().loadingList;
        if (auto it = std::find(list.begin(), list.end(), filePath); it != list.end()) list.erase(it);
    });
}

}  // namespace

// This is the live list, not a copy: it changes as downloads start and finish, so copy it before
// starting any while iterating.
const std::vector<std::string>& TextureLoader::LoadingList() { return S().loadingList; }
bool TextureLoader::IsLoading() { return !S().loadingList.empty(); }

std::shared_ptr<Engine::Texture2D> TextureLoader::GetTexture(const Engine::Bytes& bytes, std::string& error) {
    // The size is read from bytes 16 to 23, so 24 bytes are the least that can be indexed below.
    if (bytes.size() < 24) {
        error = "the image is too short to hold its size";
        return nullptr;
    }
    auto be32 = [&](std::size_t at) {
        // Each byte is widened before the shift, which keeps a high first byte out of the sign bit
        // of int. The bytes 00 00 02 00 give 512.
        return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
    };
    // A PNG holds its width and height at these offsets. In a JPEG they hold other data, so an
    // implausible value falls back to 1 x 1 instead of being an error.
    std::uint32_t width = be32(16), height = be32(20);
    // The header's size is only a first guess (decoding sets the real one); a size no image
    // of ours has is not trusted for an allocation.
    constexpr std::uint32_t kLargest = 8192;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) width = height = 1;
    auto texture = std::make_shared<Engine::Texture2D>(static_cast<int>(width), static_cast<int>(height),
                                                       Engine::TextureFormat::RGB24, false);
    if (!texture->LoadImage(bytes, &error)) {
        if (error.empty()) error = "the bytes are not an image";
        return nullptr;
    }
    return texture;
}

void TextureLoader::LoadTextureOnCache(const std::string& filePath, const std::string& fileName, const std::string& hash,
                                       TextureCallback completeEvent, ErrorCallback errorEvent) {
    std::string localPath, error;
    if (!LocalPath(fileName, localPath, error)) return Fail(errorEvent, error);
    if (!CacheValid(fileName, hash, localPath)) {
        // The callback runs in a later frame, so it captures copies rather than references to this
        // call's arguments. It decodes before storing, so bytes that are not an image never enter
        // the cache, and a failed store is reported as an error even though the texture was
        // decoded.
        Download(
            filePath,
            [localPath, fileName, hash, completeEvent, errorEvent](const Engine::Bytes& bytes) {
                std::string why;
                auto texture = GetTexture(bytes, why);
                if (!texture) return Fail(errorEvent, why);
                if (!Store(localPath, fileName, hash, bytes, why)) return Fail(errorEvent, why);
                if (completeEvent) completeEvent(texture);
            },
            errorEvent);
        return;
    }
    Engine::Bytes bytes;
    if (!ReadFile(localPath, bytes, error)) return Fail(errorEvent, error);
    auto texture = GetTexture(bytes, error);
    if (!texture) return Fail(errorEvent, error);
    if (completeEvent) completeEvent(texture);
    QVDebug::LogFormat("Read: {0}", localPath);
}

namespace {
// An empty callback stays empty, so the texture call's own test skips it and no sprite is built.
// Otherwise the sprite covers the whole texture: 256 x 128 gives the rectangle 0, 0, 256, 128.
TextureLoader::TextureCallback AsSprite(TextureLoader::SpriteCallback completeEvent) {
    if (!completeEvent) return {};
    return [completeEvent](const std::shared_ptr<Engine::Texture2D>& texture) {
        completeEvent(Engine::Sprite::Create(texture, Engine::Rect{0, 0, static_cast<float>(texture->width()),
                                                                   static_cast<float>(texture->height())},
                                             Engine::Vector2(0.5f, 0.5f)));
    };
}
}  // namespace

// The cache holds image bytes, not sprites, so a file stored by a texture call also serves this
// one under the same name and hash.
void TextureLoader::LoadSpriteOnCache(const std::string& filePath, const std::string& fileName, const std::string& hash,
                                      SpriteCallback completeEvent, ErrorCallback errorEvent) {
    LoadTextureOnCache(filePath, fileName, hash, AsSprite(std::move(completeEvent)), std::move(errorEvent));
}

// Neither reads nor writes the cache, so each call downloads again. Download errors and decoding
// errors reach the same callback.
void TextureLoader::LoadTexture(const std::string& filePath, TextureCallback completeEvent, ErrorCallback errorEvent) {
    Download(
        filePath,
        [completeEvent, errorEvent](const Engine::Bytes& bytes) {
            std::string why;
            auto texture = GetTexture(bytes, why);
            if (!texture) return Fail(errorEvent, why);
            if (completeEvent) completeEvent(texture);
        },
        errorEvent);
}

void TextureLoader::LoadSprite(const std::string& filePath, SpriteCallback completeEvent, ErrorCallback errorEvent) {
    LoadTexture(filePath, AsSprite(std::move(completeEvent)), std::move(errorEvent));
}

void TextureLoader::PreLoadTexture(const std::string& filePath, const std::string& fileName, const std::string& hash,
                                   std::function<void()> completeEvent, ErrorCallback errorEvent) {
    std::string localPath, error;
    if (!LocalPath(fileName, localPath, error)) return Fail(errorEvent, error);
    // On a hit the file is neither opened nor decoded, and completion comes before this call
    // returns.
    if (CacheValid(fileName, hash, localPath)) {
        if (completeEvent) completeEvent();
        return;
    }
    Download(
        filePath,
        [localPath, fileName, hash, completeEvent, errorEvent](const Engine::Bytes& bytes) {
            std::string why;
            // Decoded once even here: an error page answered with 200 must not become the cached image.
            if (!GetTexture(bytes, why)) return Fail(errorEvent, why);
            // Completion follows the store, so a LoadTextureOnCache call made from the callback
            // with the same name and hash finds the file in place.
            if (!Store(localPath, fileName, hash, bytes, why)) return Fail(errorEvent, why);
            if (completeEvent) completeEvent();
        },
        errorEvent);
}

}  // namespace QV
