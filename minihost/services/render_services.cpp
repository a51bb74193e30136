// Render services: render options for the layer as seen at an effect's input
// (its source and the effects before that instance),
// and synchronous renders of that layer handed out as frame receipts.
//
// Options are counted under "render_options" and receipts under "receipt".
// A receipt owns its rendered 8-bit world; the world's handle is lent to the
// module (it reads and writes it through the AEGP World Suite, never disposes
// it), is not counted on its own, and goes with the receipt at check-in.
// Options are made at the host's frame (minihost/render/host_frame.h), full
// resolution, 8-bit. A null handle is refused with an error; a handle the host
// never gave out (or took back) is refused and recorded as a violation. The
// options' AEGP_Dispose shares its call name with the World Suite's in the
// call log and the fault plan.
#include <memory>
#include <new>

#include "minihost/handles.h"
#include "minihost/host.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/render/comp_render.h"
#include "minihost/render/frame_times.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/services/services.h"
#include "minihost/streams/stream_state.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

struct RenderOptions {
  EffectInstance* effect = nullptr; // the layer is rendered as this instance's input
  A_Time time{0, 1};                // composition time
  AEGP_WorldType world_type = AEGP_WorldType_8;
  double downsample_x = 1.0;
  double downsample_y = 1.0;
};

struct FrameReceipt {
  LayerImage image;
  AEGP_WorldH world = nullptr; // the lent handle of image.world
};

struct RenderServiceState {
  explicit RenderServiceState(Host& host)
      : options(host.accounting(), "render_options"), receipts(host.accounting(), "receipt") {}
  HandleTable<RenderOptions> options;
  HandleTable<FrameReceipt> receipts;
};

RenderServiceState& State(Host& host) { return host.State<RenderServiceState>(); }

// ---- AEGP Layer Render Options Suite

A_Err NewFromUpstreamOfEffect(AEGP_PluginID /*plugin_id*/, AEGP_EffectRefH effect_ref,
                              AEGP_LayerRenderOptionsH* optionsPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_NewFromUpstreamOfEffect");
  if (fault.code != A_Err_NONE) return fault.code;
  if (optionsPH == nullptr) return A_Err_PARAMETER;
  *optionsPH = nullptr;
  const EffectRefObject* effect = HostStreams(host).effects.Use(effect_ref);
  if (effect == nullptr) return A_Err_PARAMETER;
  EffectInstance* instance = FindInstanceSite(host.project(), effect->effect_ref).effect;
  if (instance == nullptr) return A_Err_PARAMETER;
  if (fault.null_handle) return A_Err_NONE;
  auto options = std::make_unique<RenderOptions>();
  options->effect = instance;
  options->time = HostCompTime(host);
  *optionsPH = State(host).options.Add<AEGP_LayerRenderOptionsH>(std::move(options));
  return A_Err_NONE;
}

A_Err DisposeOptions(AEGP_LayerRenderOptionsH optionsH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_Dispose");
  return ReleaseHandle(fault, State(host).options, optionsH);
}

// ---- AEGP Render Suite

// Renders are synchronous and never cancelled, so the cancel function is not consulted.
A_Err RenderAndCheckoutLayerFrame(AEGP_LayerRenderOptionsH optionsH, AEGP_RenderSuiteCheckForCancel /*cancel*/,
                                  AEGP_CancelRefcon /*refcon*/, AEGP_FrameReceiptH* receiptPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_RenderAndCheckoutLayerFrame");
  if (fault.code != A_Err_NONE) return fault.code;
  if (receiptPH == nullptr) return A_Err_PARAMETER;
  *receiptPH = nullptr;
  const RenderOptions* options = State(host).options.Use(optionsH);
  if (options == nullptr || options->world_type != AEGP_WorldType_8) return A_Err_PARAMETER;
  if (fault.null_handle) return A_Err_NONE;
  auto receipt = std::make_unique<FrameReceipt>();
  try {
    receipt->image = RenderEffectInput(host, TargetOf(host, options->effect, options->time), options->downsample_x,
                                       options->downsample_y);
  } catch (const std::bad_alloc&) {
    return A_Err_ALLOC;
  } catch (const std::exception&) {
    return A_Err_GENERIC; // the layer's font cannot be found, or its frame cannot be had
  }
  receipt->world = LendWorld(host, *receipt->image.world);
  *receiptPH = State(host).receipts.Add<AEGP_FrameReceiptH>(std::move(receipt));
  return A_Err_NONE;
}

A_Err GetReceiptWorld(AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetReceiptWorld");
  if (fault.code != A_Err_NONE) return fault.code;
  if (worldPH == nullptr) return A_Err_PARAMETER;
  *worldPH = nullptr;
  const FrameReceipt* receipt = State(host).receipts.Use(receiptH);
  if (receipt == nullptr) return A_Err_PARAMETER;
  if (!fault.null_handle) *worldPH = receipt->world;
  return A_Err_NONE;
}

A_Err CheckinFrame(AEGP_FrameReceiptH receiptH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_CheckinFrame");
  RenderServiceState& state = State(host);
  if (const FrameReceipt* receipt = state.receipts.Find(receiptH)) EndWorldLoan(host, receipt->world);
  return ReleaseHandle(fault, state.receipts, receiptH);
}

// Version 3 has the receipts only; version 8 renders layer frames too.
template <typename RenderSuite>
void FillReceiptCalls(RenderSuite& suite) {
  suite.AEGP_GetReceiptWorld = &GetReceiptWorld;
  suite.AEGP_CheckinFrame = &CheckinFrame;
}

} // namespace

void RegisterRenderServices(Host& host) {
  auto& options = host.SuiteTable<AEGP_LayerRenderOptionsSuite1>(kAEGPLayerRenderOptionsSuite,
                                                                 kAEGPLayerRenderOptionsSuiteVersion1);
  options.AEGP_NewFromUpstreamOfEffect = &NewFromUpstreamOfEffect;
  options.AEGP_Dispose = &DisposeOptions;
  FillReceiptCalls(host.SuiteTable<AEGP_RenderSuite3>(kAEGPRenderSuite, 3));
  auto& render = host.SuiteTable<AEGP_RenderSuite8>(kAEGPRenderSuite, 8);
  FillReceiptCalls(render);
  render.AEGP_RenderAndCheckoutLayerFrame = &RenderAndCheckoutLayerFrame;
  // Every command carries the times of the host's frame; a render sets its own.
  host.in_data_preparers().push_back([](Host& h, PF_InData& in_data) {
    const HostTarget target = CurrentTarget(h);
    WriteFrameTimes(FrameTimesAt(*target.comp, *target.layer, target.comp_time), in_data);
  });
}

} // namespace minihost
