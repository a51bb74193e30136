// Pixel worlds, compositing modes and matrices.
#pragma once

#include "pf_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long PF_WorldFlags;

// A host pixel world. Rows are `rowbytes` apart, which may exceed 4 x width.
typedef struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  PF_WorldFlags world_flags;
  PF_PixelPtr data;
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_UnionableRect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

typedef struct {
  PF_TransferMode xfer;
  A_long rand_seed;
  A_u_char opacity;
  PF_Boolean rgb_only;
  A_u_short opacitySu;
} PF_CompositeMode;

typedef struct {
  PF_EffectWorld mask;
  PF_Point offset;
  A_long what_is_mask;
} PF_MaskWorld;

// 3 x 3, row by row, applied to row vectors (x, y, 1) . M.
typedef struct {
  PF_FpLong mat[3][3];
} PF_FloatMatrix;

#ifdef __cplusplus
}
#endif
