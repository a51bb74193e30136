// The host's pixel services: worlds (PF and AEGP), iteration, colour
// parameters, fill, transfer, blur and transform. Each call checks its
// arguments and hands the work to minihost/pixels/.
#include <memory>
#include <new>

#include "minihost/host.h"
#include "minihost/pixels/blur.h"
#include "minihost/pixels/compositing.h"
#include "minihost/pixels/fill.h"
#include "minihost/pixels/iteration.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/transfer.h"
#include "minihost/pixels/transform.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/services/services.h"

namespace minihost {
namespace {

// Every service reaches the shared PixelState through the host, so the world tables, the thread
// pool and the transform counter are shared by all the calls in this file.
PixelState& Pixels(Host& host) { return host.State<PixelState>(); }

// A new zero-filled buffer, or null when the size is refused or memory runs out.
std::unique_ptr<WorldBuffer> MakeBuffer(Host& host, A_long width, A_long height, WorldFormat format) {
  // A refused size returns null, just as a failed allocation does, so callers report both as out
  // of memory: PF_Err_OUT_OF_MEMORY in PF_NewWorld and A_Err_ALLOC in AEGP_New.
  if (!WorldSizeAllowed(width, height, host.max_world_pixels)) return nullptr;
  try {
    return std::make_unique<WorldBuffer>(width, height, format);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A world counts only with a data pointer and a positive width and height, so a null or zero-sized
// world is refused before any pixel is touched.
bool HasPixels(const PF_EffectWorld* world) {
  return world != nullptr && world->data != nullptr && world->width > 0 && world->height > 0;
}

// The 8-bit services refuse float worlds here, even when those worlds hold pixels.
bool IsEightBitWorld(const PF_EffectWorld* world) { return HasPixels(world) && !IsFloatWorld(*world); }

// ---- PF World Suite 2

PF_Err PF_NewWorld(PF_ProgPtr /*effect_ref*/, A_long width, A_long height, PF_Boolean /*clear_pix*/,
                   PF_PixelFormat pixel_format, PF_EffectWorld* world) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("PF_NewWorld");
  // A planned fault code is returned before any argument is checked, so it takes precedence over
  // bad arguments.
  if (fault.code != A_Err_NONE) return fault.code;
  if (world == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *world = PF_EffectWorld{};
  // Under a null-handle fault the call succeeds with the zeroed world written above, which has no
  // buffer; PF_DisposeWorld later refuses that world as a null handle.
  if (fault.null_handle) return PF_Err_NONE;
  WorldFormat format;
  // Only these two formats map, and every other case returns, so format is always set past the
  // switch.
  switch (pixel_format) {
  case PF_PixelFormat_ARGB32:
    format = WorldFormat::kArgb8;
    break;
  case PF_PixelFormat_ARGB128:
    format = WorldFormat::kArgbFloat;
    break;
  default: // 16-bit worlds are not served
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  // A zero or negative side is a parameter error, while a size over host.max_world_pixels reaches
  // MakeBuffer and comes back as out of memory.
  if (width < 1 || height < 1) return PF_Err_BAD_CALLBACK_PARAM;
  std::unique_ptr<WorldBuffer> buffer = MakeBuffer(host, width, height, format);
  if (buffer == nullptr) return PF_Err_OUT_OF_MEMORY;
  *world = buffer->View(); // every new world is cleared, asked or not
  // The view is taken before the move; the table then owns the buffer that the handed-out world
  // points into, until PF_DisposeWorld releases it.
  Pixels(host).pf_worlds.Add<void*>(std::move(buffer));
  return PF_Err_NONE;
}

PF_Err PF_DisposeWorld(PF_ProgPtr /*effect_ref*/, PF_EffectWorld* world) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("PF_DisposeWorld");
  // Disposal does not return on the fault first: the fault goes to ReleaseOutcome or ReleaseHandle
  // together with the call's own outcome.
  if (world == nullptr) return ReleaseOutcome(fault, PF_Err_BAD_CALLBACK_PARAM);
  // A world without a buffer is the null world (what a PF_NewWorld that
  // handed out no world left): refused, as every null handle is. An unknown or
  // already disposed world is recorded as a violation.
  return ReleaseHandle(fault, Pixels(host).pf_worlds, WorldBufferTag(*world), PF_Err_BAD_CALLBACK_PARAM);
}

PF_Err PF_GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_GetPixelFormat"); fault.code != A_Err_NONE) return fault.code;
  if (world == nullptr || pixel_format == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *pixel_format = IsFloatWorld(*world) ? PF_PixelFormat_ARGB128 : PF_PixelFormat_ARGB32;
  return PF_Err_NONE;
}

// ---- AEGP World Suite 3 (8-bit worlds)

A_Err AEGP_New(AEGP_PluginID /*plugin_id*/, AEGP_WorldType type, A_long width, A_long height, AEGP_WorldH* world) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_New");
  if (fault.code != A_Err_NONE) return fault.code;
  if (world == nullptr) return A_Err_PARAMETER;
  *world = nullptr;
  // The out handle is nulled first, so every later return leaves it defined, and a null-handle
  // fault yields success with a null world.
  if (fault.null_handle) return A_Err_NONE;
  // Only 8-bit worlds are made; any other world type is a parameter error, as is a zero side.
  if (type != AEGP_WorldType_8 || width < 1 || height < 1) return A_Err_PARAMETER;
  std::unique_ptr<WorldBuffer> buffer = MakeBuffer(host, width, height, WorldFormat::kArgb8);
  if (buffer == nullptr) return A_Err_ALLOC;
  *world = Pixels(host).worlds.Add<AEGP_WorldH>(std::move(buffer));
  return A_Err_NONE;
}

A_Err AEGP_Dispose(AEGP_WorldH world) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_Dispose");
  // Remove fails for an unknown or already disposed handle, which becomes A_Err_PARAMETER; the
  // fault is combined with that result rather than returned first.
  return ReleaseOutcome(fault, Pixels(host).worlds.Remove(world) ? A_Err_NONE : A_Err_PARAMETER);
}

A_Err AEGP_GetType(AEGP_WorldH world, AEGP_WorldType* type) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetType"); fault.code != A_Err_NONE) return fault.code;
  if (FindAegpWorld(host, world) == nullptr || type == nullptr) return A_Err_PARAMETER;
  *type = AEGP_WorldType_8;
  return A_Err_NONE;
}

A_Err AEGP_GetSize(AEGP_WorldH world, A_long* width, A_long* height) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetSize"); fault.code != A_Err_NONE) return fault.code;
  const WorldBuffer* buffer = FindAegpWorld(host, world);
  if (buffer == nullptr || width == nullptr || height == nullptr) return A_Err_PARAMETER;
  *width = buffer->width();
  *height = buffer->height();
  return A_Err_NONE;
}

A_Err AEGP_GetRowBytes(AEGP_WorldH world, A_u_long* row_bytes) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetRowBytes"); fault.code != A_Err_NONE) return fault.code;
  const WorldBuffer* buffer = FindAegpWorld(host, world);
  if (buffer == nullptr || row_bytes == nullptr) return A_Err_PARAMETER;
  *row_bytes = A_u_long(buffer->rowbytes());
  return A_Err_NONE;
}

A_Err AEGP_GetBaseAddr8(AEGP_WorldH world, PF_Pixel8** base_addr) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetBaseAddr8"); fault.code != A_Err_NONE) return fault.code;
  const WorldBuffer* buffer = FindAegpWorld(host, world);
  if (buffer == nullptr || base_addr == nullptr) return A_Err_PARAMETER;
  *base_addr = reinterpret_cast<PF_Pixel8*>(buffer->data());
  return A_Err_NONE;
}

A_Err AEGP_FillOutPFEffectWorld(AEGP_WorldH world, PF_EffectWorld* pf_world) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_FillOutPFEffectWorld"); fault.code != A_Err_NONE) return fault.code;
  const WorldBuffer* buffer = FindAegpWorld(host, world);
  if (buffer == nullptr || pf_world == nullptr) return A_Err_PARAMETER;
  *pf_world = buffer->View();
  return A_Err_NONE;
}

// Blurs as the mode's alpha flag says the world holds its colour (FastBlur);
// the quality makes no difference.
A_Err AEGP_FastBlur(A_FpLong radius, PF_ModeFlags mode, PF_Quality /*quality*/, AEGP_WorldH world) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_FastBlur"); fault.code != A_Err_NONE) return fault.code;
  const WorldBuffer* buffer = FindAegpWorld(host, world);
  if (buffer == nullptr) return A_Err_PARAMETER;
  // The blur runs on the shared pool, and every FastBlur error is reported as A_Err_ALLOC.
  return FastBlur(Pixels(host).pool, buffer->View(), radius, AlphaModeOf(mode)) == PF_Err_NONE ? A_Err_NONE
                                                                                               : A_Err_ALLOC;
}

// ---- PF Iterate8 Suite 1 (also the `iterate` utility callback)

PF_Err Iterate8(PF_InData* /*in_data*/, A_long /*progress_base*/, A_long /*progress_final*/, PF_EffectWorld* src,
                const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
  Host& host = CurrentHost();
  // The suite call and the utility callback both log as "iterate", because RegisterPixelServices
  // installs this one function for both.
  if (CallFault fault = host.Enter("iterate"); fault.code != A_Err_NONE) return fault.code;
  // Both worlds must be 8-bit with pixels; area is passed on unchecked for IteratePixels8 to
  // handle.
  if (pix_fn == nullptr || !IsEightBitWorld(src) || !IsEightBitWorld(dst)) return PF_Err_BAD_CALLBACK_PARAM;
  return IteratePixels8(Pixels(host).pool, *src, area, refcon, pix_fn, *dst);
}

// ---- AEGP Iterate Suite 1

A_Err AEGP_GetNumThreads(A_long* num_threads) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetNumThreads"); fault.code != A_Err_NONE) return fault.code;
  if (num_threads == nullptr) return A_Err_PARAMETER;
  *num_threads = Pixels(host).pool.size();
  return A_Err_NONE;
}

A_Err AEGP_IterateGeneric(A_long iterations, void* refcon, AEGP_IterateGenericFunc fn) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_IterateGeneric"); fault.code != A_Err_NONE) return fault.code;
  // Zero iterations is allowed and passed on, while a negative count is refused.
  if (fn == nullptr || iterations < 0) return A_Err_PARAMETER;
  return IterateIndices(Pixels(host).pool, iterations, refcon, fn);
}

// ---- PF ColorParamSuite 1

PF_Err PF_GetFloatingPointColorFromColorDef(PF_ProgPtr /*effect_ref*/, const PF_ParamDef* color_def,
                                            PF_PixelFloat* fp_color) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_GetFloatingPointColorFromColorDef"); fault.code != A_Err_NONE) {
    return fault.code;
  }
  // Only colour parameters are read; for example, a definition of any other parameter type gets
  // PF_Err_BAD_CALLBACK_PARAM.
  if (color_def == nullptr || fp_color == nullptr || color_def->param_type != PF_Param_COLOR) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  *fp_color = ToFloatPixel(color_def->u.cd.value);
  return PF_Err_NONE;
}

// ---- utility callback `fill`

PF_Err Fill(PF_ProgPtr /*effect_ref*/, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("fill"); fault.code != A_Err_NONE) return fault.code;
  // Unlike iterate and transfer, fill accepts float worlds as well, since only HasPixels is
  // checked.
  if (!HasPixels(world)) return PF_Err_BAD_CALLBACK_PARAM;
  // The colour and rectangle are passed unchecked, and FillWorld's result is not examined, so this
  // call returns PF_Err_NONE once the world passes.
  FillWorld(Pixels(host).pool, color, dst_rect, *world);
  return PF_Err_NONE;
}

// ---- PF World Transform Suite 1

// The source holds straight or premultiplied colour as the mode flags' alpha
// flag says; the quality, field and mask are not used.
PF_Err TransferRectService(PF_ProgPtr /*effect_ref*/, PF_Quality /*quality*/, PF_ModeFlags m_flags, PF_Field /*field*/,
                           const PF_Rect* src_rect, const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                           const PF_MaskWorld* /*mask_world*/, A_long dest_x, A_long dest_y,
                           PF_EffectWorld* dst_world) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("transfer_rect"); fault.code != A_Err_NONE) return fault.code;
  // Both worlds must be 8-bit, a composite mode must be given, and its transfer mode must be one
  // that TransferModeSupported accepts.
  if (!IsEightBitWorld(src_world) || !IsEightBitWorld(dst_world) || comp_mode == nullptr ||
      !TransferModeSupported(comp_mode->xfer)) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  return TransferRect(Pixels(host).pool, *src_world, src_rect, AlphaModeOf(m_flags), *comp_mode, dest_x, dest_y,
                      *dst_world);
}

// Also the `transform_world` utility callback. The source holds straight or
// premultiplied colour as the mode flags' alpha flag says; the quality, field
// and mask are not used.
PF_Err TransformWorldService(PF_ProgPtr /*effect_ref*/, PF_Quality /*quality*/, PF_ModeFlags m_flags,
                             PF_Field /*field*/, const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                             const PF_MaskWorld* /*mask_world*/, const PF_FloatMatrix* matrices, A_long num_matrices,
                             PF_Boolean src2dst_matrix, const PF_Rect* dest_rect, PF_EffectWorld* dst_world) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("transform_world"); fault.code != A_Err_NONE) return fault.code;
  if (!IsEightBitWorld(src_world) || !IsEightBitWorld(dst_world) || comp_mode == nullptr ||
      !TransferModeSupported(comp_mode->xfer) || matrices == nullptr || num_matrices < 1) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  PixelState& pixels = Pixels(host);
  // TransformWorld reports how many pixels it visited through this local.
  long long visited = 0;
  const PF_Err err = TransformWorld(pixels.pool, *src_world, AlphaModeOf(m_flags), *comp_mode,
                                    std::span(matrices, std::size_t(num_matrices)), src2dst_matrix != 0, dest_rect,
                                    *dst_world, &visited);
  // The visited count is added to the shared total even when TransformWorld returns an error.
  pixels.transform_pixels_visited += visited;
  return err;
}

} // namespace

// Each service is placed into the host's table for its suite and version. Iterate8,
// TransformWorldService and Fill are also placed among the utility callbacks, so the suite route
// and the callback route run the same code.
void RegisterPixelServices(Host& host) {
  auto& pf_worlds = host.SuiteTable<PF_WorldSuite2>(kPFWorldSuite, kPFWorldSuiteVersion2);
  pf_worlds.PF_NewWorld = &PF_NewWorld;
  pf_worlds.PF_DisposeWorld = &PF_DisposeWorld;
  pf_worlds.PF_GetPixelFormat = &PF_GetPixelFormat;

  auto& worlds = host.SuiteTable<AEGP_WorldSuite3>(kAEGPWorldSuite, kAEGPWorldSuiteVersion3);
  worlds.AEGP_New = &AEGP_New;
  worlds.AEGP_Dispose = &AEGP_Dispose;
  worlds.AEGP_GetType = &AEGP_GetType;
  worlds.AEGP_GetSize = &AEGP_GetSize;
  worlds.AEGP_GetRowBytes = &AEGP_GetRowBytes;
  worlds.AEGP_GetBaseAddr8 = &AEGP_GetBaseAddr8;
  worlds.AEGP_FillOutPFEffectWorld = &AEGP_FillOutPFEffectWorld;
  worlds.AEGP_FastBlur = &AEGP_FastBlur;

  host.SuiteTable<PF_Iterate8Suite1>(kPFIterate8Suite, kPFIterate8SuiteVersion1).iterate = &Iterate8;
  // The utility iterate shares Iterate8 with the PF Iterate8 suite, so both routes apply the same
  // 8-bit checks.
  host.utils().iterate = &Iterate8;

  auto& iterate = host.SuiteTable<AEGP_IterateSuite1>(kAEGPIterateSuite, kAEGPIterateSuiteVersion1);
  iterate.AEGP_GetNumThreads = &AEGP_GetNumThreads;
  iterate.AEGP_IterateGeneric = &AEGP_IterateGeneric;

  host.SuiteTable<PF_ColorParamSuite1>(kPFColorParamSuite, kPFColorParamSuiteVersion1)
      .PF_GetFloatingPointColorFromColorDef = &PF_GetFloatingPointColorFromColorDef;

  auto& transform = host.SuiteTable<PF_WorldTransformSuite1>(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1);
  transform.transfer_rect = &TransferRectService;
  transform.transform_world = &TransformWorldService;
  // The utility transform_world is the same function as the suite's, so the transform counter
  // counts calls from either route.
  host.utils().transform_world = &TransformWorldService;

  host.utils().fill = &Fill;
}

} // namespace minihost
