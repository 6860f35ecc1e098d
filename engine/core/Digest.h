#pragma once
#include <cstdint>
#include <string>

namespace Engine {

class Runtime;

// A 64-bit fingerprint of the state of every object in every loaded scene (names, active flags,
// local transforms, hierarchy), in scene order. Two runs that end in the same state give the same
// digest; used to check that a replayed run reproduces a recorded one.
std::uint64_t SceneDigest(const Runtime& runtime);

// Folds more values (model state the game wants checked) into a digest.
class DigestBuilder {
public:
    void Add(const void* data, std::size_t size);
    void Add(std::uint64_t v) { Add(&v, sizeof v); }
    void Add(float v) { Add(&v, sizeof v); }
    void Add(const std::string& s) { Add(s.data(), s.size()); Add(static_cast<std::uint64_t>(s.size())); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ull;  // FNV-1a offset basis
};

}  // namespace Engine
