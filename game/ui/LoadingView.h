#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Tarn {

// The view that covers a scene change. Showing activates its object; hiding deactivates it.
class LoadingView : public Engine::Component {
public:
    virtual void ShowLoading() {
        showing = true;
        gameObject()->SetActive(true);
    }
    virtual void HideLoading() {
        showing = false;
        gameObject()->SetActive(false);
    }
    bool IsShowing() const { return showing; }

    template <class V>
    void VisitFields(V&) {}

private:
    bool showing = false;
};

}  // namespace Tarn
