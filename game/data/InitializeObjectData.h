#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/content/Template.h"

namespace Tarn {

// The start-up object list: templates instantiated as persistent objects before the first scene runs.
class InitializeObjectData {
public:
    bool IsLoad = true;
    std::vector<std::shared_ptr<Engine::Template>> InitializeObjectList;

    template <class V>
    void VisitFields(V& v) {
        v("IsLoad", IsLoad);
        v("InitializeObjectList", InitializeObjectList);
    }
};

}  // namespace Tarn
