// Parameter definitions as the host and the effect exchange them.
#pragma once

#include "pf_world.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long PF_ParamType;
typedef A_long PF_ParamFlags;
typedef A_long PF_ParamUIFlags;
typedef A_long PF_ChangeFlags;

// These values travel in PF_ParamDef::param_type, so none may be renumbered. The reserved entries
// 16 and 17 keep PF_Param_POINT_3D at 18.
enum {
  PF_Param_RESERVED = -1,
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POINT = 6,
  PF_Param_POPUP = 7,
  PF_Param_CUSTOM = 8,
  PF_Param_NO_DATA = 9,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_ARBITRARY_DATA = 11,
  PF_Param_PATH = 12,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14,
  PF_Param_BUTTON = 15,
  PF_Param_RESERVED2 = 16,
  PF_Param_RESERVED3 = 17,
  PF_Param_POINT_3D = 18
};

// Bits combined with | into PF_ParamDef::flags. COLLAPSE_TWIRLY and START_COLLAPSED are the same
// bit (1 << 5), so setting either one sets both.
enum {
  PF_ParamFlag_RESERVED1 = 1 << 0,
  PF_ParamFlag_CANNOT_TIME_VARY = 1 << 1,
  PF_ParamFlag_CANNOT_INTERP = 1 << 2,
  PF_ParamFlag_RESERVED2 = 1 << 3,
  PF_ParamFlag_RESERVED3 = 1 << 4,
  PF_ParamFlag_COLLAPSE_TWIRLY = 1 << 5,
  PF_ParamFlag_START_COLLAPSED = 1 << 5,
  PF_ParamFlag_SUPERVISE = 1 << 6
};

// Bits combined with | into PF_ParamDef::ui_flags. PF_PUI_NONE (0) sets none of them.
enum {
  PF_PUI_NONE = 0,
  PF_PUI_TOPIC = 1 << 0,
  PF_PUI_CONTROL = 1 << 1,
  PF_PUI_STD_CONTROL_ONLY = 1 << 2,
  PF_PUI_NO_ECW_UI = 1 << 3,
  PF_PUI_ECW_SEPARATOR = 1 << 4,
  PF_PUI_DISABLED = 1 << 5,
  PF_PUI_DONT_ERASE_TOPIC = 1 << 6,
  PF_PUI_DONT_ERASE_CONTROL = 1 << 7,
  PF_PUI_RADIO_BUTTON = 1 << 8,
  PF_PUI_INVISIBLE = 1 << 9
};

// Bits for the display_flags fields of the fixed and float slider records.
enum { PF_ValueDisplayFlag_NONE = 0, PF_ValueDisplayFlag_PERCENT = 1 << 0, PF_ValueDisplayFlag_PIXEL = 1 << 1 };

typedef struct {
  A_long value;
  A_char value_str[32];
  A_char value_desc[32];
  A_long valid_min, valid_max;
  A_long slider_min, slider_max;
  A_long dephault;
} PF_SliderDef;

// PF_Fixed values are 16.16, so 1.5 is stored as 0x18000. value, the limits and dephault all use
// that scale.
typedef struct {
  PF_Fixed value;
  A_char value_str[32];
  A_char value_desc[32];
  PF_Fixed valid_min, valid_max;
  PF_Fixed slider_min, slider_max;
  PF_Fixed dephault;
  A_short precision;
  A_short display_flags;
} PF_FixedSliderDef;

typedef A_u_long PF_FSliderFlags;

// value and phase are PF_FpLong, while the limits, dephault, curve_tolerance and exponent are the
// narrower PF_FpShort. value_desc holds up to PF_MAX_PARAM_DESCRIPTION_LEN characters plus a nul.
typedef struct {
  PF_FpLong value;
  PF_FpLong phase;
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  PF_FpShort valid_min, valid_max;
  PF_FpShort slider_min, slider_max;
  PF_FpShort dephault;
  A_short precision;
  A_short display_flags;
  PF_FSliderFlags fs_flags;
  PF_FpShort curve_tolerance;
  PF_Boolean useExponent;
  PF_FpShort exponent;
} PF_FloatSliderDef;

typedef struct {
  PF_Fixed value;
  PF_Fixed dephault;
  PF_Fixed valid_min, valid_max;
} PF_AngleDef;

// id and nameptr share storage in u, so writing one overwrites the other.
typedef struct {
  A_long value;
  PF_Boolean dephault;
  A_char reserved;
  A_short reserved1;
  union {
    A_long id;
    const A_char* nameptr;
  } u;
} PF_CheckBoxDef;

typedef struct {
  PF_Pixel value;
  PF_Pixel dephault;
} PF_ColorDef;

// Positions are 16.16 fixed point. reserved[3] and restrict_bounds fill the space between the y
// value and the x default.
typedef struct {
  PF_Fixed x_value, y_value;
  A_char reserved[3];
  PF_Boolean restrict_bounds;
  PF_Fixed x_dephault, y_dephault;
} PF_PointDef;

// value and dephault are A_short-free counterparts of num_choices' range. As in the checkbox
// record, id and namesptr overlap in u.
typedef struct {
  A_long value;
  A_short num_choices;
  A_short dephault;
  union {
    A_long id;
    const A_char* namesptr;
  } u;
} PF_PopupDef;

typedef struct {
  A_long value;
  union {
    A_long id;
    const A_char* namesptr;
  } u;
} PF_ButtonDef;

// Only one member is meaningful at a time. The param_type of the enclosing PF_ParamDef tells
// which.
typedef union {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ButtonDef button_d;
} PF_ParamDefUnion;

// uu.id and uu.change_flags occupy the same storage.
typedef struct PF_ParamDef {
  union {
    A_long id;
    PF_ChangeFlags change_flags;
  } uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  // Holds up to PF_MAX_PARAM_NAME_LEN characters plus the terminating nul.
  A_char name[PF_MAX_PARAM_NAME_LEN + 1];
  PF_ParamFlags flags;
  A_long unused;
  PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef* PF_ParamDefPtr;
// A pointer to an array of PF_ParamDef pointers, the form PF_EffectMainFunc's params[] takes.
typedef PF_ParamDef** PF_ParamList;

typedef struct {
  PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

#ifdef __cplusplus
}
#endif
