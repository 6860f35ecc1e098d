#pragma once
#include <exception>
#include <memory>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/TypeName.h"

namespace QV {

// Base of plain objects with one lazily created instance per type and runtime. The instance lives
// as long as the current runtime (so each test run starts afresh, and a runtime run inside another
// has its own).
template <class T>
class SingletonClass {
public:
    // Null, with one error line, when T cannot be made or no runtime is running.
    static T* Instance() {
        Engine::Runtime* rt = Engine::Runtime::TryCurrent();
        if (!rt) {
            Engine::Log::Error(FullTypeName<T>() + "is nothing (no runtime is running)");
            return nullptr;
        }
        auto& instance = rt->Service<Slot>().instance;
        if (!instance) {
            try {
                instance.reset(new T());
            } catch (const std::exception&) {
                instance.reset();
            }
            if (!instance) {
                Engine::Log::Error(FullTypeName<T>() + "is nothing");
                return nullptr;
            }
        }
        return instance.get();
    }
    static bool HasInstance() {
        Slot* slot = Engine::FindCurrentService<Slot>();
        return slot && slot->instance;
    }

protected:
    SingletonClass() = default;

private:
    struct Slot {
        std::unique_ptr<T> instance;
    };
};

}  // namespace QV
