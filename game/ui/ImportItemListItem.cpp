/*
 * Binds one list entry to an item model. The icon is set once, then a watch on the model's
 * quantity rewrites the count text in one of two formats. The callbacks capture the shared
 * pointer, so the model lives as long as they do.
 */
#include "tarn/game/ui/ImportItemListItem.h"

#include <fmt/format.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/game/ui/ItemIcon.h"

namespace Tarn {

void ImportItemListItem::Initialize(std::shared_ptr<const ItemModel> model, ImportItemUIType type) {
    if (!model) return;
    if (auto* image = icon.Get()) image->SetSprite(ItemIcon01(model->Type()));
    auto quantity = [model] { return model->Quantity(); };
    switch (type) {
        case ImportItemUIType::Addable:
            // Only Quantity is watched, so a change of Max by itself refreshes nothing. At 10 of
            // 10 the entry is switched off.
            Engine::ObserveEveryValueChanged(this, quantity)
                .Subscribe([this, model](const std::int32_t&) {
                    if (auto* text = count.Get()) text->SetText(fmt::format("{}", model->AddableQuantity()));
                    // A kind fully delivered leaves the list.
                    gameObject()->SetActive(model->Quantity() < model->Max());
                })
                .AddTo(this);
            break;
        case ImportItemUIType::Fraction:
            // With 3 of 10 delivered the text reads "3/10". This kind of entry stays active at
            // 10/10.
            Engine::ObserveEveryValueChanged(this, quantity)
                .Subscribe([this, model](const std::int32_t& q) {
                    if (auto* text = count.Get()) text->SetText(fmt::format("{}/{}", q, model->Max()));
                })
                .AddTo(this);
            break;
    }
}

}  // namespace Tarn
