// The render's pixel operations, each a thin host-iteration callback around a
// small inline formula: fill colour detection and coverage recolouring
// (pixel_ops_fill.h), hue rotation (pixel_ops_hue.h) and guide painting
// (pixel_ops_guide.h).
#pragma once

#include "render/pixel_ops_address.h"
#include "render/pixel_ops_fill.h"
#include "render/pixel_ops_guide.h"
#include "render/pixel_ops_hue.h"
