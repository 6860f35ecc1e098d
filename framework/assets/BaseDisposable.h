#pragma once
#include "tarn/framework/assets/IDisposableResource.h"

// The disposal logic shared by the resource handles: the work runs at most once, split into the
// part that must also run when an undisposed handle is reclaimed (DisposeUnmanaged) and the part
// that runs only on an explicit Dispose() (DisposeManaged).
//
// Reclaiming is the destruction of the handle. A base destructor cannot reach the hooks of a
// derived class, so a class whose DisposeUnmanaged does work calls Finalize() from its own
// destructor.
class BaseDisposable : public virtual QV::AssetBundle::IDisposable {
public:
    ~BaseDisposable() override = default;
    void Dispose() override { Dispose(false); }
    bool IsDisposedHandle() const { return disposed; }

protected:
    virtual void DisposeUnmanaged() {}
    virtual void DisposeManaged() {}
    // Reclaiming an undisposed handle: DisposeUnmanaged only.
    void Finalize() { Dispose(true); }

private:
    void Dispose(bool isDestruct) {
        if (disposed) return;
        disposed = true;
        DisposeUnmanaged();
        if (!isDestruct) DisposeManaged();
    }
    bool disposed = false;
};
