#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/stage/ItemModel.h"

namespace Tarn {

// One kind the player carries: its icon and how many.
class PlayerItemListItem : public Engine::Component {
public:
    void Initialize(std::shared_ptr<const ItemModel> model);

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
