#pragma once

// Cameras and physics share one ray type.
#include "engine/core/Ray.h"
