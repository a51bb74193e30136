// The (name, version) pairs the effect acquires, with their function tables.
// X(accessor, name, version, table type)
#pragma once

#include "aegp_suites.h"
#include "pf_suites.h"

// X-macro: a caller passes a macro taking (accessor, name, version, table) and gets one expansion
// per row, in this order. The suite cache expands it for its slot enum, its key table, and its
// accessor declarations and definitions. All of these come from this one list, so slot numbers and
// keys always line up. Adding a row adds a slot, a key and an accessor together. One suite name
// can appear at several versions, and each version is a separate slot that is acquired and
// released on its own.
#define RAVELLINE_SUITES(X)                                                                   \
  X(PFInterfaceSuite1, kAEGPPFInterfaceSuite, 1, AEGP_PFInterfaceSuite1)                      \
  X(LayerSuite11, kAEGPLayerSuite, 11, AEGP_LayerSuite11)                                     \
  X(LayerSuite13, kAEGPLayerSuite, 13, AEGP_LayerSuite13)                                     \
  X(LayerSuite14, kAEGPLayerSuite, 14, AEGP_LayerSuite14)                                     \
  X(CompSuite21, kAEGPCompSuite, 21, AEGP_CompSuite21)                                        \
  X(TextLayerSuite1, kAEGPTextLayerSuite, 1, AEGP_TextLayerSuite1)                            \
  X(PathDataSuite1, kPFPathDataSuite, 1, PF_PathDataSuite1)                                   \
  X(MathSuite1, kAEGPMathSuite, 1, AEGP_MathSuite1)                                           \
  X(StreamSuite7, kAEGPStreamSuite, 7, AEGP_StreamSuite7)                                     \
  X(StreamSuite8, kAEGPStreamSuite, 8, AEGP_StreamSuite8)                                     \
  X(StreamSuite9, kAEGPStreamSuite, 9, AEGP_StreamSuite9)                                     \
  X(DynamicStreamSuite2, kAEGPDynamicStreamSuite, 2, AEGP_DynamicStreamSuite2)                \
  X(EffectSuite2, kAEGPEffectSuite, 2, AEGP_EffectSuite2)                                     \
  X(EffectSuite3, kAEGPEffectSuite, 3, AEGP_EffectSuite3)                                     \
  X(LayerRenderOptionsSuite1, kAEGPLayerRenderOptionsSuite, 1, AEGP_LayerRenderOptionsSuite1) \
  X(RenderSuite3, kAEGPRenderSuite, 3, AEGP_RenderSuite3)                                     \
  X(RenderSuite8, kAEGPRenderSuite, 8, AEGP_RenderSuite8)                                     \
  X(WorldSuite3, kAEGPWorldSuite, 3, AEGP_WorldSuite3)                                        \
  X(IterateSuite1, kAEGPIterateSuite, 1, AEGP_IterateSuite1)                                  \
  X(Iterate8Suite1, kPFIterate8Suite, 1, PF_Iterate8Suite1)                                   \
  X(ParamUtilsSuite3, kPFParamUtilsSuite, 3, PF_ParamUtilsSuite3)                             \
  X(ANSISuite1, kPFANSISuite, 1, PF_ANSICallbacksSuite1)                                      \
  X(ColorParamSuite1, kPFColorParamSuite, 1, PF_ColorParamSuite1)                             \
  X(WorldTransformSuite1, kPFWorldTransformSuite, 1, PF_WorldTransformSuite1)
