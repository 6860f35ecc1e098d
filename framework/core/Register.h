#pragma once

namespace QV {

// Registers the component types of the framework core with the content registry.
void RegisterCoreComponents();

}  // namespace QV
