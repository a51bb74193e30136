/*
 * Averages the frame that reaches the effect and writes the result into the FILL_COLOR parameter.
 * SampleFillColor renders the layer upstream of the effect, checks out that frame, reads its world
 * and pixel type, and passes the frame to SampleFrameColor. SampleFrameColor runs the SampleGrid
 * for that pixel type, which sums alpha-weighted colour and alpha over a sparse grid and then
 * divides by the alpha sum. Each host handle lives in a HostHandle and is released explicitly at
 * the end.
 */
#include "params/sample_fill_color.h"

#include "host/first_error.h"
#include "host/host_handle.h"
#include "params/param_ids.h"

namespace ravelline {
namespace {

// Every fourth column and row is read: a 10 by 10 frame gives x and y values of 0, 4 and 8, which
// is nine pixels.
constexpr int kGridStep = 4;

// One pixel's channels on a 0..1 scale.
struct Channels {
  double a, r, g, b;
};

Channels Read(const PF_Pixel16& p) {
  // A 16-bit channel counts 32768 as full, so 32768 reads as 1.0 and 16384 as 0.5.
  constexpr double kWhite = 32768.0;
  return {p.alpha / kWhite, p.red / kWhite, p.green / kWhite, p.blue / kWhite};
}
Channels Read(const PF_PixelFloat& p) { return {p.alpha, p.red, p.green, p.blue}; }

// 8-bit sums keep the host's own arithmetic: each product in double precision,
// each running sum held in single precision.
void Accumulate(const PF_Pixel& p, FillColorSample& s) {
  constexpr double kInv65025 = 1.0 / 65025.0;
  constexpr double kInv255 = 1.0 / 255.0;
  // red * alpha / 65025 equals (red / 255) * (alpha / 255). For example, red 255 at alpha 128 adds
  // 32640 / 65025, about 0.502.
  s.red = float(double(s.red) + double(p.red) * double(p.alpha) * kInv65025);
  s.green = float(double(s.green) + double(p.green) * double(p.alpha) * kInv65025);
  s.blue = float(double(s.blue) + double(p.blue) * double(p.alpha) * kInv65025);
  s.alpha = float(double(s.alpha) + double(p.alpha) * kInv255);
}

template <typename Pixel>
void Accumulate(const Pixel& p, FillColorSample& s) {
  const Channels c = Read(p);
  s.red = float(double(s.red) + c.r * c.a);
  s.green = float(double(s.green) + c.g * c.a);
  s.blue = float(double(s.blue) + c.b * c.a);
  s.alpha = float(double(s.alpha) + c.a);
}

template <typename Pixel>
FillColorSample SampleGrid(const PF_EffectWorld& frame) {
  FillColorSample s;
  // Missing pixels or a non-positive width give the zero sample; a non-positive height just skips
  // the inner loop.
  if (frame.data == nullptr || frame.width <= 0) return s;
  const auto* base = reinterpret_cast<const unsigned char*>(frame.data);
  for (A_long x = 0; x < frame.width; x += kGridStep) {
    for (A_long y = 0; y < frame.height; y += kGridStep) {
      // Rows are located through rowbytes rather than width, so any row padding is skipped over.
      const auto* row = reinterpret_cast<const Pixel*>(base + ptrdiff_t(y) * frame.rowbytes);
      Accumulate(row[x], s);
    }
  }
  // Dividing by the alpha sum makes the mean alpha-weighted: an opaque red pixel and a transparent
  // black one give red 1, not 0.5. A zero sum skips the division and leaves the colour at 0.
  if (s.alpha != 0.0f) {
    const float k = 1.0f / s.alpha;
    s.red *= k;
    s.green *= k;
    s.blue *= k;
  }
  return s;
}

} // namespace

FillColorSample SampleFrameColor(const PF_EffectWorld& frame, AEGP_WorldType type) {
  switch (type) {
  case AEGP_WorldType_8:
    return SampleGrid<PF_Pixel>(frame);
  case AEGP_WorldType_16:
    return SampleGrid<PF_Pixel16>(frame);
  case AEGP_WorldType_32:
    return SampleGrid<PF_PixelFloat>(frame);
  default:
    return {};
  }
}

PF_Err SampleFillColor(HostSuiteCache& suites, AEGP_EffectRefH effect) {
  // Every suite that releases a handle is acquired before the first handle
  // exists, so a missing suite never strands one.
  const auto* options_suite = suites.LayerRenderOptionsSuite1();
  const auto* render_suite = suites.RenderSuite8();
  const auto* receipt_suite = suites.RenderSuite3();
  const auto* world_suite = suites.WorldSuite3();
  const auto* stream_suite = suites.StreamSuite9();

  PF_Err err = PF_Err_NONE;
  auto options = MakeHostHandle<AEGP_LayerRenderOptionsH>(
      [options_suite](AEGP_LayerRenderOptionsH h) { return options_suite->AEGP_Dispose(h); });
  err = options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, options.out());

  auto receipt = MakeHostHandle<AEGP_FrameReceiptH>(
      [receipt_suite](AEGP_FrameReceiptH h) { return receipt_suite->AEGP_CheckinFrame(h); });
  // Each step runs only if every earlier step succeeded; the handles created so far are still
  // released at the end.
  if (err == PF_Err_NONE)
    err = render_suite->AEGP_RenderAndCheckoutLayerFrame(options.get(), nullptr, nullptr, receipt.out());

  AEGP_WorldH world = nullptr; // belongs to the receipt
  if (err == PF_Err_NONE) err = receipt_suite->AEGP_GetReceiptWorld(receipt.get(), &world);

  // world is read only here, before receipt.Release below, because it belongs to the receipt.
  if (world != nullptr) {
    PF_EffectWorld frame{};
    AEGP_WorldType type = AEGP_WorldType_NONE;
    if (err == PF_Err_NONE) {
      err = world_suite->AEGP_FillOutPFEffectWorld(world, &frame);
      if (err == PF_Err_NONE) err = world_suite->AEGP_GetType(world, &type);
    }
    const FillColorSample sample = err == PF_Err_NONE ? SampleFrameColor(frame, type) : FillColorSample{};

    auto stream = MakeHostHandle<AEGP_StreamRefH>(
        [stream_suite](AEGP_StreamRefH h) { return stream_suite->AEGP_DisposeStream(h); });
    if (err == PF_Err_NONE && sample.seen()) {
      AEGP_StreamValue2 value{};
      value.streamH = nullptr;
      value.val.color = AEGP_ColorVal{0.0, sample.red, sample.green, sample.blue};
      err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect, FILL_COLOR, stream.out());
      if (err == PF_Err_NONE) err = stream_suite->AEGP_SetStreamValue(0, stream.get(), &value);
    }
    KeepFirstError(err, stream.Release());
  }
  // Handles are released in reverse order of creation: stream, then receipt, then options.
  KeepFirstError(err, receipt.Release());
  KeepFirstError(err, options.Release());
  return err;
}

} // namespace ravelline
