#include "engine/core/Runtime.h"

int main() {
    Engine::Runtime rt;
    rt.StepFrames(1);
    return 0;
}
