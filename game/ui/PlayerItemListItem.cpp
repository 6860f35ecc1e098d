#include "tarn/game/ui/PlayerItemListItem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/ui/ItemIcon.h"

namespace Tarn {

void PlayerItemListItem::Initialize(std::shared_ptr<const ItemModel> model) {
    if (!model) return;
    if (auto* image = icon.Get()) image->SetSprite(ItemIcon02(model->Type()));
    // The shown number runs toward the count, a bigger step for a bigger gap.
    auto shown = std::make_shared<std::int32_t>(model->Quantity());
    if (auto* text = count.Get()) text->SetText(fmt::format("{}", *shown));
    Engine::Rx::EveryUpdate()
        .Subscribe([this, model, shown] {
            const std::int32_t target = model->Quantity();
            if (*shown == target) return;
            const std::int32_t gap = target - *shown;
            // A change of a few shows at once; a bigger one runs there over a few frames.
            const std::int32_t step = std::abs(gap) <= 3 ? std::abs(gap) : std::max<std::int32_t>(1, std::abs(gap) / 6);
            *shown += gap > 0 ? std::min(step, gap) : std::max(-step, gap);
            if (auto* text = count.Get()) text->SetText(fmt::format("{}", *shown));
        })
        .AddTo(this);
}

}  // namespace Tarn
