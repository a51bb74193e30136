// Function tables of the PF suites the effect acquires, one type per
// (suite name, version).
#pragma once

#include "pf_effect.h"
#include "pf_path.h"

#ifdef __cplusplus
extern "C" {
#endif

// A placeholder slot. Like PF_UnusedCallback, it only holds the offsets of the typed members that
// follow it in each table.
typedef void* PF_UnusedFn;

// Each suite pairs a name macro with a version macro. That pair goes to
// SPBasicSuite::AcquireSuite, and the struct below is what the returned pointer is read as.
// ReleaseSuite takes the same name and version back.
#define kPFIterate8Suite "PF Iterate8 Suite"
#define kPFIterate8SuiteVersion1 1
// Same signature as PF_UtilCallbacks::iterate.
typedef struct {
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
  PF_UnusedFn iterate_origin, iterate_lut, iterate_origin_non_clip_src, iterate_generic;
} PF_Iterate8Suite1;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3
// Only the first entry is typed, so this table is used solely to update one parameter's UI from a
// PF_ParamDef.
typedef struct {
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
  PF_UnusedFn PF_GetCurrentState, PF_AreStatesIdentical, PF_IsIdenticalCheckout, PF_FindKeyframeTime,
      PF_GetKeyframeCount, PF_CheckoutKeyframe, PF_CheckinKeyframe, PF_KeyIndexToTime;
} PF_ParamUtilsSuite3;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
// The same typed members as PF_ANSICallbacks, in the same order, without the trailing ansi_procs
// array.
typedef struct {
  PF_UnusedFn atan, atan2, ceil, cos, exp, fabs, floor, fmod, hypot, log, log10, pow, sin, sqrt, tan;
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
  A_char* (*strcpy)(A_char* dest, const A_char* src);
  PF_UnusedFn asin, acos;
} PF_ANSICallbacksSuite1;

#define kPFColorParamSuite "PF ColorParamSuite"
#define kPFColorParamSuiteVersion1 1
// Reads a colour parameter's definition back as a PF_PixelFloat, rather than the 8-bit PF_Pixel
// kept in PF_ColorDef.
typedef struct {
  PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* color_param_def,
                                                 PF_PixelFloat* fp_color);
} PF_ColorParamSuite1;

#define kPFWorldTransformSuite "PF World Transform Suite"
#define kPFWorldTransformSuiteVersion1 1
// Five placeholder slots come before the typed entries. transform_world here has the same
// signature as its PF_UtilCallbacks counterpart.
typedef struct {
  PF_UnusedFn composite_rect, blend, convolve, copy, copy_hq;
  PF_Err (*transfer_rect)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                          const PF_Rect* src_rec, const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                          const PF_MaskWorld* mask_world0, A_long dest_x, A_long dest_y, PF_EffectWorld* dst_world);
  PF_Err (*transform_world)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                            const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                            const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices, A_long num_matrices,
                            PF_Boolean src2dst_matrix, const PF_Rect* dest_rect, PF_EffectWorld* dst_world);
} PF_WorldTransformSuite1;

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
// A world made by PF_NewWorld is handed back through PF_DisposeWorld with the same effect_ref.
// clear_pixB is passed at creation.
typedef struct {
  PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long widthL, A_long heightL, PF_Boolean clear_pixB,
                        PF_PixelFormat pixel_format, PF_EffectWorld* worldP);
  PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP);
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
} PF_WorldSuite2;

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
// PF_PathIsOpen and PF_PathNumSegments describe an outline. PF_PathVertexInfo then returns one
// vertex by index, with its tangents as absolute positions (PF_PathVertex).
typedef struct {
  PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_Boolean* openPB);
  PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, A_long* num_segmentsPL);
  PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr pathP, PF_PathVertexIndex which_pointL,
                              PF_PathVertex* vertexP);
  PF_UnusedFn PF_PathPrepareSegLength, PF_PathGetSegLength, PF_PathEvalSegLength, PF_PathEvalSegLengthDeriv1,
      PF_PathCleanupSegLength, PF_PathIsInverted, PF_PathGetMaskMode, PF_PathGetName;
} PF_PathDataSuite1;

#ifdef __cplusplus
}
#endif
