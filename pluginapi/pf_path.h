// Path outlines as the host hands them out.
#pragma once

#include "pf_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long PF_PathVertexIndex;
typedef struct _PF_PathOutline* PF_PathOutlinePtr;
typedef struct _PF_PathSegPrep* PF_PathSegPrepPtr;

// A path vertex and its two tangent points, all absolute positions.
typedef struct {
  PF_FpLong x, y;
  PF_FpLong tan_in_x, tan_in_y;
  PF_FpLong tan_out_x, tan_out_y;
} PF_PathVertex;

#ifdef __cplusplus
}
#endif
