#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tarn/engine/core/Event.h"

namespace QV {

// One entry of the debug console's options panel: a number with a range and a step, an on/off
// value, or an action, listed under its category with its display name.
struct DebugOption {
    enum class Kind { Number, Toggle, Action };

    std::string name;         // the member it stands for ("TimeScale"); property notifications use it
    std::string displayName;  // what the panel shows
    std::string category;
    Kind kind = Kind::Action;

    // Numbers: the range offered and the step values snap to (0: any value in the range).
    double min = 0, max = 1, step = 0;
    std::function<double()> getNumber;
    std::function<void(double)> setNumber;

    std::function<bool()> getToggle;
    std::function<void(bool)> setToggle;

    std::function<void()> invoke;
};

// An object whose members the console lists as option entries. It tells the console when a value
// changed by other means (sender, property name), so the panel shows the new value.
class IDebugOptionContainer {
public:
    virtual ~IDebugOptionContainer() = default;
    virtual std::vector<DebugOption> Options() = 0;

    Engine::Event<const void*, const std::string&> PropertyChanged;

protected:
    void OnPropertyChanged(const std::string& propertyName) { PropertyChanged.Invoke(this, propertyName); }
};

}  // namespace QV
