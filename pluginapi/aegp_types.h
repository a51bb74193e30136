// Handles, records and constants of the host's AEGP services.
#pragma once

#include "pf_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

// A plug-in id is a 4-byte signed value. Several stream, effect and world calls take it as their
// first argument.
typedef A_long AEGP_PluginID;

// The host's objects are handles: pointers to the host's own pointers.
typedef struct _AEGP_Layer** AEGP_LayerH;
// Each handle points to a pointer to its own incomplete struct type, so a comp handle cannot stand
// where a layer handle is declared without a cast.
typedef struct _AEGP_Comp** AEGP_CompH;
typedef struct _AEGP_EffectRef** AEGP_EffectRefH;
typedef struct _AEGP_StreamRef** AEGP_StreamRefH;
typedef struct _AEGP_World** AEGP_WorldH;
typedef struct _AEGP_TextOutlines** AEGP_TextOutlinesH;
typedef struct _AEGP_LayerRenderOptions** AEGP_LayerRenderOptionsH;
typedef struct _AEGP_FrameReceipt** AEGP_FrameReceiptH;
typedef struct _AEGP_MaskOutlineVal** AEGP_MaskOutlineValH;
typedef struct _AEGP_TextDocument** AEGP_TextDocumentH;
// The marker value is a single pointer, not a handle.
typedef struct _AEGP_Marker* AEGP_MarkerValP;
// An arbitrary-data block is an untyped handle, a pointer to a void pointer.
typedef void** AEGP_ArbBlockH;
typedef void* AEGP_CancelRefcon;
// The cancel callback gets back the refcon given with the render call and writes its answer into
// an A_Boolean.
typedef A_Err (*AEGP_RenderSuiteCheckForCancel)(AEGP_CancelRefcon refcon, A_Boolean* cancelPB);

typedef A_long AEGP_ObjectType;
enum {
  AEGP_ObjectType_NONE = -1,
  AEGP_ObjectType_AV = 0,
  AEGP_ObjectType_LIGHT = 1,
  AEGP_ObjectType_CAMERA = 2,
  AEGP_ObjectType_TEXT = 3,
  AEGP_ObjectType_VECTOR = 4
};

// The layer flags are single bits, so several can be set in one value and each is tested with &.
typedef A_long AEGP_LayerFlags;
enum {
  AEGP_LayerFlag_NONE = 0,
  AEGP_LayerFlag_VIDEO_ACTIVE = 0x1,
  AEGP_LayerFlag_AUDIO_ACTIVE = 0x2,
  AEGP_LayerFlag_EFFECTS_ACTIVE = 0x4,
  AEGP_LayerFlag_MOTION_BLUR = 0x8,
  AEGP_LayerFlag_FRAME_BLENDING = 0x10,
  AEGP_LayerFlag_LOCKED = 0x20,
  AEGP_LayerFlag_SHY = 0x40,
  AEGP_LayerFlag_COLLAPSE = 0x80
};

// Only the bits 1, 8, 16 and 32 are named among the composition flags.
typedef A_long AEGP_CompFlags;
enum {
  AEGP_CompFlag_SHOW_ALL_SHY = 0x1,
  AEGP_CompFlag_ENABLE_MOTION_BLUR = 0x8,
  AEGP_CompFlag_ENABLE_TIME_FILTER = 0x10,
  AEGP_CompFlag_GRID_TO_FRAMES = 0x20
};

typedef A_long AEGP_WorldType;
enum { AEGP_WorldType_NONE = 0, AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };

// This is two bytes, narrower than the other enum typedefs. The stream value calls take it as an
// i2 argument, so it must stay A_short.
typedef A_short AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

typedef A_long AEGP_LayerStream;
enum {
  AEGP_LayerStream_NONE = -1,
  AEGP_LayerStream_ANCHORPOINT = 0,
  AEGP_LayerStream_POSITION = 1,
  AEGP_LayerStream_SCALE = 2,
  AEGP_LayerStream_ROTATION = 3,
  AEGP_LayerStream_OPACITY = 4
};

typedef A_long AEGP_StreamType;
enum {
  AEGP_StreamType_NO_DATA = 0,
  AEGP_StreamType_ThreeD_SPATIAL = 1,
  AEGP_StreamType_ThreeD = 2,
  AEGP_StreamType_TwoD_SPATIAL = 3,
  AEGP_StreamType_TwoD = 4,
  AEGP_StreamType_OneD = 5,
  AEGP_StreamType_COLOR = 6,
  AEGP_StreamType_ARB = 7
};

typedef A_u_long AEGP_DynStreamFlags;
enum {
  AEGP_DynStreamFlag_ACTIVE_EYEBALL = 0x1,
  AEGP_DynStreamFlag_HIDDEN = 0x2,
  AEGP_DynStreamFlag_DISABLED = 0x10,
  AEGP_DynStreamFlag_ELIDED = 0x20,
  AEGP_DynStreamFlag_SHOWN_WHEN_EMPTY = 0x400,
  AEGP_DynStreamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 0x10000
};

typedef struct {
  A_FpLong x, y;
} A_FloatPoint;

typedef struct {
  A_FpLong x, y, z;
} A_FloatPoint3;

// Row vectors: a point (x, y, z, 1) . M.
typedef struct {
  // Indexed [row][column]. With row vectors, the translation sits in the last row.
  A_FpLong mat[4][4];
} A_Matrix4;

typedef struct {
  A_FpLong alphaF, redF, greenF, blueF;
} AEGP_ColorVal;

typedef A_FpLong AEGP_FourDVal[4];
typedef A_FloatPoint3 AEGP_ThreeDVal;
typedef A_FloatPoint AEGP_TwoDVal;
typedef A_FpLong AEGP_OneDVal;

// All members start at offset 0. four_d and color set the union's 32 bytes, while the handle and
// id members use only the first 8 or 4.
typedef union {
  AEGP_FourDVal four_d;
  AEGP_ThreeDVal three_d;
  AEGP_TwoDVal two_d;
  AEGP_OneDVal one_d;
  AEGP_ColorVal color;
  AEGP_ArbBlockH arbH;
  AEGP_MarkerValP markerP;
  A_long layer_id;
  A_long mask_id;
  AEGP_MaskOutlineValH mask;
  AEGP_TextDocumentH text_documentH;
} AEGP_StreamVal2;

// The stream's handle comes first and the value follows at 8, for 40 bytes.
typedef struct {
  AEGP_StreamRefH streamH;
  AEGP_StreamVal2 val;
} AEGP_StreamValue2;

#ifdef __cplusplus
}
#endif
