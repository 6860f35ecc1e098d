// Turns an object for 60 headless frames on the engine's frame loop and keeps its angle in an
// encrypted line of the framework, then reads it back.
#include <cstdio>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/Encrypter.h"

namespace {

class Spin : public Engine::Component {
public:
    float degreesPerSecond = 90.f;
    float angle = 0.f;
    void Update() override { angle += degreesPerSecond * Engine::Time::deltaTime(); }
};

}  // namespace

int main() {
    Engine::Runtime rt;
    rt.StartFirstScene("Spinner");
    auto* spin = Engine::GameObject::Create("Top")->AddComponent<Spin>();
    for (int frame = 0; frame < 60; ++frame) rt.Step(1.f / 60.f);

    const std::string key = "0123456789abcdef0123456789abcdef";
    const auto iv = QV::Encrypter::GetIV();
    const std::string sealed = QV::Encrypter::Encrypt(std::to_string(static_cast<int>(spin->angle + 0.5f)), key, iv);
    const std::string opened = QV::Encrypter::Decrypt(sealed, key, iv);
    std::printf("angle after 60 frames: %s degrees\n", opened.c_str());
    return opened == "90" ? 0 : 1;
}
