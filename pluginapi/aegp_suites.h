// Function tables of the AEGP suites the effect acquires, one type per
// (suite name, version). Slots whose calls the effect never makes keep their
// place as untyped pointers.
#pragma once

#include "aegp_types.h"
#include "pf_effect.h"
#include "pf_path.h"

#ifdef __cplusplus
extern "C" {
#endif

// A slot the declarations give no signature. It is a plain pointer of function-pointer width, so
// the table keeps the slot's size and every later slot its offset. Calling through one needs a
// cast to the right function type first.
typedef void* AEGP_UnusedFn;

// The suite name and version number go to AcquireSuite together, and the name must match character
// for character.
#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
// The slot order here is fixed by the host's table: the three typed calls come first, then the two
// camera slots at 3 and 4.
typedef struct {
  // The effect_ref identifies the effect instance. The layer or effect handle comes back through
  // the out pointer.
  A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH);
  A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID aegp_plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effectPH);
  // The time arrives as a separate A_long value and A_u_long scale rather than as an A_Time, and
  // the answer is written as an A_Time through comp_timePT.
  A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_timeL, A_u_long time_scaleLu,
                                        A_Time* comp_timePT);
  AEGP_UnusedFn AEGP_GetEffectCamera;
  AEGP_UnusedFn AEGP_GetEffectCameraMatrix;
} AEGP_PFInterfaceSuite1;

// The layer suite keeps one layout across the versions the effect asks for and
// grows at its end; each version is acquired and released on its own.
#define AEGP_LAYER_SUITE_FUNCTIONS                                                                                  \
  AEGP_UnusedFn AEGP_GetCompNumLayers, AEGP_GetCompLayerByIndex, AEGP_GetActiveLayer, AEGP_GetLayerIndex,           \
      AEGP_GetLayerSourceItem, AEGP_GetLayerSourceItemID;                                                           \
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH * compPH);                                        \
  AEGP_UnusedFn AEGP_GetLayerName, AEGP_GetLayerQuality, AEGP_SetLayerQuality;                                      \
  A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layerH, AEGP_LayerFlags * layer_flagsP);                                  \
  AEGP_UnusedFn AEGP_SetLayerFlag, AEGP_IsLayerVideoReallyOn, AEGP_IsLayerAudioReallyOn, AEGP_GetLayerCurrentTime,  \
      AEGP_GetLayerInPoint, AEGP_GetLayerDuration, AEGP_SetLayerInPointAndDuration, AEGP_GetLayerOffset,            \
      AEGP_SetLayerOffset, AEGP_GetLayerStretch, AEGP_SetLayerStretch, AEGP_GetLayerTransferMode,                   \
      AEGP_SetLayerTransferMode, AEGP_IsAddLayerValid, AEGP_AddLayer, AEGP_ReorderLayer, AEGP_GetLayerMaskedBounds; \
  A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layerH, AEGP_ObjectType * object_type);                              \
  AEGP_UnusedFn AEGP_IsLayer3D, AEGP_IsLayer2D, AEGP_IsVideoActive, AEGP_IsLayerUsedAsTrackMatte,                   \
      AEGP_DoesLayerHaveTrackMatte;                                                                                 \
  A_Err (*AEGP_ConvertCompToLayerTime)(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP);          \
  A_Err (*AEGP_ConvertLayerToCompTime)(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP);          \
  AEGP_UnusedFn AEGP_GetLayerDancingRandValue, AEGP_GetLayerID;                                                     \
  A_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH aegp_layerH, const A_Time* comp_timeP, A_Matrix4* transform);      \
  AEGP_UnusedFn AEGP_GetLayerToWorldXformFromView, AEGP_SetLayerName, AEGP_GetLayerParent, AEGP_SetLayerParent,     \
      AEGP_DeleteLayer, AEGP_DuplicateLayer, AEGP_GetLayerFromLayerID

// The three layer tables share this name. The version number acquired with it decides which of the
// three struct types the returned table must be read as.
#define kAEGPLayerSuite "AEGP Layer Suite"
// Version 11 is the common layout alone: 46 slots.
typedef struct {
  AEGP_LAYER_SUITE_FUNCTIONS;
} AEGP_LayerSuite11;
// Version 13 appends the label pair to the common layout.
typedef struct {
  AEGP_LAYER_SUITE_FUNCTIONS;
  AEGP_UnusedFn AEGP_GetLayerLabel, AEGP_SetLayerLabel;
} AEGP_LayerSuite13;
// Version 14 repeats version 13's label pair before its sampling quality pair, so the label slots
// stay at 46 and 47 in both.
typedef struct {
  AEGP_LAYER_SUITE_FUNCTIONS;
  AEGP_UnusedFn AEGP_GetLayerLabel, AEGP_SetLayerLabel, AEGP_GetLayerSamplingQuality, AEGP_SetLayerSamplingQuality;
} AEGP_LayerSuite14;

// The comp suite is acquired at version 21.
#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion21 21
typedef struct {
  AEGP_UnusedFn AEGP_GetCompFromItem, AEGP_GetItemFromComp, AEGP_GetCompDownsampleFactor, AEGP_SetCompDownsampleFactor,
      AEGP_GetCompBGColor, AEGP_SetCompBGColor;
  // This is the only typed comp call. The six slots before it must keep their places for it to sit
  // at slot 6.
  A_Err (*AEGP_GetCompFlags)(AEGP_CompH compH, AEGP_CompFlags* comp_flagsP);
  AEGP_UnusedFn AEGP_GetShowLayerNameOrSourceName, AEGP_SetShowLayerNameOrSourceName, AEGP_GetShowBlendModes,
      AEGP_SetShowBlendModes, AEGP_GetCompFramerate, AEGP_SetCompFrameRate, AEGP_GetCompShutterAnglePhase,
      AEGP_GetCompShutterFrameRange, AEGP_GetCompSuggestedMotionBlurSamples, AEGP_SetCompSuggestedMotionBlurSamples,
      AEGP_GetCompMotionBlurAdaptiveSampleLimit, AEGP_SetCompMotionBlurAdaptiveSampleLimit, AEGP_GetCompWorkAreaStart,
      AEGP_GetCompWorkAreaDuration, AEGP_SetCompWorkAreaStartAndDuration, AEGP_CreateSolidInComp,
      AEGP_CreateCameraInComp, AEGP_CreateLightInComp, AEGP_CreateComp, AEGP_GetNewCollectionFromCompSelection,
      AEGP_SetSelection, AEGP_GetCompDisplayStartTime, AEGP_SetCompDisplayStartTime, AEGP_SetCompDuration,
      AEGP_CreateNullInComp, AEGP_SetCompPixelAspectRatio, AEGP_CreateTextLayerInComp, AEGP_CreateBoxTextLayerInComp,
      AEGP_SetCompDimensions, AEGP_DuplicateComp, AEGP_GetCompFrameDuration, AEGP_GetMostRecentlyUsedComp,
      AEGP_CreateVectorLayerInComp, AEGP_GetNewCompMarkerStream, AEGP_GetCompDisplayDropFrame,
      AEGP_SetCompDisplayDropFrame;
} AEGP_CompSuite21;

// Every slot of the text layer table is typed. The handle that GetNewTextOutlines fills is the one
// the other three calls take.
#define kAEGPTextLayerSuite "AEGP Text Layer Suite"
#define kAEGPTextLayerSuiteVersion1 1
typedef struct {
  // The time passed here is named a layer time, unlike the composition times that
  // AEGP_ConvertEffectToCompTime produces.
  A_Err (*AEGP_GetNewTextOutlines)(AEGP_LayerH layerH, const A_Time* layer_time, AEGP_TextOutlinesH* outlinesP);
  A_Err (*AEGP_DisposeTextOutlines)(AEGP_TextOutlinesH outlinesH);
  A_Err (*AEGP_GetNumTextOutlines)(AEGP_TextOutlinesH outlinesH, A_long* num_outlinesPL);
  // path_index is an A_long, and the outline comes back as a PF_PathOutlinePtr through pathPP.
  A_Err (*AEGP_GetIndexedTextOutline)(AEGP_TextOutlinesH outlinesH, A_long path_index, PF_PathOutlinePtr* pathPP);
} AEGP_TextLayerSuite1;

#define kAEGPMathSuite "AEGP Math Suite"
#define kAEGPMathSuiteVersion1 1
// Four untyped matrix slots precede the only call the effect makes, which sits at slot 4.
typedef struct {
  AEGP_UnusedFn AEGP_IdentityMatrix4, AEGP_MultiplyMatrix4, AEGP_Matrix3ToMatrix4, AEGP_MultiplyMatrix4by3;
  // Splits one A_Matrix4 into four A_FloatPoint3 outputs. The matrix follows the row-vector
  // convention stated with A_Matrix4.
  A_Err (*AEGP_MatrixDecompose4)(const A_Matrix4* matrixP, A_FloatPoint3* posP, A_FloatPoint3* scaleP,
                                 A_FloatPoint3* shearP, A_FloatPoint3* rotP);
} AEGP_MathSuite1;

// The stream suite has one layout in every version the effect asks for.
#define AEGP_STREAM_SUITE_FUNCTIONS                                                                                \
  AEGP_UnusedFn AEGP_IsStreamLegal, AEGP_CanVaryOverTime, AEGP_GetValidInterpolations, AEGP_GetNewLayerStream,     \
      AEGP_GetEffectNumParamStreams;                                                                               \
  A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_EffectRefH effect_refH,               \
                                          PF_ParamIndex param_index, AEGP_StreamRefH * streamPH);                  \
  AEGP_UnusedFn AEGP_GetNewMaskStream;                                                                             \
  A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH streamH);                                                            \
  AEGP_UnusedFn AEGP_GetStreamName, AEGP_GetStreamUnitsText, AEGP_GetStreamProperties, AEGP_IsStreamTimevarying,   \
      AEGP_GetStreamType;                                                                                          \
  A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode, \
                                  const A_Time* timePT, A_Boolean pre_expressionB, AEGP_StreamValue2* valueP);     \
  A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2 * valueP);                                                    \
  A_Err (*AEGP_SetStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_StreamValue2 * valueP); \
  A_Err (*AEGP_GetLayerStreamValue)(AEGP_LayerH layerH, AEGP_LayerStream which_stream, AEGP_LTimeMode time_mode,   \
                                    const A_Time* timePT, A_Boolean pre_expressionB, AEGP_StreamVal2* stream_valP, \
                                    AEGP_StreamType* stream_typeP0);                                               \
  AEGP_UnusedFn AEGP_GetExpressionState, AEGP_SetExpressionState, AEGP_GetExpression, AEGP_SetExpression,          \
      AEGP_DuplicateStreamRef

// One name serves versions 7, 8 and 9, and all three expand the same slot list.
#define kAEGPStreamSuite "AEGP Stream Suite"
// The three layouts are identical but are distinct types, so each acquired version has a table
// type of its own to hold.
typedef struct {
  AEGP_STREAM_SUITE_FUNCTIONS;
} AEGP_StreamSuite7;
typedef struct {
  AEGP_STREAM_SUITE_FUNCTIONS;
} AEGP_StreamSuite8;
typedef struct {
  AEGP_STREAM_SUITE_FUNCTIONS;
} AEGP_StreamSuite9;

// The dynamic stream suite is acquired at version 2.
#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion2 2
typedef struct {
  AEGP_UnusedFn AEGP_GetNewStreamRefForLayer, AEGP_GetStreamDepth, AEGP_GetStreamGroupingType,
      AEGP_GetNumStreamsInGroup, AEGP_GetDynamicStreamFlags;
  // one_flag takes a single AEGP_DynStreamFlags bit. undoableB and setB are one-byte A_Booleans.
  A_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH streamH, AEGP_DynStreamFlags one_flag, A_Boolean undoableB,
                                     A_Boolean setB);
  AEGP_UnusedFn AEGP_GetNewStreamRefByIndex, AEGP_GetNewStreamRefByMatchname, AEGP_DeleteStream, AEGP_ReorderStream,
      AEGP_DuplicateStream, AEGP_SetStreamName, AEGP_CanAddStream, AEGP_AddStream, AEGP_GetMatchName,
      AEGP_GetNewParentStreamRef, AEGP_GetStreamIsModified;
} AEGP_DynamicStreamSuite2;

// Versions 2 and 3 of the effect suite expand this list. Only AEGP_DisposeEffect, at slot 8, is
// typed.
#define AEGP_EFFECT_SUITE_FUNCTIONS                                                                                 \
  AEGP_UnusedFn AEGP_GetLayerNumEffects, AEGP_GetLayerEffectByIndex, AEGP_GetInstalledKeyFromLayerEffect,           \
      AEGP_GetEffectParamUnionByIndex, AEGP_GetEffectFlags, AEGP_SetEffectFlags, AEGP_ReorderEffect,                \
      AEGP_EffectCallGeneric;                                                                                       \
  A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effectH);                                                             \
  AEGP_UnusedFn AEGP_ApplyEffect, AEGP_DeleteLayerEffect, AEGP_GetNumInstalledEffects, AEGP_GetNextInstalledEffect, \
      AEGP_GetEffectName, AEGP_GetEffectMatchName, AEGP_GetEffectCategory, AEGP_DuplicateEffect

#define kAEGPEffectSuite "AEGP Effect Suite"
// Versions 2 and 3 differ only in the version number they are acquired with.
typedef struct {
  AEGP_EFFECT_SUITE_FUNCTIONS;
} AEGP_EffectSuite2;
typedef struct {
  AEGP_EFFECT_SUITE_FUNCTIONS;
} AEGP_EffectSuite3;

#define kAEGPLayerRenderOptionsSuite "AEGP Layer Render Options Suite"
#define kAEGPLayerRenderOptionsSuiteVersion1 1
// Fourteen slots: only creation from an effect's upstream and disposal are typed.
typedef struct {
  AEGP_UnusedFn AEGP_NewFromLayer;
  // Takes the plug-in id and an effect handle, and fills an options handle. AEGP_Dispose at slot 3
  // takes that same handle type.
  A_Err (*AEGP_NewFromUpstreamOfEffect)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect_ref,
                                        AEGP_LayerRenderOptionsH* optionsPH);
  AEGP_UnusedFn AEGP_Duplicate;
  A_Err (*AEGP_Dispose)(AEGP_LayerRenderOptionsH optionsH);
  AEGP_UnusedFn AEGP_SetTime, AEGP_GetTime, AEGP_SetTimeStep, AEGP_GetTimeStep, AEGP_SetWorldType, AEGP_GetWorldType,
      AEGP_SetDownsampleFactor, AEGP_GetDownsampleFactor, AEGP_SetMatteMode, AEGP_GetMatteMode;
} AEGP_LayerRenderOptionsSuite1;

// Version 3 has no layer renders; version 8 adds them, and its asynchronous
// pair, before the check-in.
#define kAEGPRenderSuite "AEGP Render Suite"
// Version 3 has CheckinFrame at slot 1 and GetReceiptWorld at slot 2.
typedef struct {
  AEGP_UnusedFn AEGP_RenderAndCheckoutFrame;
  // Both calls take the receipt handle. GetReceiptWorld writes the world handle through worldPH.
  A_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receiptH);
  A_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH);
  AEGP_UnusedFn AEGP_GetRenderedRegion, AEGP_IsRenderedFrameSufficient, AEGP_RenderNewItemSoundData,
      AEGP_GetCurrentTimestamp, AEGP_HasItemChangedSinceTimestamp, AEGP_IsItemWorthwhileToRender,
      AEGP_CheckinRenderedFrame, AEGP_GetReceiptGuid;
} AEGP_RenderSuite3;
// Version 8 puts the layer render call at slot 1 and the async pair at 2 and 3. This moves
// CheckinFrame to 4 and GetReceiptWorld to 5, so reading this table as version 3 calls different
// functions.
typedef struct {
  AEGP_UnusedFn AEGP_RenderAndCheckoutFrame;
  // Takes an options handle, a cancel callback and its refcon, and fills a frame receipt handle
  // through receiptPH.
  A_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH optionsH,
                                            AEGP_RenderSuiteCheckForCancel cancel_function0,
                                            AEGP_CancelRefcon cancel_function_refcon0, AEGP_FrameReceiptH* receiptPH);
  AEGP_UnusedFn AEGP_RenderAndCheckoutLayerFrame_Async, AEGP_CancelAsyncRequest;
  A_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receiptH);
  A_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH);
  AEGP_UnusedFn AEGP_GetRenderedRegion, AEGP_IsRenderedFrameSufficient, AEGP_RenderNewItemSoundData,
      AEGP_GetCurrentTimestamp, AEGP_HasItemChangedSinceTimestamp, AEGP_IsItemWorthwhileToRender,
      AEGP_CheckinRenderedFrame, AEGP_GetReceiptGuid;
} AEGP_RenderSuite8;

#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3
// Most of the world suite is typed: creation, disposal, type, size, row bytes, 8-bit access,
// effect-world fill-out and blur.
typedef struct {
  // Width and height are signed A_longs, and the new world's handle comes back through worldPH.
  A_Err (*AEGP_New)(AEGP_PluginID plugin_id, AEGP_WorldType type, A_long widthL, A_long heightL, AEGP_WorldH* worldPH);
  A_Err (*AEGP_Dispose)(AEGP_WorldH worldH);
  A_Err (*AEGP_GetType)(AEGP_WorldH worldH, AEGP_WorldType* typeP);
  A_Err (*AEGP_GetSize)(AEGP_WorldH worldH, A_long* widthPL, A_long* heightPL);
  A_Err (*AEGP_GetRowBytes)(AEGP_WorldH worldH, A_u_long* row_bytesPL);
  // Only the 8-bit base address is typed. It returns a PF_Pixel8 pointer, while the 16- and 32-bit
  // accessors at slots 6 and 7 stay untyped.
  A_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH worldH, PF_Pixel8** base_addrP);
  AEGP_UnusedFn AEGP_GetBaseAddr16, AEGP_GetBaseAddr32;
  // Writes the world's description into a 120-byte PF_EffectWorld.
  A_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH worldH, PF_EffectWorld* pf_worldP);
  // The radius is a double in first position, ahead of the mode and quality integers and the world
  // handle.
  A_Err (*AEGP_FastBlur)(A_FpLong radiusF, PF_ModeFlags mode, PF_Quality quality, AEGP_WorldH worldH);
  AEGP_UnusedFn AEGP_NewPlatformWorld, AEGP_DisposePlatformWorld, AEGP_NewReferenceFromPlatformWorld;
} AEGP_WorldSuite3;

// The callback receives the refcon given to AEGP_IterateGeneric, a thread index, the index i and
// the iteration count.
typedef A_Err (*AEGP_IterateGenericFunc)(void* refconPV, A_long thread_indexL, A_long i, A_long iterationsL);

#define kAEGPIterateSuite "AEGP Iterate Suite"
#define kAEGPIterateSuiteVersion1 1
typedef struct {
  A_Err (*AEGP_GetNumThreads)(A_long* num_threadsPL);
  // The iteration count comes first, then the refcon, then the callback.
  A_Err (*AEGP_IterateGeneric)(A_long iterationsL, void* refconPV, AEGP_IterateGenericFunc fn_func);
} AEGP_IterateSuite1;

#ifdef __cplusplus
}
#endif
