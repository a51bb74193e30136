#pragma once

#include "aegp_types.h"
#include "host/suite_cache.h"
#include "pf_world.h"

namespace ravelline {

// Alpha-weighted mean colour of every fourth column and row of a frame.
struct FillColorSample {
  float red = 0, green = 0, blue = 0, alpha = 0; // colour sums and the alpha sum
  bool seen() const { return alpha != 0.0f; }
};

// Samples an 8-bit frame (PF_Pixel, alpha red green blue), 16-bit frame
// (PF_Pixel16, 0..32768) or float frame (PF_PixelFloat) of the given world type;
// any other type samples nothing. The result's colour is the mean, 0..1.
FillColorSample SampleFrameColor(const PF_EffectWorld& frame, AEGP_WorldType type);

// Renders the layer as seen at the effect's input and writes the mean colour of
// what it shows into FILL_COLOR. A frame with nothing visible on the sampling
// grid leaves FILL_COLOR as it was.
PF_Err SampleFillColor(HostSuiteCache& suites, AEGP_EffectRefH effect);

} // namespace ravelline
