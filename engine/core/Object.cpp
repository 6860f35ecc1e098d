/*
 * Numbers objects from 1 upward and clears their shared life flag on destruction.
 */
#include "tarn/engine/core/Object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<detail::Life>()) {}
Object::~Object() { life_->alive = false; }

}  // namespace Engine
