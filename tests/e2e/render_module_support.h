// The built module loaded by the stand-in host and rendering a small text
// layer through the host's frame pipeline, and how its output is read: the
// units of still, left-to-right text are the runs of covered columns.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"

namespace ravelline_e2e {

// Parameter indices in the effect's list.
constexpr PF_ParamIndex kDelayFrames = 1;
constexpr PF_ParamIndex kBlur = 4;
constexpr PF_ParamIndex kShowGuide = 6;
constexpr PF_ParamIndex kShowRangeGuide = 12;
constexpr PF_ParamIndex kRangeStart = 13;
constexpr PF_ParamIndex kRangeEnd = 14;
constexpr PF_ParamIndex kStrokeWidth = 21;
constexpr PF_ParamIndex kHueEnable = 28;
constexpr PF_ParamIndex kHueShift = 29;

class RenderModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.LoadModule(RAVELLINE_MODULE_PATH);
    ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
    minihost::Project& project = host.project();
    project.comp.width = 320;
    project.comp.height = 160;
    project.layer().text = "H I T";
    project.layer().font_size = 48;
    project.layer().position = minihost::Vec3{160, 100, 0};
  }

  minihost::FrameResult Render(int frame = 10) {
    minihost::FrameResult result = minihost::RenderFrameAt(host, frame);
    EXPECT_TRUE(result.layer_output != nullptr);
    return result;
  }

  minihost::Host host;
};

using Pixels = std::vector<PF_Pixel8>;

inline Pixels PixelsOf(const minihost::WorldBuffer& world) {
  const PF_EffectWorld view = world.View();
  Pixels pixels;
  for (A_long y = 0; y < view.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(view, y);
    pixels.insert(pixels.end(), row, row + view.width);
  }
  return pixels;
}

inline bool SamePixel(const PF_Pixel8& a, const PF_Pixel8& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Runs [first, last) of columns holding any pixel other than `backdrop`, left to right.
inline std::vector<std::pair<A_long, A_long>> CoveredColumnRuns(const Pixels& pixels, A_long width,
                                                                const PF_Pixel8& backdrop) {
  const A_long height = A_long(pixels.size()) / width;
  std::vector<std::pair<A_long, A_long>> runs;
  for (A_long x = 0; x < width; ++x) {
    bool covered = false;
    for (A_long y = 0; y < height && !covered; ++y) covered = !SamePixel(pixels[size_t(y * width + x)], backdrop);
    if (!covered) continue;
    if (!runs.empty() && runs.back().second == x) {
      runs.back().second = x + 1;
    } else {
      runs.emplace_back(x, x + 1);
    }
  }
  return runs;
}

// The backdrop of a frame: its corner pixel, far from the text.
inline PF_Pixel8 Backdrop(const Pixels& pixels) { return pixels.at(0); }

// How many units lead the output as they are in `reference` (units: the runs
// of columns that differ from the reference's backdrop), when the others are
// absent (the output's backdrop there) and nothing else differs from that
// backdrop; -1 otherwise. The output's backdrop is the reference's, or
// transparent when the render stopped before any backdrop was drawn.
inline int KeptPrefix(const Pixels& pixels, const Pixels& reference, A_long width) {
  const PF_Pixel8 backdrop = Backdrop(pixels);
  if (!SamePixel(backdrop, Backdrop(reference)) && backdrop.alpha != 0) return -1;
  const A_long height = A_long(reference.size()) / width;
  const auto runs = CoveredColumnRuns(reference, width, Backdrop(reference));
  size_t kept = 0;
  bool absent_seen = false;
  for (const auto& [first, last] : runs) {
    bool same = true;
    bool absent = true;
    for (A_long y = 0; y < height; ++y) {
      for (A_long x = first; x < last; ++x) {
        const size_t i = size_t(y * width + x);
        same = same && SamePixel(pixels[i], reference[i]);
        absent = absent && SamePixel(pixels[i], backdrop);
      }
    }
    if (same && !absent_seen) {
      ++kept;
    } else if (absent) {
      absent_seen = true;
    } else {
      return -1;
    }
  }
  if (CoveredColumnRuns(pixels, width, backdrop).size() != kept) return -1; // something outside the units
  return int(kept);
}

} // namespace ravelline_e2e
