// The project a render fuzzer input describes, read from its bytes in two
// parts. The first is the single-layer scene: the text layer's text, size,
// timing and transform keyframes, and its instance's parameter values. The
// second, read after everything else so that inputs written for the
// single-layer scene keep their meaning (bytes that run out leave it as it
// is), makes a composition of it: first its shape (up to three more layers,
// of which kinds: text with instances of its own, solid, footage, null,
// precomposition; parents and their chains; the same for a second composition
// when a precomposition layer shows one), so that it takes the bytes that are
// surely there, then the values: the first layer's trim, opacity, blend mode
// and eased keys and a second instance, every further layer's, and the second
// composition's size, frame rate and time base.
//
// The parents a composition's layers name lie further down its list, so no
// chain comes back to where it started, except that now and then a layer
// names any layer (itself included) or one that does not exist: the host
// ends a chain after as many links as the composition has layers. The second
// composition holds no precomposition layer, so no composition shows itself.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

#include "minihost/project.h"

namespace ravelline_fuzz {

// The name of the second composition in the project.
inline constexpr const char* kInnerComposition = "inner";

// The single-layer scene's text layer (the project's first layer) and the
// main composition's motion-blur switches.
void FuzzSingleLayerScene(FuzzedDataProvider& in, minihost::Project& project);

// Values for the instance's parameters, each mostly inside the range its
// control offers, sometimes anywhere in its valid range and now and then
// outside; some animated.
void FuzzEffectValues(FuzzedDataProvider& in, minihost::EffectInstance& instance);

// The composition the single-layer scene becomes. `set_up` is an instance
// as parameter set-up left it: every new instance starts from a copy.
void FuzzComposition(FuzzedDataProvider& in, minihost::Project& project, const minihost::EffectInstance& set_up);

// Prints what the project holds, for a replayed input.
void DescribeProject(const minihost::Project& project, std::FILE* out);

} // namespace ravelline_fuzz
