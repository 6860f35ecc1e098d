/*
 * Gives each runtime one shared transport and has that runtime poll it.
 */
#include "tarn/engine/net/HttpTransport.h"

#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {
struct TransportService {
    std::shared_ptr<HttpTransport> transport = HttpTransport::CreateDefault();
    TransportService() {
        // The lambda holds its own reference, so the transport lives as long as the registered
        // system does.
        Runtime::Current().AddSystem(FramePhase::Update, -1000, [t = transport] { t->Poll(); });
    }
};
}  // namespace

const std::shared_ptr<HttpTransport>& HttpTransport::Current() {
    return Runtime::Current().Service<TransportService>().transport;
}

}  // namespace Engine
