#include "game/ui/PlayerItemListItem.h"

#include <fmt/format.h>

#include "engine/core/Watch.h"
#include "game/ui/ItemIcon.h"

namespace Tarn {

void PlayerItemListItem::Initialize(std::shared_ptr<const ItemModel> model) {
    if (!model) return;
    if (auto* image = icon.Get()) image->SetSprite(ItemIcon02(model->Type()));
    Engine::ObserveEveryValueChanged(this, [model] { return model->Quantity(); })
        .Subscribe([this](const std::int32_t& q) {
            if (auto* text = count.Get()) text->SetText(fmt::format("{}", q));
        })
        .AddTo(this);
}

}  // namespace Tarn
