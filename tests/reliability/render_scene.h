// A small scene that uses every feature of the effect, for the reliability
// programs: cheap enough to render hundreds of times under the sanitizers.
#pragma once

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"

namespace ravelline_reliability {

// A short text at a small size in a small composition (160 x 96), so that
// every frame and the first-use detection are cheap. Call before the
// parameter set-up, which renders the layer once.
void SmallTextLayer(minihost::Host& host, const char* text);

// After the parameter set-up: three short lines of text, an animated layer
// (position, scale) with motion blur in layer and composition, and every
// effect feature on (stroke, blur, hue, a range, a random order, an animated
// opacity, automatic fill detection, tracking); both guides when `guides`.
void BuildRenderScene(minihost::Host& host, bool guides);

// After the global set-up, in place of the single-layer scene: a
// composition of two text layers, each with its own instance, over a
// precomposition layer whose composition holds a third text layer with an
// instance. Each instance's parameters are declared standing on it, and each
// uses a different part of the effect (a random order and blur under motion
// blur; hue, tracking and a range with an animated opacity; a stroke).
// Throws std::runtime_error when a declaration fails.
void BuildCompositionScene(minihost::Host& host);

// BuildCompositionScene, and then the precomposition layer carries an
// instance of the effect too, and a second precomposition layer of the same
// composition, a frame ahead, lies below it: the render of frame N needs the
// inner composition at frames N and N + 1, as the render of frame N + 1 does.
void BuildNestedEffectScene(minihost::Host& host);

// Half resolution.
minihost::FrameOptions SmallFrameOptions();

// The frame the sweep renders: frame 9, where the layer moves and the units
// lie at different times.
constexpr int kSweepFrame = 9;

} // namespace ravelline_reliability
