#pragma once

namespace Tarn {

// Registers the component types of the platform services (ATTManager, BannerAreaCanvas) with
// the content registry. Registering again is harmless.
void RegisterServiceComponents();

}  // namespace Tarn
