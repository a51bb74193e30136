#include "minihost/render/frame_pipeline.h"

#include <cmath>

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/render/param_array.h"
#include "minihost/render/param_ui_rules.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

double Factor(const PF_RationalScale& s) {
  if (s.num <= 0 || s.den == 0) throw FrameError("a downsample factor must be positive");
  return double(s.num) / double(s.den);
}

// `full` is the layer frame at full resolution: in_data's width and height do
// not follow the downsample.
void WriteFrameRecords(const FrameOptions& options, const FrameGeometry& geometry, const FrameGeometry& full,
                       PF_InData& in_data) {
  in_data.downsample_x = options.downsample_x;
  in_data.downsample_y = options.downsample_y;
  in_data.quality = options.quality;
  in_data.field = options.field;
  in_data.width = full.width;
  in_data.height = full.height;
  in_data.extent_hint = PF_Rect{0, 0, geometry.width, geometry.height};
  in_data.pre_effect_source_origin_x = A_long(std::lround(-geometry.origin_x * geometry.scale_x));
  in_data.pre_effect_source_origin_y = A_long(std::lround(-geometry.origin_y * geometry.scale_y));
}

} // namespace

FrameResult RenderFrameAt(Host& host, int frame, const FrameOptions& options) {
  const double scale_x = Factor(options.downsample_x);
  const double scale_y = Factor(options.downsample_y);
  ProjectReading reading(host); // the project stays as it is until the frame is composited
  RenderingFrame rendering(host, frame);

  FrameResult result;
  result.times = FrameTimesAt(host.project(), frame);
  const double seconds = Seconds(result.times.comp_time);
  const LayerImage input = RenderLayerImage(host, seconds, scale_x, scale_y);
  result.geometry = input.geometry;
  result.layer_output = std::make_unique<WorldBuffer>(input.geometry.width, input.geometry.height, WorldFormat::kArgb8);
  PF_EffectWorld input_world = input.world->View();
  PF_EffectWorld output_world = result.layer_output->View();

  host.PrepareCommandRecords(); // the times of the rendering frame
  const bool downsampled = scale_x != 1.0 || scale_y != 1.0;
  const FrameGeometry full =
      downsampled ? LayerFrameAt(host.project(), HostTextCache(host), seconds, 1.0, 1.0) : input.geometry;
  WriteFrameRecords(options, input.geometry, full, host.in_data());
  {
    ParamArray params(host.project().effect, seconds, &input_world);
    HandedParams handed(host, params);
    result.err = host.SendCommand(PF_Cmd_RENDER, params.data(), &output_world);
  }
  result.return_msg = host.ReturnMessage();
  result.out_flags = host.out_data().out_flags;

  const PF_FloatMatrix placement =
      WorldToCompMatrix(input.geometry, LayerToWorldMatrixAt(host.project().layer, seconds));
  PF_EffectWorld nothing{};
  result.comp_frame =
      CompositeIntoComp(host, result.err == PF_Err_NONE ? output_world : nothing, placement, scale_x, scale_y);
  return result;
}

} // namespace minihost
