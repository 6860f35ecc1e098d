#pragma once
#include <cstdint>
#include <string>

namespace QV {

// Performance class of a device's GPU.
enum class Spec : std::int32_t { Low = 0, Medium = 1, High = 2 };

// A known GPU with its performance class (read by the device performance checker).
struct GpuData {
    Spec spec = Spec::Low;
    std::string gpuName;
    std::int32_t modelNumber = 0;

    template <class V>
    void VisitFields(V& v) {
        v("spec", spec);
        v("gpuName", gpuName);
        v("modelNumber", modelNumber);
    }
};

}  // namespace QV
