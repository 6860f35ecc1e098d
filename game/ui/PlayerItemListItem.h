#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/stage/ItemModel.h"

namespace Tarn {

// One kind the player carries: its icon and how many.
class PlayerItemListItem : public Engine::Component {
public:
    void Initialize(std::shared_ptr<const ItemModel> model);
    Engine::UI::Text* Count() const { return count.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("icon", icon);
        v("count", count);
    }

private:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> count;
};

}  // namespace Tarn
