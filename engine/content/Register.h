#pragma once

namespace Engine {

// Registers the content module's component types and asset loaders. The module defines no
// component of its own today (templates, configuration assets and JSON documents load without
// registration); the function exists so that start-up code treats every module alike.
void RegisterContentComponents();

}  // namespace Engine
