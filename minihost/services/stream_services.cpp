// Stream services: effect references, the effect's parameter streams and their
// values, the layer's transform streams and matrix, the matrix decomposition,
// the dynamic stream flags and parameter UI flags. A stream with keyframes
// refuses a value; the rules for flags are in minihost/render/param_ui_rules.h.
//
// Handles are counted under "effect_ref", "stream" and "stream_value" (see
// minihost/streams/stream_state.h for how a handle is checked). Values are read
// at a composition time (or a layer time converted to one) after expressions;
// the project has none, so the pre-expression flag changes nothing. Values a
// module writes land in the project's effect instance.
#include <memory>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/param_ui_rules.h"
#include "minihost/services/services.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/streams/matrix_decompose.h"
#include "minihost/streams/stream_state.h"
#include "minihost/streams/stream_values.h"
#include "minihost/text/layer_handles.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

EffectParam* ParamOf(const StreamObject& stream) { return stream.effect->ParamAt(stream.index); }

// The composition time in seconds of a time given in `mode`; false for an
// unusable time or mode.
bool CompSeconds(const Layer& layer, AEGP_LTimeMode mode, const A_Time* time, double* seconds) {
  if (time == nullptr || time->scale == 0) return false;
  if (mode == AEGP_LTimeMode_CompTime) {
    *seconds = Seconds(*time);
    return true;
  }
  if (mode == AEGP_LTimeMode_LayerTime) {
    *seconds = Seconds(LayerToCompTime(layer, *time));
    return true;
  }
  return false;
}

// ---- AEGP PF Interface Suite, AEGP Effect Suite

A_Err GetNewEffectForEffect(AEGP_PluginID /*plugin_id*/, PF_ProgPtr effect_ref, AEGP_EffectRefH* effectPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetNewEffectForEffect");
  if (fault.code != A_Err_NONE) return fault.code;
  if (effectPH == nullptr) return A_Err_PARAMETER;
  *effectPH = nullptr;
  if (effect_ref == nullptr || FindInstanceSite(host.project(), effect_ref).effect == nullptr) return A_Err_PARAMETER;
  if (fault.null_handle) return A_Err_NONE;
  *effectPH =
      HostStreams(host).effects.Add<AEGP_EffectRefH>(std::make_unique<EffectRefObject>(EffectRefObject{effect_ref}));
  return A_Err_NONE;
}

A_Err DisposeEffect(AEGP_EffectRefH effectH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_DisposeEffect");
  return ReleaseHandle(fault, HostStreams(host).effects, effectH);
}

// ---- AEGP Stream Suite

A_Err GetNewEffectStreamByIndex(AEGP_PluginID /*plugin_id*/, AEGP_EffectRefH effectH, PF_ParamIndex param_index,
                                AEGP_StreamRefH* streamPH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_GetNewEffectStreamByIndex");
  if (fault.code != A_Err_NONE) return fault.code;
  if (streamPH == nullptr) return A_Err_PARAMETER;
  *streamPH = nullptr;
  const EffectRefObject* effect = HostStreams(host).effects.Use(effectH);
  if (effect == nullptr) return A_Err_PARAMETER;
  const InstanceSite site = FindInstanceSite(host.project(), effect->effect_ref);
  if (site.effect == nullptr || site.effect->ParamAt(param_index) == nullptr) return A_Err_PARAMETER;
  if (fault.null_handle) return A_Err_NONE;
  *streamPH = HostStreams(host).streams.Add<AEGP_StreamRefH>(
      std::make_unique<StreamObject>(StreamObject{param_index, site.effect, site.layer}));
  return A_Err_NONE;
}

A_Err DisposeStream(AEGP_StreamRefH streamH) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_DisposeStream");
  return ReleaseHandle(fault, HostStreams(host).streams, streamH);
}

A_Err GetNewStreamValue(AEGP_PluginID /*plugin_id*/, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                        const A_Time* timePT, A_Boolean /*pre_expressionB*/, AEGP_StreamValue2* valueP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetNewStreamValue"); fault.code != A_Err_NONE) return fault.code;
  if (valueP == nullptr) return A_Err_PARAMETER;
  const StreamObject* stream = HostStreams(host).streams.Use(streamH);
  if (stream == nullptr) return A_Err_PARAMETER;
  const EffectParam* param = ParamOf(*stream);
  double seconds = 0.0;
  if (param == nullptr || !CompSeconds(*stream->layer, time_mode, timePT, &seconds)) return A_Err_PARAMETER;
  AEGP_StreamValue2 value{};
  value.streamH = streamH;
  if (!StreamValueAt(*param, seconds, &value.val)) return A_Err_PARAMETER;
  *valueP = value;
  HostStreams(host).values.Open(*valueP);
  return A_Err_NONE;
}

A_Err DisposeStreamValue(AEGP_StreamValue2* valueP) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AEGP_DisposeStreamValue");
  if (valueP == nullptr) return ReleaseOutcome(fault, A_Err_PARAMETER);
  return ReleaseOutcome(fault, HostStreams(host).values.Close(*valueP) ? A_Err_NONE : A_Err_PARAMETER);
}

// A stream with keyframes is refused (kKeyframedStreamRefused) and keeps
// them: a value set here would hold at every time, so the host sets only
// streams without keyframes, and says so in an alert.
A_Err SetStreamValue(AEGP_PluginID /*plugin_id*/, AEGP_StreamRefH streamH, AEGP_StreamValue2* valueP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_SetStreamValue"); fault.code != A_Err_NONE) return fault.code;
  if (valueP == nullptr) return A_Err_PARAMETER;
  const StreamObject* stream = HostStreams(host).streams.Use(streamH);
  if (stream == nullptr) return A_Err_PARAMETER;
  EffectParam* param = ParamOf(*stream);
  std::vector<double> value;
  if (param == nullptr || !ProjectValueFrom(*param, valueP->val, &value)) return A_Err_PARAMETER;
  if (param->value.IsAnimated()) {
    host.RaiseAlert(
        HostAlert{"AEGP_SetStreamValue", stream->index,
                  "cannot set a value on effect parameter " + std::to_string(stream->index) + ": it has keyframes"});
    return kKeyframedStreamRefused;
  }
  const auto writing = host.WriteProject("AEGP_SetStreamValue");
  if (!writing.owns_lock()) return A_Err_GENERIC;
  param->value.Set(std::move(value));
  return A_Err_NONE;
}

A_Err GetLayerStreamValue(AEGP_LayerH layerH, AEGP_LayerStream which_stream, AEGP_LTimeMode time_mode,
                          const A_Time* timePT, A_Boolean /*pre_expressionB*/, AEGP_StreamVal2* stream_valP,
                          AEGP_StreamType* stream_typeP0) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetLayerStreamValue"); fault.code != A_Err_NONE) return fault.code;
  if (stream_valP == nullptr) return A_Err_PARAMETER;
  const Layer* layer = FindLayer(host, layerH);
  double seconds = 0.0;
  if (layer == nullptr || !CompSeconds(*layer, time_mode, timePT, &seconds)) return A_Err_PARAMETER;
  const LayerTransform t = LayerTransformAt(*layer, seconds);
  auto three_d = [](const Vec3& v) { return A_FloatPoint3{v[0], v[1], v[2]}; };
  AEGP_StreamVal2 value{};
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  switch (which_stream) {
  case AEGP_LayerStream_ANCHORPOINT:
    value.three_d = three_d(t.anchor_point);
    type = AEGP_StreamType_ThreeD_SPATIAL;
    break;
  case AEGP_LayerStream_POSITION:
    value.three_d = three_d(t.position);
    type = AEGP_StreamType_ThreeD_SPATIAL;
    break;
  case AEGP_LayerStream_SCALE:
    value.three_d = three_d(t.scale);
    type = AEGP_StreamType_ThreeD;
    break;
  case AEGP_LayerStream_ROTATION:
    value.one_d = t.rotation;
    type = AEGP_StreamType_OneD;
    break;
  default:
    return A_Err_PARAMETER;
  }
  *stream_valP = value;
  if (stream_typeP0 != nullptr) *stream_typeP0 = type;
  return A_Err_NONE;
}

// ---- AEGP Layer Suite (this family fills only the matrix slot)

A_Err GetLayerToWorldXform(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Matrix4* transform) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_GetLayerToWorldXform"); fault.code != A_Err_NONE) return fault.code;
  if (comp_timeP == nullptr || transform == nullptr || comp_timeP->scale == 0) return A_Err_PARAMETER;
  const InstanceSite site = FindLayerSite(host, layerH);
  if (site.layer == nullptr) return A_Err_PARAMETER;
  *transform = LayerToCompMatrixAt(*site.comp, *site.layer, Seconds(*comp_timeP));
  return A_Err_NONE;
}

// ---- AEGP Math Suite

A_Err MatrixDecompose4(const A_Matrix4* matrixP, A_FloatPoint3* posP, A_FloatPoint3* scaleP, A_FloatPoint3* shearP,
                       A_FloatPoint3* rotP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_MatrixDecompose4"); fault.code != A_Err_NONE) return fault.code;
  if (matrixP == nullptr || posP == nullptr || scaleP == nullptr || shearP == nullptr || rotP == nullptr) {
    return A_Err_PARAMETER;
  }
  const MatrixDecomposition d = DecomposeMatrix4(*matrixP);
  *posP = d.position;
  *scaleP = d.scale;
  *shearP = d.shear;
  *rotP = d.rotation;
  return A_Err_NONE;
}

// ---- AEGP Dynamic Stream Suite: the host keeps the hidden flag and the
// other dynamic flags per parameter, and refuses a flag set against its rule
// (minihost/render/param_ui_rules.h).

bool IsDynamicStreamFlag(AEGP_DynStreamFlags flag) {
  switch (flag) {
  case AEGP_DynStreamFlag_ACTIVE_EYEBALL:
  case AEGP_DynStreamFlag_HIDDEN:
  case AEGP_DynStreamFlag_DISABLED:
  case AEGP_DynStreamFlag_ELIDED:
  case AEGP_DynStreamFlag_SHOWN_WHEN_EMPTY:
  case AEGP_DynStreamFlag_SKIP_REVEAL_WHEN_UNHIDDEN:
    return true;
  default:
    return false;
  }
}

A_Err SetDynamicStreamFlag(AEGP_StreamRefH streamH, AEGP_DynStreamFlags one_flag, A_Boolean undoableB, A_Boolean setB) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("AEGP_SetDynamicStreamFlag"); fault.code != A_Err_NONE) return fault.code;
  const StreamObject* stream = HostStreams(host).streams.Use(streamH);
  if (stream == nullptr) return A_Err_PARAMETER;
  EffectParam* param = ParamOf(*stream);
  if (param == nullptr || !IsDynamicStreamFlag(one_flag)) return A_Err_PARAMETER;
  if (const std::string violation = DynamicFlagViolation(stream->index, one_flag, undoableB != 0); !violation.empty()) {
    host.accounting().Violation(violation);
    return A_Err_PARAMETER;
  }
  const auto writing = host.WriteProject("AEGP_SetDynamicStreamFlag");
  if (!writing.owns_lock()) return A_Err_GENERIC;
  if (one_flag == AEGP_DynStreamFlag_HIDDEN) {
    param->hidden = setB != 0;
  } else {
    param->dynamic_flags = setB != 0 ? param->dynamic_flags | one_flag : param->dynamic_flags & ~one_flag;
  }
  return A_Err_NONE;
}

// ---- PF Param Utils Suite

// Keeps the rules of minihost/render/param_ui_rules.h: a call that breaks
// one is recorded; one about parameter 0, with the host's own record or with
// a record of another type is refused; otherwise only PF_PUI_DISABLED is
// taken from the record.
PF_Err UpdateParamUI(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("PF_UpdateParamUI"); fault.code != A_Err_NONE) return fault.code;
  if (defP == nullptr || effect_ref == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  EffectInstance* instance = FindInstanceSite(host.project(), effect_ref).effect;
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  EffectParam* param = instance->ParamAt(param_index);
  if (param == nullptr) return PF_Err_INVALID_INDEX;
  const ParamUiUpdate update =
      JudgeParamUiUpdate(param_index, *param, *defP, host.State<ParamsInFlight>().HoldsRecord(defP));
  for (const std::string& violation : update.violations) host.accounting().Violation(violation);
  if (update.refused) return PF_Err_BAD_CALLBACK_PARAM;
  const auto writing = host.WriteProject("PF_UpdateParamUI");
  if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
  param->ui_flags = update.ui_flags;
  return PF_Err_NONE;
}

template <typename StreamSuite>
void FillStreamSuite(StreamSuite& suite) {
  suite.AEGP_GetNewEffectStreamByIndex = &GetNewEffectStreamByIndex;
  suite.AEGP_DisposeStream = &DisposeStream;
  suite.AEGP_GetNewStreamValue = &GetNewStreamValue;
  suite.AEGP_DisposeStreamValue = &DisposeStreamValue;
  suite.AEGP_SetStreamValue = &SetStreamValue;
  suite.AEGP_GetLayerStreamValue = &GetLayerStreamValue;
}

} // namespace

void RegisterStreamServices(Host& host) {
  host.SuiteTable<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1)
      .AEGP_GetNewEffectForEffect = &GetNewEffectForEffect;
  host.SuiteTable<AEGP_EffectSuite2>(kAEGPEffectSuite, 2).AEGP_DisposeEffect = &DisposeEffect;
  host.SuiteTable<AEGP_EffectSuite3>(kAEGPEffectSuite, 3).AEGP_DisposeEffect = &DisposeEffect;

  FillStreamSuite(host.SuiteTable<AEGP_StreamSuite7>(kAEGPStreamSuite, 7));
  FillStreamSuite(host.SuiteTable<AEGP_StreamSuite8>(kAEGPStreamSuite, 8));
  FillStreamSuite(host.SuiteTable<AEGP_StreamSuite9>(kAEGPStreamSuite, 9));

  host.SuiteTable<AEGP_LayerSuite11>(kAEGPLayerSuite, 11).AEGP_GetLayerToWorldXform = &GetLayerToWorldXform;
  host.SuiteTable<AEGP_LayerSuite13>(kAEGPLayerSuite, 13).AEGP_GetLayerToWorldXform = &GetLayerToWorldXform;
  host.SuiteTable<AEGP_LayerSuite14>(kAEGPLayerSuite, 14).AEGP_GetLayerToWorldXform = &GetLayerToWorldXform;

  host.SuiteTable<AEGP_MathSuite1>(kAEGPMathSuite, kAEGPMathSuiteVersion1).AEGP_MatrixDecompose4 = &MatrixDecompose4;

  host.SuiteTable<AEGP_DynamicStreamSuite2>(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion2)
      .AEGP_SetDynamicStreamFlag = &SetDynamicStreamFlag;

  host.SuiteTable<PF_ParamUtilsSuite3>(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3).PF_UpdateParamUI =
      &UpdateParamUI;
}

} // namespace minihost
