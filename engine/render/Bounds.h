#pragma once
// Kept so that render code can include the box type from its own module.
#include "engine/core/Bounds.h"
