// Basic types, error codes, command numbers and flags of the effect plug-in
// interface, declared for this project from the interface's published names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint8_t A_u_char;
typedef uint8_t A_Boolean;
// Under the notation in layout_kinds.h this is i1 wherever char is signed, while A_Boolean is u1,
// so the two types give different kinds in a checked signature.
typedef char PF_Boolean; // plain char, signed on the host's platforms
typedef double A_FpLong;
typedef float A_FpShort;
typedef double PF_FpLong;
typedef float PF_FpShort;
// The high 16 bits hold the integer part and the low 16 the fraction; for example, 1.5 is 1 *
// 65536 + 32768 = 98304 (0x00018000).
typedef int32_t PF_Fixed; // 16.16 fixed point
typedef int32_t PF_Err;
typedef int32_t A_Err;
typedef int32_t PF_Cmd;
typedef int32_t PF_ParamIndex;
typedef int32_t PF_Quality;
typedef int32_t PF_ModeFlags;
typedef int32_t PF_Field;
typedef int32_t PF_TransferMode;
typedef int32_t PF_OutFlags;
typedef int32_t PF_OutFlags2;
typedef int32_t PF_InFlags;
typedef int32_t PF_PixelFormat;
// As a parameter this reads "p8>p8" with 8-byte pointers, because ArgumentKind looks one level
// through to void*, which is itself a complete pointer type.
typedef void** PF_Handle;
// The struct is never defined, so ArgumentKind finds it incomplete and the kind stays "p8".
// Plug-in code cannot dereference it.
typedef struct _PF_PrivateOpaque* PF_ProgPtr; // the host's effect reference

// Two 4-byte fields with no padding give the kind s8. The field order fixes the offsets the host
// reads.
typedef struct {
  A_long value;
  A_u_long scale;
} A_Time;

typedef struct {
  A_long num;
  A_u_long den;
} PF_RationalScale;

// Four A_long fields in this order make an s16 whose offsets are 0, 4, 8 and 12.
typedef struct {
  A_long left, top, right, bottom;
} PF_Rect;
// An alias has the same layout, so its kinds equal PF_Rect's.
typedef PF_Rect PF_UnionableRect;

typedef struct {
  A_long h, v;
} PF_Point;

typedef struct {
  A_short major;
  A_short minor;
} PF_SpecVersion;

// 8 bits per channel, straight colour, memory order alpha, red, green, blue.
typedef struct {
  // The declaration order sets the byte offsets: alpha 0, red 1, green 2, blue 3.
  A_u_char alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;
typedef PF_Pixel8* PF_PixelPtr;

typedef struct {
  A_u_short alpha, red, green, blue;
} PF_Pixel16;

typedef struct {
  PF_FpShort alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

// Error codes from both families share one enum; duplicate values are legal, so
// PF_Err_OUT_OF_MEMORY and A_Err_ALLOC are both 4.
enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  PF_Interrupt_CANCEL = 517,
  A_Err_NONE = 0,
  A_Err_GENERIC = 1,
  A_Err_STRUCT = 2,
  A_Err_PARAMETER = 3,
  A_Err_ALLOC = 4,
  A_Err_MISSING_SUITE = 13
};

enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_UNUSED_0 = 2,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_EVENT = 15,
  PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
  PF_Cmd_COMPLETELY_GENERAL = 17,
  PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
  PF_Cmd_AUDIO_RENDER = 19,
  PF_Cmd_AUDIO_SETUP = 20,
  PF_Cmd_AUDIO_SETDOWN = 21,
  PF_Cmd_ARBITRARY_CALLBACK = 22,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24
};

// These are bit masks combined with OR into a PF_OutFlags value; for example, KEEP_RESOURCE_OPEN |
// NON_PARAM_VARY gives 0x5.
enum {
  PF_OutFlag_NONE = 0,
  PF_OutFlag_KEEP_RESOURCE_OPEN = 0x1,
  PF_OutFlag_WIDE_TIME_INPUT = 0x2,
  PF_OutFlag_NON_PARAM_VARY = 0x4,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
  PF_OutFlag_I_AM_OBSOLETE = 0x200000,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000
};

enum {
  PF_OutFlag2_NONE = 0,
  PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 0x8,
  PF_OutFlag2_CUSTOM_UI_ASYNC_MANAGER = 0x01000000,
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000
};

// Pixel formats are four-character codes stored little-endian.
enum {
  PF_PixelFormat_ARGB32 = 0x62677261,  // "argb"
  PF_PixelFormat_ARGB64 = 0x36316561,  // "ae16"
  PF_PixelFormat_ARGB128 = 0x32336561, // "ae32"
  PF_PixelFormat_INVALID = 0x66646162  // "badf"
};

enum { PF_Quality_DRAWING_AUDIO = -1, PF_Quality_LO = 0, PF_Quality_HI = 1 };
enum { PF_MF_Alpha_PREMUL = 0, PF_MF_Alpha_STRAIGHT = 1 };
enum { PF_Field_FRAME = 0, PF_Field_UPPER = 1, PF_Field_LOWER = 2 };
enum {
  // The -1 value needs the signed PF_TransferMode typedef to hold it.
  PF_Xfer_NONE = -1,
  PF_Xfer_COPY = 0,
  PF_Xfer_BEHIND = 1,
  PF_Xfer_IN_FRONT = 2,
  PF_Xfer_DISSOLVE = 3,
  PF_Xfer_ADD = 4
};

// Application ids, four-character codes.
enum { PF_APPL_ID_AFTER_EFFECTS = 0x46585443, PF_APPL_ID_PREMIERE = 0x50724D72 };

#define PF_MAX_EFFECT_NAME_LEN 31
#define PF_MAX_EFFECT_MSG_LEN 255
#define PF_MAX_PARAM_NAME_LEN 31
#define PF_MAX_PARAM_DESCRIPTION_LEN 31

#ifdef __cplusplus
}
#endif
