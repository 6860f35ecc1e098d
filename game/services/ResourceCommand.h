/*
 * Binds an asset type to an address fixed at construction, so that Load and Release reach the
 * shared loader with the same key.
 */
#pragma once
#include <string>

#include "tarn/game/services/AddressedAssetLoader.h"
#include "tarn/game/services/ResourceType.h"

namespace Tarn {

// A typed load command for one address.
template <class T>
class ResourceCommand {
public:
    explicit ResourceCommand(std::string resourceName) : resourceName(std::move(resourceName)) {}
    // Worker and 7 give Templates/Workers/Worker07; a type without an address pattern is not
    // rejected here.
    ResourceCommand(ResourceType resourceType, int number) : resourceName(FormatResourceAddress(resourceType, number)) {}

    const std::string& ResourceName() const { return resourceName; }

    auto Load(Engine::Object* lifeObj) const {
        return AddressedAssetLoader::Instance()->LoadAsset<T>(lifeObj, resourceName);
    }
    void Release(bool isForceRelease) const { AddressedAssetLoader::Instance()->Release(resourceName, isForceRelease); }

private:
    std::string resourceName;
};

}  // namespace Tarn
