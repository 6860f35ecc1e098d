#pragma once
#include <exception>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/TypeName.h"

namespace QV {

// Base of plain objects with one lazily created instance per type. The instance lives until the
// runtime ends (so each test run starts afresh).
template <class T>
class SingletonClass {
public:
    static T* Instance() {
        if (!instance_) {
            try {
                instance_.reset(new T());
            } catch (const std::exception&) {
                instance_.reset();
            }
            if (!instance_) {
                Engine::Log::Error(FullTypeName<T>() + "is nothing");
                return nullptr;
            }
            if (!resetRegistered_) {
                resetRegistered_ = true;
                Engine::Runtime::OnShutdown([] { instance_.reset(); });
            }
        }
        return instance_.get();
    }
    static bool HasInstance() { return instance_ != nullptr; }

protected:
    SingletonClass() = default;

private:
    inline static std::unique_ptr<T> instance_;
    inline static bool resetRegistered_ = false;
};

}  // namespace QV
