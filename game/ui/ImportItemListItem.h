#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/stage/ItemModel.h"
#include "tarn/game/ui/ImportItemUIType.h"

namespace Tarn {

// One wanted item kind of an import list: its icon and its count.
class ImportItemListItem : public Engine::Component {
public:
    // Addable: shows how many are still wanted and stays only while the kind is not full.
    // Fraction: shows delivered/wanted.
    void Initialize(std::shared_ptr<const ItemModel> model, ImportItemUIType type);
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
