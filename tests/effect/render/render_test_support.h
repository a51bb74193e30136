// Whole renders of the linked effect through the stand-in host's frame
// pipeline, and what tests measure in them: the alpha of every unit's region
// of the output, compared with a direct cairo fill of the same outlines.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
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

// The time bases every end-to-end render runs at: today's base of 30 frames
// a second (100 ticks a frame), one tick a frame, and NTSC's 30000/1001.
struct TimeBaseCase {
  const char* name;
  std::optional<minihost::TimeBase> base; // none: the frame rate's default
  double frame_rate;
  // How far, in frames, a time a fraction of a frame away from a frame may
  // lie from it when the fraction is no whole tick: half a frame is two ticks
  // out at most at 1001 ticks a frame, and exact at 100.
  double slack_frames;
};

inline void PrintTo(const TimeBaseCase& c, std::ostream* out) { *out << c.name; }

inline const TimeBaseCase kTimeBases[] = {
    {"Ticks100", std::nullopt, 30.0, 0.0},
    {"OneTickAFrame", minihost::TimeBase{30, 1}, 30.0, 0.0},
    {"Ntsc", minihost::TimeBase{30000, 1001}, 30000.0 / 1001.0, 2.0 / 1001.0},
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
    project.layer().text = "H I T E";
    project.layer().font_size = 64;
    project.layer().position = minihost::Vec3{210, 200, 0};
  }

  void UseTimeBase(const TimeBaseCase& c) {
    host.project().comp.frame_rate = c.frame_rate;
    host.project().comp.time_base = c.base;
  }

  // The composition time of a frame (or of a point between frames), in
  // seconds: where keys go so that they fall on the same frame at every base.
  double SecondsOfFrame(double frame) {
    const minihost::TimeBase base = minihost::CompTimeBase(host.project().comp);
    return frame * double(base.frame_ticks) / double(base.scale);
  }

  // A parameter's value set as the user sets it (any keyframes are dropped).
  void Set(ravelline::ParamIndex index, std::vector<double> value) {
    ASSERT_EQ(host.SetParam(index, std::move(value)), PF_Err_NONE);
  }
  void Keyframe(ravelline::ParamIndex index, std::vector<std::pair<double, std::vector<double>>> keys) {
    host.project().effect().params.at(size_t(index)).value.keyframes = std::move(keys);
  }
  // The layer position moves linearly by (vx, vy) pixels a frame through the
  // frame `kFrame`, where it stands at `at_frame`.
  void MovePosition(double vx, double vy, minihost::Vec3 at_frame = {210, 200, 0}) {
    const double span = 60; // frames each side
    auto& position = host.project().layer().position;
    position.keyframes = {
        {SecondsOfFrame(kFrame - span), {at_frame[0] - vx * span, at_frame[1] - vy * span, 0}},
        {SecondsOfFrame(kFrame + span), {at_frame[0] + vx * span, at_frame[1] + vy * span, 0}},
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
    return host.project().effect().params.at(size_t(index)).value.At(0.0).at(0);
  }

  // The layer's position at a composition time in frames.
  minihost::Vec3 PositionAtFrame(double frame) {
    return minihost::LayerTransformAt(host.project().layer(), SecondsOfFrame(frame)).position;
  }

  // The unit with index i of `frame` (rendered at kFrame) lies where a direct
  // fill of its outlines lies, moved as the layer moved from kFrame to
  // `frames_back[i]` frames before it. `pad` pixels around each unit hold a
  // motion-blur streak, whose centre is the unit's own time.
  void ExpectUnitsWhereTheLayerStood(const minihost::FrameResult& frame, const std::vector<TextUnit>& units,
                                     const std::vector<double>& frames_back, int pad = 3) {
    ASSERT_EQ(units.size(), frames_back.size());
    const Plane rendered = AlphaOf(frame);
    const Plane direct = DirectFill(units, rendered.width, rendered.height);
    const minihost::Vec3 at_frame = PositionAtFrame(kFrame);
    for (size_t i = 0; i < units.size(); ++i) {
      const minihost::Vec3 at_unit = PositionAtFrame(kFrame - frames_back[i]);
      const double dx = at_unit[0] - at_frame[0];
      const double dy = at_unit[1] - at_frame[1];
      const Coverage want = Measure(direct, RegionAround(units[i].bounds, 0, 0, direct, pad));
      const Coverage got = Measure(rendered, RegionAround(units[i].bounds, dx, dy, rendered, pad));
      SCOPED_TRACE("unit " + std::to_string(i));
      ASSERT_GT(want.mass, 0);
      EXPECT_NEAR(got.mass, want.mass, want.mass * 0.01);
      EXPECT_NEAR(got.cx, want.cx + dx, 0.5);
      EXPECT_NEAR(got.cy, want.cy + dy, 0.5);
    }
  }
};

// The render tests that hold for every time base: run once per base.
class RenderAtTimeBaseTest : public RenderHostTest, public ::testing::WithParamInterface<TimeBaseCase> {
 protected:
  void SetUp() override {
    RenderHostTest::SetUp();
    UseTimeBase(GetParam());
  }
};

inline std::string TimeBaseName(const ::testing::TestParamInfo<TimeBaseCase>& info) { return info.param.name; }

// A table of cases, each run at every time base.
template <typename Case>
class RenderTableTest : public RenderHostTest, public ::testing::WithParamInterface<std::tuple<Case, TimeBaseCase>> {
 protected:
  void SetUp() override {
    RenderHostTest::SetUp();
    UseTimeBase(Base());
  }
  const Case& TestCase() const { return std::get<0>(this->GetParam()); }
  const TimeBaseCase& Base() const { return std::get<1>(this->GetParam()); }
};

// "<case name>At<time base name>" for cases that have a name.
template <typename Case>
std::string CaseAtTimeBaseName(const ::testing::TestParamInfo<std::tuple<Case, TimeBaseCase>>& info) {
  return std::string(std::get<0>(info.param).name) + "At" + std::get<1>(info.param).name;
}

} // namespace ravelline_test
