// Text services: the text layer's glyph outlines and the path data calls that
// read them, the layer calls that convert time and report flags and type, the
// composition's flags, and the effect's layer.
//
// Outlines are handed out as the layer is drawn: in the pixels of its frame
// at full resolution, which for a continuously rasterized text layer are the
// composition's, with the layer's transform at the time asked applied
// (minihost/render/layer_frame.h).
//
// Outline handles are counted under "outlines". Layer and composition handles
// are stable host tokens (minihost/text/layer_handles.h) and are not counted.
// A null handle is refused with an error; a handle the host never gave out (or
// took back) is refused and recorded as a violation. Disposing a null outlines
// handle does nothing and succeeds.
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "minihost/handles.h"
#include "minihost/host.h"
#include "minihost/render/layer_frame.h"
#include "minihost/services/services.h"
#include "minihost/text/layer_handles.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

// What a path pointer handed to the module points at.
struct PathEntry {
  const Outline* outline = nullptr;
  const PF_FloatMatrix* layer_to_frame = nullptr; // its handle's
};

struct TextOutlines {
  std::shared_ptr<const LayerText> text; // keeps the outlines alive while the handle is open
  PF_FloatMatrix layer_to_frame{};       // layer pixels to frame pixels at the time asked
  std::vector<PathEntry> paths;
};

// A layer point where the frame shows it.
void MapPathPoint(const PF_FloatMatrix& m, PF_FpLong& x, PF_FpLong& y) {
  const PF_FpLong layer_x = x;
  x = layer_x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0];
  y = layer_x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1];
}

struct TextServiceState {
  explicit TextServiceState(Host& host) : outlines(host.accounting(), "outlines") {}
  HandleTable<TextOutlines> outlines;
  std::mutex mutex; // guards live_paths and handle lookups against disposal
  std::set<const PathEntry*> live_paths;
};

TextServiceState& TextState(Host& host) { return host.State<TextServiceState>(); }

// ---- handle checks

// Call with the state's mutex held.
const PathEntry* EntryOf(Host& host, TextServiceState& state, PF_PathOutlinePtr path) {
  if (path == nullptr) return nullptr;
  const auto* entry = reinterpret_cast<const PathEntry*>(path);
  if (state.live_paths.count(entry) == 0) {
    host.accounting().Violation("use of an unknown or disposed path");
    return nullptr;
  }
  return entry;
}

const Outline* PathOf(Host& host, TextServiceState& state, PF_PathOutlinePtr path) {
  const PathEntry* entry = EntryOf(host, state, path);
  return entry != nullptr ? entry->outline : nullptr;
}

// ---- AEGP Text Layer Suite

// The outlines of a text layer go out in visual order: glyph by glyph from
// left to right along each line, lines from the top, for text of either
// direction (minihost/text/glyph_outlines.h). Effects rely on it: the
// effect's word grouping joins a unit to the one before it when it lies to
// its right, and starts a line where the next unit lies to the left.

A_Err GetNewTextOutlines(AEGP_LayerH layerH, const A_Time* layer_time, AEGP_TextOutlinesH* outlinesP) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetNewTextOutlines");
  if (fault.code != A_Err_NONE) return fault.code;
  if (outlinesP == nullptr || layer_time == nullptr || layer_time->scale == 0) return A_Err_PARAMETER;
  *outlinesP = nullptr;
  const InstanceSite site = FindLayerSite(host, layerH);
  const Layer* layer = site.layer;
  if (layer == nullptr || layer->type != LayerType::kText) return A_Err_PARAMETER;
  if (fault.null_handle) return A_Err_NONE;

  auto outlines = std::make_unique<TextOutlines>();
  try {
    outlines->text = HostTextCache(host).Text(*layer);
    outlines->paths.resize(outlines->text->outlines.size());
  } catch (const std::bad_alloc&) {
    return A_Err_ALLOC;
  } catch (...) {
    return A_Err_GENERIC; // the font cannot be found or opened
  }
  // Full resolution: the module scales the outlines by its downsample.
  const FrameGeometry full = LayerFrameAt(host.project(), *site.comp, *layer, 1.0, 1.0);
  outlines->layer_to_frame =
      LayerToFrameMatrix(full, *site.comp, *layer, Seconds(LayerToCompTime(*layer, *layer_time)));
  for (size_t i = 0; i < outlines->paths.size(); ++i) {
    outlines->paths[i].outline = &outlines->text->outlines[i];
    outlines->paths[i].layer_to_frame = &outlines->layer_to_frame;
  }

  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  for (const PathEntry& entry : outlines->paths) state.live_paths.insert(&entry);
  *outlinesP = state.outlines.Add<AEGP_TextOutlinesH>(std::move(outlines));
  return A_Err_NONE;
}

A_Err DisposeTextOutlines(AEGP_TextOutlinesH outlinesH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_DisposeTextOutlines");
  if (outlinesH == nullptr) return ReleaseOutcome(fault, A_Err_NONE);
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  if (const TextOutlines* outlines = state.outlines.Find(outlinesH)) {
    for (const PathEntry& entry : outlines->paths) state.live_paths.erase(&entry);
  }
  return ReleaseOutcome(fault, state.outlines.Remove(outlinesH) ? A_Err_NONE : A_Err_PARAMETER);
}

A_Err GetNumTextOutlines(AEGP_TextOutlinesH outlinesH, A_long* num_outlinesPL) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetNumTextOutlines"); fault.code != A_Err_NONE) return fault.code;
  if (num_outlinesPL == nullptr) return A_Err_PARAMETER;
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  const TextOutlines* outlines = state.outlines.Use(outlinesH);
  if (outlines == nullptr) return A_Err_PARAMETER;
  *num_outlinesPL = A_long(outlines->paths.size());
  return A_Err_NONE;
}

A_Err GetIndexedTextOutline(AEGP_TextOutlinesH outlinesH, A_long path_index, PF_PathOutlinePtr* pathPP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetIndexedTextOutline"); fault.code != A_Err_NONE) return fault.code;
  if (pathPP == nullptr) return A_Err_PARAMETER;
  *pathPP = nullptr;
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  TextOutlines* outlines = state.outlines.Use(outlinesH);
  if (outlines == nullptr) return A_Err_PARAMETER;
  if (path_index < 0 || size_t(path_index) >= outlines->paths.size()) return A_Err_PARAMETER;
  *pathPP = reinterpret_cast<PF_PathOutlinePtr>(&outlines->paths[size_t(path_index)]);
  return A_Err_NONE;
}

// ---- PF Path Data Suite

PF_Err PathIsOpen(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_Boolean* openPB) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_PathIsOpen"); fault.code != A_Err_NONE) return fault.code;
  if (openPB == nullptr || effect_ref != host.effect_ref()) return PF_Err_BAD_CALLBACK_PARAM;
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  if (PathOf(host, state, pathP) == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *openPB = false; // glyph contours are closed
  return PF_Err_NONE;
}

PF_Err PathNumSegments(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long* num_segmentsPL) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_PathNumSegments"); fault.code != A_Err_NONE) return fault.code;
  if (num_segmentsPL == nullptr || effect_ref != host.effect_ref()) return PF_Err_BAD_CALLBACK_PARAM;
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  const Outline* outline = PathOf(host, state, pathP);
  if (outline == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *num_segmentsPL = outline->segment_count();
  return PF_Err_NONE;
}

PF_Err PathVertexInfo(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_PathVertexIndex which_pointL,
                      PF_PathVertex* vertexP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_PathVertexInfo"); fault.code != A_Err_NONE) return fault.code;
  if (vertexP == nullptr || effect_ref != host.effect_ref()) return PF_Err_BAD_CALLBACK_PARAM;
  TextServiceState& state = TextState(host);
  std::lock_guard lock(state.mutex);
  const PathEntry* entry = EntryOf(host, state, pathP);
  if (entry == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  const Outline* outline = entry->outline;
  if (which_pointL < 0 || which_pointL >= outline->segment_count()) return PF_Err_BAD_CALLBACK_PARAM;
  PF_PathVertex vertex = outline->vertices[size_t(which_pointL)];
  MapPathPoint(*entry->layer_to_frame, vertex.x, vertex.y);
  MapPathPoint(*entry->layer_to_frame, vertex.tan_in_x, vertex.tan_in_y);
  MapPathPoint(*entry->layer_to_frame, vertex.tan_out_x, vertex.tan_out_y);
  *vertexP = vertex;
  return PF_Err_NONE;
}

// ---- AEGP Layer Suite (the same functions serve versions 11, 13 and 14)

A_Err GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetLayerParentComp");
  if (fault.code != A_Err_NONE) return fault.code;
  if (compPH == nullptr) return A_Err_PARAMETER;
  *compPH = nullptr;
  const InstanceSite site = FindLayerSite(host, layerH);
  if (site.layer == nullptr) return A_Err_PARAMETER;
  if (!fault.null_handle) *compPH = HandleOf(site.comp);
  return A_Err_NONE;
}

A_Err GetLayerFlags(AEGP_LayerH layerH, AEGP_LayerFlags* layer_flagsP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetLayerFlags"); fault.code != A_Err_NONE) return fault.code;
  if (layer_flagsP == nullptr) return A_Err_PARAMETER;
  const Layer* layer = FindLayer(host, layerH);
  if (layer == nullptr) return A_Err_PARAMETER;
  AEGP_LayerFlags flags = AEGP_LayerFlag_VIDEO_ACTIVE | AEGP_LayerFlag_EFFECTS_ACTIVE;
  if (layer->motion_blur) flags |= AEGP_LayerFlag_MOTION_BLUR;
  *layer_flagsP = flags;
  return A_Err_NONE;
}

A_Err GetLayerObjectType(AEGP_LayerH layerH, AEGP_ObjectType* object_type) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetLayerObjectType"); fault.code != A_Err_NONE) return fault.code;
  if (object_type == nullptr) return A_Err_PARAMETER;
  const Layer* layer = FindLayer(host, layerH);
  if (layer == nullptr) return A_Err_PARAMETER;
  *object_type = layer->type == LayerType::kText ? AEGP_ObjectType_TEXT : AEGP_ObjectType_AV;
  return A_Err_NONE;
}

// The time conversions take a time in any scale and answer in that scale
// (minihost/time_base.h): a module may ask at a finer scale than its layer's.
A_Err ConvertCompToLayerTime(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_ConvertCompToLayerTime"); fault.code != A_Err_NONE) return fault.code;
  if (comp_timeP == nullptr || layer_timeP == nullptr || comp_timeP->scale == 0) return A_Err_PARAMETER;
  const Layer* layer = FindLayer(host, layerH);
  if (layer == nullptr) return A_Err_PARAMETER;
  *layer_timeP = CompToLayerTime(*layer, *comp_timeP);
  return A_Err_NONE;
}

A_Err ConvertLayerToCompTime(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_ConvertLayerToCompTime"); fault.code != A_Err_NONE) return fault.code;
  if (layer_timeP == nullptr || comp_timeP == nullptr || layer_timeP->scale == 0) return A_Err_PARAMETER;
  const Layer* layer = FindLayer(host, layerH);
  if (layer == nullptr) return A_Err_PARAMETER;
  *comp_timeP = LayerToCompTime(*layer, *layer_timeP);
  return A_Err_NONE;
}

template <typename LayerSuite>
void FillLayerSuite(LayerSuite& suite) {
  suite.AEGP_GetLayerParentComp = &GetLayerParentComp;
  suite.AEGP_GetLayerFlags = &GetLayerFlags;
  suite.AEGP_GetLayerObjectType = &GetLayerObjectType;
  suite.AEGP_ConvertCompToLayerTime = &ConvertCompToLayerTime;
  suite.AEGP_ConvertLayerToCompTime = &ConvertLayerToCompTime;
}

// ---- AEGP Comp Suite

A_Err GetCompFlags(AEGP_CompH compH, AEGP_CompFlags* comp_flagsP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetCompFlags"); fault.code != A_Err_NONE) return fault.code;
  if (comp_flagsP == nullptr) return A_Err_PARAMETER;
  const Composition* comp = FindComp(host, compH);
  if (comp == nullptr) return A_Err_PARAMETER;
  *comp_flagsP = comp->motion_blur ? AEGP_CompFlag_ENABLE_MOTION_BLUR : 0;
  return A_Err_NONE;
}

// ---- AEGP PF Interface Suite

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetEffectLayer");
  if (fault.code != A_Err_NONE) return fault.code;
  if (layerPH == nullptr) return A_Err_PARAMETER;
  const InstanceSite site = FindInstanceSite(host.project(), effect_ref);
  if (site.effect == nullptr) return A_Err_PARAMETER;
  *layerPH = fault.null_handle ? nullptr : HandleOf(site.layer);
  return A_Err_NONE;
}

// The effect's time is its layer's time, in the scale given.
A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_timeL, A_u_long time_scaleLu, A_Time* comp_timePT) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_ConvertEffectToCompTime"); fault.code != A_Err_NONE) return fault.code;
  if (comp_timePT == nullptr || time_scaleLu == 0) return A_Err_PARAMETER;
  const InstanceSite site = FindInstanceSite(host.project(), effect_ref);
  if (site.effect == nullptr) return A_Err_PARAMETER;
  *comp_timePT = LayerToCompTime(*site.layer, A_Time{what_timeL, time_scaleLu});
  return A_Err_NONE;
}

} // namespace

void RegisterTextServices(Host& host) {
  auto& text = host.SuiteTable<AEGP_TextLayerSuite1>(kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1);
  text.AEGP_GetNewTextOutlines = &GetNewTextOutlines;
  text.AEGP_DisposeTextOutlines = &DisposeTextOutlines;
  text.AEGP_GetNumTextOutlines = &GetNumTextOutlines;
  text.AEGP_GetIndexedTextOutline = &GetIndexedTextOutline;

  auto& paths = host.SuiteTable<PF_PathDataSuite1>(kPFPathDataSuite, kPFPathDataSuiteVersion1);
  paths.PF_PathIsOpen = &PathIsOpen;
  paths.PF_PathNumSegments = &PathNumSegments;
  paths.PF_PathVertexInfo = &PathVertexInfo;

  FillLayerSuite(host.SuiteTable<AEGP_LayerSuite11>(kAEGPLayerSuite, 11));
  FillLayerSuite(host.SuiteTable<AEGP_LayerSuite13>(kAEGPLayerSuite, 13));
  FillLayerSuite(host.SuiteTable<AEGP_LayerSuite14>(kAEGPLayerSuite, 14));

  host.SuiteTable<AEGP_CompSuite21>(kAEGPCompSuite, kAEGPCompSuiteVersion21).AEGP_GetCompFlags = &GetCompFlags;

  auto& effect = host.SuiteTable<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  effect.AEGP_GetEffectLayer = &GetEffectLayer;
  effect.AEGP_ConvertEffectToCompTime = &ConvertEffectToCompTime;
}

} // namespace minihost
