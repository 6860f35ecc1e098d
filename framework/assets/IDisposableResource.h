#pragma once
#include <memory>

namespace QV::AssetBundle {

// Something that can be given back once; later calls do nothing.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

// A loaded resource wrapped in a handle: read it through Value(), give it back with Dispose().
// Value() is null for a missing resource.
template <class T>
class IDisposableResource : public virtual IDisposable {
public:
    virtual std::shared_ptr<T> Value() const = 0;
};

// Handles are shared: loaders hand them out as shared pointers, and a missing handle is null.
template <class T>
using ResourceHandle = std::shared_ptr<IDisposableResource<T>>;

}  // namespace QV::AssetBundle
