// Whole renders of the linked effect through the stand-in host's frame
// pipeline, and what tests measure in them: the alpha of every unit's region
// of the output, compared with a direct cairo fill of the same outlines.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "minihost/render/frame_pipeline.h"
#include "minihost/render/frame_times.h"
#include "minihost/render/host_frame.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/text/layer_handles.h"
#include "minihost/time_base.h"
#include "params/param_ids.h"
#include "render/render_settings.h"
#include "support/host_fixture.h"
#include "support/transform_world_recorder.h"
#include "text/text_units.h"

namespace ravelline_test {

using ravelline::Bounds;
using ravelline::TextUnit;

// One channel of a world (or of a cairo surface) as plain bytes.
struct Plane {
  A_long width = 0;
  A_long height = 0;
  std::vector<uint8_t> values;
  int At(A_long x, A_long y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

enum class Channel { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

inline Plane PlaneOf(const PF_EffectWorld& world, Channel channel = Channel::kAlpha) {
  Plane plane{world.width, world.height, std::vector<uint8_t>(size_t(world.width) * size_t(world.height))};
  for (A_long y = 0; y < world.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(world, y);
    for (A_long x = 0; x < world.width; ++x) {
      const PF_Pixel8& p = row[x];
      const uint8_t channels[4] = {p.alpha, p.red, p.green, p.blue};
      plane.values[size_t(y) * size_t(world.width) + size_t(x)] = channels[int(channel)];
    }
  }
  return plane;
}

inline Plane AlphaOf(const minihost::FrameResult& frame) { return PlaneOf(frame.layer_output->View()); }

// The units' outlines filled straight into a surface of the given size with
// non-zero winding, as the host's convention has it: segment k of a path runs
// from vertex k to the next, wrapping, through vertex k's out tangent and the
// next vertex's in tangent. The result is the coverage (alpha) of every pixel.
inline Plane DirectFill(const std::vector<TextUnit>& units, A_long width, A_long height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  for (const TextUnit& unit : units) {
    for (const auto& outline : unit.outlines) {
      const size_t n = outline.vertices.size();
      for (size_t k = 0; k < n; ++k) {
        const PF_PathVertex& a = outline.vertices[k];
        const PF_PathVertex& b = outline.vertices[(k + 1) % n];
        if (k == 0) cairo_move_to(cr, a.x, a.y);
        cairo_curve_to(cr, a.tan_out_x, a.tan_out_y, b.tan_in_x, b.tan_in_y, b.x, b.y);
      }
      cairo_close_path(cr);
    }
  }
  cairo_fill(cr);
  cairo_surface_flush(surface);
  Plane plane{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (A_long y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (A_long x = 0; x < width; ++x) plane.values[size_t(y) * size_t(width) + size_t(x)] = uint8_t(row[x] >> 24);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return plane;
}

// Whole pixels, right and bottom exclusive.
struct Region {
  A_long left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels around a unit's box moved by (dx, dy), with `pad` pixels more on
// every side, clipped to the plane.
inline Region RegionAround(const Bounds& box, double dx, double dy, const Plane& plane, int pad = 3) {
  Region r;
  r.left = std::max<A_long>(0, A_long(std::floor(box.min_x + dx)) - pad);
  r.top = std::max<A_long>(0, A_long(std::floor(box.min_y + dy)) - pad);
  r.right = std::min<A_long>(plane.width, A_long(std::ceil(box.max_x + dx)) + pad);
  r.bottom = std::min<A_long>(plane.height, A_long(std::ceil(box.max_y + dy)) + pad);
  return r;
}

// The alpha mass of a region, its centroid, its largest value and the
// extent of the pixels with any alpha.
struct Coverage {
  double mass = 0;
  double cx = 0, cy = 0;
  int max = 0;
  A_long min_x = 0, max_x = -1, min_y = 0, max_y = -1;
  A_long extent_x() const { return max_x - min_x + 1; }
  A_long extent_y() const { return max_y - min_y + 1; }
};

inline Coverage Measure(const Plane& plane, const Region& r) {
  Coverage c;
  c.min_x = r.right;
  c.min_y = r.bottom;
  double sx = 0, sy = 0;
  for (A_long y = r.top; y < r.bottom; ++y) {
    for (A_long x = r.left; x < r.right; ++x) {
      const int a = plane.At(x, y);
      if (a == 0) continue;
      c.mass += a;
      sx += a * (x + 0.5);
      sy += a * (y + 0.5);
      c.max = std::max(c.max, a);
      c.min_x = std::min(c.min_x, x);
      c.max_x = std::max(c.max_x, x);
      c.min_y = std::min(c.min_y, y);
      c.max_y = std::max(c.max_y, y);
    }
  }
  if (c.mass > 0) {
    c.cx = sx / c.mass;
    c.cy = sy / c.mass;
  }
  return c;
}

// Observes AEGP_New of "AEGP World Suite" 3 while it lives: the size of
// every unit world asked for.
class WorldSizeRecorder {
 public:
  explicit WorldSizeRecorder(minihost::Host& host)
      : suite_(host.SuiteTable<AEGP_WorldSuite3>(kAEGPWorldSuite, kAEGPWorldSuiteVersion3)),
        original_(suite_.AEGP_New) {
    active_ = this;
    suite_.AEGP_New = &Record;
  }
  ~WorldSizeRecorder() {
    suite_.AEGP_New = original_;
    active_ = nullptr;
  }
  WorldSizeRecorder(const WorldSizeRecorder&) = delete;
  WorldSizeRecorder& operator=(const WorldSizeRecorder&) = delete;

  const std::vector<std::pair<A_long, A_long>>& sizes() const { return sizes_; }

 private:
  static A_Err Record(AEGP_PluginID plugin_id, AEGP_WorldType type, A_long width, A_long height, AEGP_WorldH* world) {
    active_->sizes_.emplace_back(width, height);
    return active_->original_(plugin_id, type, width, height, world);
  }

  static inline WorldSizeRecorder* active_ = nullptr;
  AEGP_WorldSuite3& suite_;
  decltype(AEGP_WorldSuite3::AEGP_New) original_;
  std::vector<std::pair<A_long, A_long>> sizes_;
};

// A text layer of four well separated letters on a small composition, set up
// and rendered through the host's frame pipeline with the linked effect.
class RenderHostTest : public EffectHostTest {
 protected:
  static constexpr int kFrame = 15; // 0.5 s at 30 frames a second

  void SetUp() override {
    EffectHostTest::SetUp();
    minihost::Project& project = host.project();
    project.comp.width = 420;
    project.comp.height = 360;
    project.layer.text = "H I T E";
    project.layer.font_size = 64;
    project.layer.position = minihost::Vec3{210, 200, 0};
  }

  // A parameter's value set as the user sets it (any keyframes are dropped).
  void Set(ravelline::ParamIndex index, std::vector<double> value) {
    ASSERT_EQ(host.SetParam(index, std::move(value)), PF_Err_NONE);
  }
  void Keyframe(ravelline::ParamIndex index, std::vector<std::pair<double, std::vector<double>>> keys) {
    host.project().effect.params.at(size_t(index)).value.keyframes = std::move(keys);
  }
  // The layer position moves linearly by (vx, vy) pixels a frame through the
  // frame `kFrame`, where it stands at `at_frame`.
  void MovePosition(double vx, double vy, minihost::Vec3 at_frame = {210, 200, 0}) {
    const double fps = host.project().comp.frame_rate;
    const double seconds = double(kFrame) / fps;
    const double span = 2.0; // seconds each side
    auto& position = host.project().layer.position;
    position.keyframes = {
        {seconds - span, {at_frame[0] - vx * fps * span, at_frame[1] - vy * fps * span, 0}},
        {seconds + span, {at_frame[0] + vx * fps * span, at_frame[1] + vy * fps * span, 0}},
    };
  }

  minihost::FrameResult Render(int frame = kFrame, const minihost::FrameOptions& options = {}) {
    minihost::FrameResult result = minihost::RenderFrameAt(host, frame, options);
    EXPECT_TRUE(result.layer_output != nullptr);
    return result;
  }

  // The units the render builds at `frame`, read through the host's text
  // services as the render reads them (still text: the reference time does
  // not change the outlines), in reading order.
  std::vector<TextUnit> UnitsAt(int frame = kFrame, double tracking = 0.0) {
    minihost::RenderingFrame rendering(host, frame);
    host.PrepareCommandRecords();
    const minihost::FrameTimes times = minihost::FrameTimesAt(host.project(), frame);
    std::vector<TextUnit> units;
    const double threshold_x = ParamValue(ravelline::THRESHOLD_X);
    const double threshold_y = ParamValue(ravelline::THRESHOLD_Y);
    EXPECT_EQ(ravelline::BuildTextUnits(&host.in_data(), minihost::LayerHandle(host), times.comp_time,
                                        int32_t(ParamValue(ravelline::DELAY_MODE)), threshold_x, threshold_y,
                                        tracking * ravelline::kTrackingPixelsPerUnit,
                                        int32_t(ParamValue(ravelline::TRACKING_ALIGN)), units),
              PF_Err_NONE);
    return units;
  }

  double ParamValue(ravelline::ParamIndex index) {
    return host.project().effect.params.at(size_t(index)).value.At(0.0).at(0);
  }

  // The layer's position at a composition time in frames.
  minihost::Vec3 PositionAtFrame(double frame) {
    const double seconds = frame / host.project().comp.frame_rate;
    return minihost::LayerTransformAt(host.project().layer, seconds).position;
  }
};

} // namespace ravelline_test
