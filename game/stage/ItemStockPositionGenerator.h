#pragma once
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Tarn {

// The layout of a pile: the local position of each slot, in slot order. A pile that outgrows the
// layout continues with copies of it stacked on top (Resize).
class ItemStockPositionGenerator : public Engine::Component {
public:
    virtual std::vector<Engine::Vector3> Create() = 0;
    // A layout parameter that some variants take (a heap's height, say); ignored by default.
    virtual void SetIntParam(int p) {}
    // `positions` followed by a fresh layout lifted one item height above their highest point.
    virtual std::vector<Engine::Vector3> Resize(const std::vector<Engine::Vector3>& positions);

    // The spacing of items: the item configuration's ItemSize ((0, 0, 0), logged, without one).
    static Engine::Vector3 ItemSize();
};

// Columns of YCount items, XCount columns across and ZCount deep, centred on the pile's origin;
// each column is filled bottom to top before the next one starts.
class ItemStockPositionGeneratorGridYXZ final : public ItemStockPositionGenerator {
public:
    std::vector<Engine::Vector3> Create() override;

    int XCount() const { return XCount_; }
    int YCount() const { return YCount_; }
    int ZCount() const { return ZCount_; }

    template <class V>
    void VisitFields(V& v) {
        v("XCount", XCount_);
        v("YCount", YCount_);
        v("ZCount", ZCount_);
        v("isXPositive", isXPositive);
        v("isZPositive", isZPositive);
        v("isUseDebugParam", isUseDebugParam);
    }

private:
    int XCount_ = 1;
    int YCount_ = 10;
    int ZCount_ = 3;
    bool isXPositive = true;
    bool isZPositive = false;
    // With the debug configuration on, the companion's stack takes its counts from there.
    bool isUseDebugParam = false;
};

// A triangular heap of yCount rows in the x-y plane: yCount items at the bottom, one at the top.
class ItemStockPositionGeneratorMounten final : public ItemStockPositionGenerator {
public:
    std::vector<Engine::Vector3> Create() override;
    void SetIntParam(int p) override { yCount = p; }
    int YCount() const { return yCount; }

    template <class V>
    void VisitFields(V& v) {
        v("yCount", yCount);
    }

private:
    int yCount = 5;
};

// Groups of five (a row of three with a row of two on top), each group two item heights above
// the previous one.
class ItemStockPositionGeneratorMountenFixed5 final : public ItemStockPositionGenerator {
public:
    std::vector<Engine::Vector3> Create() override;

    template <class V>
    void VisitFields(V& v) {
        v("max", max);
    }

private:
    int max = 100;
};

}  // namespace Tarn
