// The host's published Win64 layouts of the effect plug-in interface, as
// compile-time checks of our own declarations. Every table of a suite the
// module acquires, every record, typedef, constant, suite name and the
// parameter kinds of every function the module or the stand-in host calls is
// written here once; a declaration that drifts from the host's layout fails
// the build. The kinds are explained in layout_kinds.h. The file is compiled
// into the pluginapi target, so every build checks it, the mingw-w64 build of
// the Windows module included.
#include <cstddef>
#include <string_view>

#include "layout_kinds.h"
#include "pluginapi.h"

namespace pluginapi_layout {
namespace {

// Every offset, size and p8 kind below assumes 8-byte pointers. This assertion states that
// assumption on its own, so a 32-bit build reports the cause as well as the offset mismatches that
// follow from it.
static_assert(sizeof(void*) == 8, "the host's layouts are those of a 64-bit build");

// Each macro turns one line of layout into static_asserts whose message spells out the expectation
// from the stringized arguments, so a failing build names the declaration and the value it was
// checked against. TYPE_KIND compares a type's ValueKind string; for example, A_long must read
// "i4".
#define TYPE_KIND(type, kind) static_assert(ValueKind<type>() == kind, #type " is " kind)
// CONSTANT compares values only, so an enumerator, a macro or a constexpr all pass as long as the
// number matches. The parentheses keep a macro expression whole.
#define CONSTANT(name, value) static_assert((name) == (value), #name " is " #value)
// STRING compares through std::string_view, so it checks the characters of a suite name, not a
// pointer. A name with an extra space or a different case fails.
#define STRING(name, text) static_assert(std::string_view(name) == text, #name " is \"" text "\"")
// RECORD_SIZE catches tail padding as well as members. A record whose fields all lie right can
// still differ in size, and the size is what arrays and the s-kinds in signatures depend on.
#define RECORD_SIZE(record, bytes) static_assert(sizeof(record) == (bytes), #record " has " #bytes " bytes")
// FIELD checks both where a member starts and what kind it is, so reordering, resizing or changing
// the signedness of a member each fail. A nested designator such as u.nameptr checks a union
// member's place inside the outer record.
#define FIELD(record, field, offset, kind)                                                    \
  static_assert(offsetof(record, field) == (offset), #record "." #field " lies at " #offset); \
  static_assert(ValueKind<decltype(record::field)>() == kind, #record "." #field " is " kind)
// SLOT checks that a table member sits at index times the pointer size and is itself one pointer
// wide. Together with RECORD_SIZE this pins the slot count: a slot left out of or added to a
// declaration shifts every later slot and fails.
#define SLOT(table, slot, index)                                                                         \
  static_assert(offsetof(table, slot) == (index) * sizeof(void*), #table "::" #slot " is slot " #index); \
  static_assert(sizeof(table::slot) == sizeof(void*), #table "::" #slot " is one pointer")
// SIGNATURE checks a function pointer type's return kind and argument kinds in order, which sizes
// alone would not. A 4-byte int where a 4-byte float belongs, or a pointer to a record of another
// size, changes the string.
#define SIGNATURE(function_type, kinds) \
  static_assert(SignatureKind<function_type>() == kinds, #function_type " is " kinds)

// The notation itself: a few descriptions that must come out as written.
static_assert(ValueKind<signed char>() == "i1" && ValueKind<unsigned short>() == "u2");
// a12 describes int[3] by its total byte count, 3 × 4, without its element kind, so arrays are
// checked by size alone.
static_assert(ValueKind<double>() == "f8" && ValueKind<int[3]>() == "a12");
// A pointer argument names its pointee after ">": const A_Time* reads p8>s8, a pointer to an
// 8-byte struct, and const does not show. void* has no pointee to describe and reads plain p8.
static_assert(ArgumentKind<const A_Time*>() == "p8>s8" && ArgumentKind<void*>() == "p8");
// A signature string is the return kind followed by the argument kinds in parentheses, with "..."
// marking a variadic tail.
static_assert(SignatureKind<int (*)(const char*, ...)>() == "i4(p8>i1,...)");
// This checks the other direction: a wrong expectation must fail, so the comparisons are not
// trivially true and signedness is part of a kind.
static_assert(!(ValueKind<A_long>() == "u4"));

// ---- typedefs
TYPE_KIND(A_long, "i4");
// A kind is a letter plus a byte size: i signed, u unsigned, f floating, p pointer, s struct, a
// array. A_long and A_u_long therefore differ only in their letter.
TYPE_KIND(A_u_long, "u4");
TYPE_KIND(A_short, "i2");
TYPE_KIND(A_u_short, "u2");
TYPE_KIND(A_char, "i1");
TYPE_KIND(A_u_char, "u1");
// A_Boolean must be one unsigned byte and PF_Boolean one signed byte. Both are one byte wide, so
// only the letter tells them apart.
TYPE_KIND(A_Boolean, "u1");
TYPE_KIND(PF_Boolean, "i1");
// The floating typedefs come in pairs: the Long names are 8-byte doubles and the Short names
// 4-byte floats, in both the A_ and PF_ families.
TYPE_KIND(A_FpLong, "f8");
TYPE_KIND(A_FpShort, "f4");
TYPE_KIND(PF_FpLong, "f8");
TYPE_KIND(PF_FpShort, "f4");
// PF_Fixed is a 4-byte signed integer, not a floating type.
TYPE_KIND(PF_Fixed, "i4");
TYPE_KIND(PF_Err, "i4");
TYPE_KIND(A_Err, "i4");
TYPE_KIND(PF_Cmd, "i4");
TYPE_KIND(PF_ParamIndex, "i4");
TYPE_KIND(PF_Quality, "i4");
TYPE_KIND(PF_ModeFlags, "i4");
TYPE_KIND(PF_Field, "i4");
TYPE_KIND(PF_TransferMode, "i4");
TYPE_KIND(PF_OutFlags, "i4");
TYPE_KIND(PF_OutFlags2, "i4");
TYPE_KIND(PF_InFlags, "i4");
TYPE_KIND(PF_PixelFormat, "i4");
// As value kinds, pointers and handles are only "p8"; their pointee is not part of this check.
TYPE_KIND(PF_Handle, "p8");
TYPE_KIND(PF_ProgPtr, "p8");
// PF_UnionableRect is 16 bytes, the size of PF_Rect checked below with four i4 fields.
TYPE_KIND(PF_UnionableRect, "s16");
// PF_Pixel8 has the 4 bytes of PF_Pixel, and PF_Pixel32 the 16 bytes of PF_PixelFloat.
TYPE_KIND(PF_Pixel8, "s4");
TYPE_KIND(PF_PixelPtr, "p8");
TYPE_KIND(PF_Pixel32, "s16");
TYPE_KIND(AEGP_PluginID, "i4");
// Each AEGP handle is a pointer to a pointer, yet its value kind is plain p8. The second level
// shows only in argument kinds, as p8>p8.
TYPE_KIND(AEGP_LayerH, "p8");
TYPE_KIND(AEGP_CompH, "p8");
TYPE_KIND(AEGP_EffectRefH, "p8");
TYPE_KIND(AEGP_StreamRefH, "p8");
TYPE_KIND(AEGP_WorldH, "p8");
TYPE_KIND(AEGP_TextOutlinesH, "p8");
TYPE_KIND(AEGP_LayerRenderOptionsH, "p8");
TYPE_KIND(AEGP_FrameReceiptH, "p8");
TYPE_KIND(AEGP_MaskOutlineValH, "p8");
TYPE_KIND(AEGP_TextDocumentH, "p8");
TYPE_KIND(AEGP_MarkerValP, "p8");
TYPE_KIND(AEGP_CancelRefcon, "p8");
TYPE_KIND(AEGP_ObjectType, "i4");
TYPE_KIND(AEGP_LayerFlags, "i4");
TYPE_KIND(AEGP_CompFlags, "i4");
TYPE_KIND(AEGP_WorldType, "i4");
// AEGP_LTimeMode is the one i2 among these enum typedefs, and it reaches the stream value calls as
// an i2 argument.
TYPE_KIND(AEGP_LTimeMode, "i2");
TYPE_KIND(AEGP_LayerStream, "i4");
TYPE_KIND(AEGP_StreamType, "i4");
TYPE_KIND(AEGP_DynStreamFlags, "u4");
// AEGP_FourDVal is an array of four doubles, a32. As a member of AEGP_StreamVal2 it fills the
// union's whole 32 bytes.
TYPE_KIND(AEGP_FourDVal, "a32");
// The 3D and 2D values are A_FloatPoint3 and A_FloatPoint, 24 and 16 bytes.
TYPE_KIND(AEGP_ThreeDVal, "s24");
TYPE_KIND(AEGP_TwoDVal, "s16");
TYPE_KIND(AEGP_OneDVal, "f8");
TYPE_KIND(PF_WorldFlags, "i4");
// PF_EffectWorld has the 120 bytes of PF_LayerDef, checked field by field below. The number 120
// recurs in every signature that passes a world.
TYPE_KIND(PF_EffectWorld, "s120");
TYPE_KIND(PF_ParamType, "i4");
TYPE_KIND(PF_ParamFlags, "i4");
TYPE_KIND(PF_ParamUIFlags, "i4");
TYPE_KIND(PF_ChangeFlags, "i4");
// PF_FSliderFlags is unsigned, unlike the other flag typedefs, matching the u4 fs_flags field of
// PF_FloatSliderDef.
TYPE_KIND(PF_FSliderFlags, "u4");
TYPE_KIND(PF_ParamDefPtr, "p8");
TYPE_KIND(PF_ParamList, "p8");
// SPErr, the return kind of the basic suite's calls, is the same 4-byte signed integer as A_Err
// and PF_Err.
TYPE_KIND(SPErr, "i4");
TYPE_KIND(PF_PluginDataPtr, "p8");
TYPE_KIND(PF_PathOutlinePtr, "p8");
TYPE_KIND(PF_PathSegPrepPtr, "p8");

// ---- constants
CONSTANT(PF_Err_NONE, 0);
// Error codes pass between module and host as plain numbers, so each must equal the host's value
// exactly. PF_Err_NONE and A_Err_NONE are both 0.
CONSTANT(PF_Err_OUT_OF_MEMORY, 4);
CONSTANT(PF_Err_INTERNAL_STRUCT_DAMAGED, 512);
CONSTANT(PF_Err_INVALID_INDEX, 513);
CONSTANT(PF_Err_UNRECOGNIZED_PARAM_TYPE, 514);
CONSTANT(PF_Err_INVALID_CALLBACK, 515);
CONSTANT(PF_Err_BAD_CALLBACK_PARAM, 516);
// PF_Interrupt_CANCEL continues the PF_Err numbering at 517, right after the callback errors.
CONSTANT(PF_Interrupt_CANCEL, 517);
// The A_Err codes form their own series. A_Err_GENERIC, 1, is kUnservedSlotError in
// unserved_slots.h, and A_Err_ALLOC shares 4 with PF_Err_OUT_OF_MEMORY.
CONSTANT(A_Err_NONE, 0);
CONSTANT(A_Err_GENERIC, 1);
CONSTANT(A_Err_STRUCT, 2);
CONSTANT(A_Err_PARAMETER, 3);
CONSTANT(A_Err_ALLOC, 4);
CONSTANT(A_Err_MISSING_SUITE, 13);
// The commands run from 0 to 24 without gaps, with PF_Cmd_UNUSED_0 holding 2. PF_Cmd is i4, the
// kind of PF_EffectMainFunc's first argument.
CONSTANT(PF_Cmd_ABOUT, 0);
CONSTANT(PF_Cmd_GLOBAL_SETUP, 1);
CONSTANT(PF_Cmd_UNUSED_0, 2);
CONSTANT(PF_Cmd_GLOBAL_SETDOWN, 3);
CONSTANT(PF_Cmd_PARAMS_SETUP, 4);
CONSTANT(PF_Cmd_SEQUENCE_SETUP, 5);
CONSTANT(PF_Cmd_SEQUENCE_RESETUP, 6);
CONSTANT(PF_Cmd_SEQUENCE_FLATTEN, 7);
CONSTANT(PF_Cmd_SEQUENCE_SETDOWN, 8);
CONSTANT(PF_Cmd_DO_DIALOG, 9);
CONSTANT(PF_Cmd_FRAME_SETUP, 10);
CONSTANT(PF_Cmd_RENDER, 11);
CONSTANT(PF_Cmd_FRAME_SETDOWN, 12);
CONSTANT(PF_Cmd_USER_CHANGED_PARAM, 13);
CONSTANT(PF_Cmd_UPDATE_PARAMS_UI, 14);
CONSTANT(PF_Cmd_EVENT, 15);
CONSTANT(PF_Cmd_GET_EXTERNAL_DEPENDENCIES, 16);
CONSTANT(PF_Cmd_COMPLETELY_GENERAL, 17);
CONSTANT(PF_Cmd_QUERY_DYNAMIC_FLAGS, 18);
CONSTANT(PF_Cmd_AUDIO_RENDER, 19);
CONSTANT(PF_Cmd_AUDIO_SETUP, 20);
CONSTANT(PF_Cmd_AUDIO_SETDOWN, 21);
CONSTANT(PF_Cmd_ARBITRARY_CALLBACK, 22);
CONSTANT(PF_Cmd_SMART_PRE_RENDER, 23);
CONSTANT(PF_Cmd_SMART_RENDER, 24);
// Out flags are single bits for PF_OutData.out_flags at offset 96: 1, 2 and 4 are bits 0 to 2,
// DISPLAY_ERROR_MESSAGE is bit 8, I_AM_OBSOLETE bit 21 and SEND_UPDATE_PARAMS_UI bit 26.
CONSTANT(PF_OutFlag_NONE, 0);
CONSTANT(PF_OutFlag_KEEP_RESOURCE_OPEN, 1);
CONSTANT(PF_OutFlag_WIDE_TIME_INPUT, 2);
CONSTANT(PF_OutFlag_NON_PARAM_VARY, 4);
CONSTANT(PF_OutFlag_DISPLAY_ERROR_MESSAGE, 256);
CONSTANT(PF_OutFlag_I_AM_OBSOLETE, 2097152);
CONSTANT(PF_OutFlag_SEND_UPDATE_PARAMS_UI, 67108864);
// The second flag word, out_flags2 at offset 400, uses bit 3, bit 24 and bit 27 here.
CONSTANT(PF_OutFlag2_NONE, 0);
CONSTANT(PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG, 8);
CONSTANT(PF_OutFlag2_CUSTOM_UI_ASYNC_MANAGER, 16777216);
CONSTANT(PF_OutFlag2_SUPPORTS_THREADED_RENDERING, 134217728);
// The pixel formats are checked as plain numbers. PF_GetPixelFormat writes one through its p8>i4
// argument.
CONSTANT(PF_PixelFormat_ARGB32, 1650946657);
CONSTANT(PF_PixelFormat_ARGB64, 909206881);
CONSTANT(PF_PixelFormat_ARGB128, 842229089);
CONSTANT(PF_PixelFormat_INVALID, 1717854562);
// PF_Quality_DRAWING_AUDIO is -1, below LO and HI, so PF_Quality must stay signed, as its i4 kind
// requires.
CONSTANT(PF_Quality_DRAWING_AUDIO, -1);
CONSTANT(PF_Quality_LO, 0);
CONSTANT(PF_Quality_HI, 1);
// The alpha modes are PF_ModeFlags values, the i4 that AEGP_FastBlur takes after its radius.
CONSTANT(PF_MF_Alpha_PREMUL, 0);
CONSTANT(PF_MF_Alpha_STRAIGHT, 1);
// The field values count 0, 1, 2 and fit PF_Field, an i4.
CONSTANT(PF_Field_FRAME, 0);
CONSTANT(PF_Field_UPPER, 1);
CONSTANT(PF_Field_LOWER, 2);
// PF_Xfer_NONE is -1 and the modes count up from COPY at 0. PF_CompositeMode.xfer, at offset 0,
// holds one of them.
CONSTANT(PF_Xfer_NONE, -1);
CONSTANT(PF_Xfer_COPY, 0);
CONSTANT(PF_Xfer_BEHIND, 1);
CONSTANT(PF_Xfer_IN_FRONT, 2);
CONSTANT(PF_Xfer_DISSOLVE, 3);
CONSTANT(PF_Xfer_ADD, 4);
// These repeat the AEGP_ObjectType enum of aegp_types.h value by value, so editing either side
// alone fails the build.
CONSTANT(AEGP_ObjectType_NONE, -1);
CONSTANT(AEGP_ObjectType_AV, 0);
CONSTANT(AEGP_ObjectType_LIGHT, 1);
CONSTANT(AEGP_ObjectType_CAMERA, 2);
CONSTANT(AEGP_ObjectType_TEXT, 3);
CONSTANT(AEGP_ObjectType_VECTOR, 4);
// The layer flags are single bits from 1 to 128, so several can share one AEGP_LayerFlags value.
CONSTANT(AEGP_LayerFlag_NONE, 0);
CONSTANT(AEGP_LayerFlag_VIDEO_ACTIVE, 1);
CONSTANT(AEGP_LayerFlag_AUDIO_ACTIVE, 2);
CONSTANT(AEGP_LayerFlag_EFFECTS_ACTIVE, 4);
CONSTANT(AEGP_LayerFlag_MOTION_BLUR, 8);
CONSTANT(AEGP_LayerFlag_FRAME_BLENDING, 16);
CONSTANT(AEGP_LayerFlag_LOCKED, 32);
CONSTANT(AEGP_LayerFlag_SHY, 64);
CONSTANT(AEGP_LayerFlag_COLLAPSE, 128);
// The composition flags leave 2 and 4 unnamed; only these four bits are checked.
CONSTANT(AEGP_CompFlag_SHOW_ALL_SHY, 1);
CONSTANT(AEGP_CompFlag_ENABLE_MOTION_BLUR, 8);
CONSTANT(AEGP_CompFlag_ENABLE_TIME_FILTER, 16);
CONSTANT(AEGP_CompFlag_GRID_TO_FRAMES, 32);
// The world types count 0 to 3. AEGP_New and AEGP_GetType carry them as an i4.
CONSTANT(AEGP_WorldType_NONE, 0);
CONSTANT(AEGP_WorldType_8, 1);
CONSTANT(AEGP_WorldType_16, 2);
CONSTANT(AEGP_WorldType_32, 3);
// The two time modes, layer time 0 and comp time 1, are what the i2 argument of the stream value
// calls carries.
CONSTANT(AEGP_LTimeMode_LayerTime, 0);
CONSTANT(AEGP_LTimeMode_CompTime, 1);
// The layer streams start at -1 for NONE, so AEGP_LayerStream stays signed.
CONSTANT(AEGP_LayerStream_NONE, -1);
CONSTANT(AEGP_LayerStream_ANCHORPOINT, 0);
CONSTANT(AEGP_LayerStream_POSITION, 1);
CONSTANT(AEGP_LayerStream_SCALE, 2);
CONSTANT(AEGP_LayerStream_ROTATION, 3);
CONSTANT(AEGP_LayerStream_OPACITY, 4);
// The stream types count 0 to 7. AEGP_GetLayerStreamValue writes one through its last, p8>i4,
// argument.
CONSTANT(AEGP_StreamType_NO_DATA, 0);
CONSTANT(AEGP_StreamType_ThreeD_SPATIAL, 1);
CONSTANT(AEGP_StreamType_ThreeD, 2);
CONSTANT(AEGP_StreamType_TwoD_SPATIAL, 3);
CONSTANT(AEGP_StreamType_TwoD, 4);
CONSTANT(AEGP_StreamType_OneD, 5);
CONSTANT(AEGP_StreamType_COLOR, 6);
CONSTANT(AEGP_StreamType_ARB, 7);
// The dynamic stream flags are sparse bits up to 65536. AEGP_SetDynamicStreamFlag takes one of
// them as its u4 argument.
CONSTANT(AEGP_DynStreamFlag_ACTIVE_EYEBALL, 1);
CONSTANT(AEGP_DynStreamFlag_HIDDEN, 2);
CONSTANT(AEGP_DynStreamFlag_DISABLED, 16);
CONSTANT(AEGP_DynStreamFlag_ELIDED, 32);
CONSTANT(AEGP_DynStreamFlag_SHOWN_WHEN_EMPTY, 1024);
CONSTANT(AEGP_DynStreamFlag_SKIP_REVEAL_WHEN_UNHIDDEN, 65536);
// The parameter types run from RESERVED at -1 to POINT_3D at 18. PF_ParamDef.param_type, at offset
// 12, holds one.
CONSTANT(PF_Param_RESERVED, -1);
CONSTANT(PF_Param_LAYER, 0);
CONSTANT(PF_Param_SLIDER, 1);
CONSTANT(PF_Param_FIX_SLIDER, 2);
CONSTANT(PF_Param_ANGLE, 3);
CONSTANT(PF_Param_CHECKBOX, 4);
CONSTANT(PF_Param_COLOR, 5);
CONSTANT(PF_Param_POINT, 6);
CONSTANT(PF_Param_POPUP, 7);
CONSTANT(PF_Param_CUSTOM, 8);
CONSTANT(PF_Param_NO_DATA, 9);
CONSTANT(PF_Param_FLOAT_SLIDER, 10);
CONSTANT(PF_Param_ARBITRARY_DATA, 11);
CONSTANT(PF_Param_PATH, 12);
CONSTANT(PF_Param_GROUP_START, 13);
CONSTANT(PF_Param_GROUP_END, 14);
CONSTANT(PF_Param_BUTTON, 15);
CONSTANT(PF_Param_RESERVED2, 16);
CONSTANT(PF_Param_RESERVED3, 17);
CONSTANT(PF_Param_POINT_3D, 18);
// The parameter flags are bits for PF_ParamDef.flags at offset 48.
CONSTANT(PF_ParamFlag_RESERVED1, 1);
CONSTANT(PF_ParamFlag_CANNOT_TIME_VARY, 2);
CONSTANT(PF_ParamFlag_CANNOT_INTERP, 4);
CONSTANT(PF_ParamFlag_RESERVED2, 8);
CONSTANT(PF_ParamFlag_RESERVED3, 16);
// COLLAPSE_TWIRLY and START_COLLAPSED are both 32: two names for one bit, so testing either tests
// the same flag.
CONSTANT(PF_ParamFlag_COLLAPSE_TWIRLY, 32);
CONSTANT(PF_ParamFlag_START_COLLAPSED, 32);
CONSTANT(PF_ParamFlag_SUPERVISE, 64);
// The UI flags are bits 1 to 512 for PF_ParamDef.ui_flags at offset 4.
CONSTANT(PF_PUI_NONE, 0);
CONSTANT(PF_PUI_TOPIC, 1);
CONSTANT(PF_PUI_CONTROL, 2);
CONSTANT(PF_PUI_STD_CONTROL_ONLY, 4);
CONSTANT(PF_PUI_NO_ECW_UI, 8);
CONSTANT(PF_PUI_ECW_SEPARATOR, 16);
CONSTANT(PF_PUI_DISABLED, 32);
CONSTANT(PF_PUI_DONT_ERASE_TOPIC, 64);
CONSTANT(PF_PUI_DONT_ERASE_CONTROL, 128);
CONSTANT(PF_PUI_RADIO_BUTTON, 256);
CONSTANT(PF_PUI_INVISIBLE, 512);
// The value display flags go into the i2 display_flags fields of the fixed and float slider
// definitions.
CONSTANT(PF_ValueDisplayFlag_NONE, 0);
CONSTANT(PF_ValueDisplayFlag_PERCENT, 1);
CONSTANT(PF_ValueDisplayFlag_PIXEL, 2);
// The name limits are 31 characters. With a terminating zero, they fill the a32 name fields of
// PF_ParamDef and PF_OutData and the a32 value_desc of the sliders.
CONSTANT(PF_MAX_PARAM_NAME_LEN, 31);
CONSTANT(PF_MAX_PARAM_DESCRIPTION_LEN, 31);
// A suite version number is the i4 that AcquireSuite takes after the name. Acquiring with one
// version's number but reading the table as another version's type reads the wrong layout.
CONSTANT(kAEGPPFInterfaceSuiteVersion1, 1);
CONSTANT(kAEGPCompSuiteVersion21, 21);
// PF_MAX_EFFECT_MSG_LEN is 255, one less than the 256-byte return_msg of PF_OutData.
CONSTANT(PF_MAX_EFFECT_MSG_LEN, 255);
CONSTANT(kPFIterate8SuiteVersion1, 1);
CONSTANT(kAEGPLayerRenderOptionsSuiteVersion1, 1);
CONSTANT(kAEGPIterateSuiteVersion1, 1);
CONSTANT(kAEGPTextLayerSuiteVersion1, 1);
CONSTANT(kPFANSISuiteVersion1, 1);
CONSTANT(kAEGPWorldSuiteVersion3, 3);
CONSTANT(kAEGPDynamicStreamSuiteVersion2, 2);
CONSTANT(kPFParamUtilsSuiteVersion3, 3);
CONSTANT(kPFColorParamSuiteVersion1, 1);
CONSTANT(kPFWorldTransformSuiteVersion1, 1);
CONSTANT(kPFPathDataSuiteVersion1, 1);
CONSTANT(PF_MAX_EFFECT_NAME_LEN, 31);
CONSTANT(kAEGPMathSuiteVersion1, 1);
CONSTANT(kPFWorldSuiteVersion2, 2);

// ---- suite names
STRING(kPFColorParamSuite, "PF ColorParamSuite");
// Suite names reach AcquireSuite as its p8>i1 argument and are compared character by character.
// kPFColorParamSuite, unlike the others, has no space before "Suite", and the check keeps it that
// way.
STRING(kAEGPPFInterfaceSuite, "AEGP PF Interface Suite");
STRING(kAEGPEffectSuite, "AEGP Effect Suite");
STRING(kAEGPIterateSuite, "AEGP Iterate Suite");
STRING(kAEGPMathSuite, "AEGP Math Suite");
STRING(kAEGPDynamicStreamSuite, "AEGP Dynamic Stream Suite");
STRING(kAEGPLayerRenderOptionsSuite, "AEGP Layer Render Options Suite");
STRING(kPFParamUtilsSuite, "PF Param Utils Suite");
STRING(kAEGPTextLayerSuite, "AEGP Text Layer Suite");
STRING(kAEGPCompSuite, "AEGP Comp Suite");
STRING(kAEGPRenderSuite, "AEGP Render Suite");
STRING(kPFIterate8Suite, "PF Iterate8 Suite");
STRING(kPFWorldTransformSuite, "PF World Transform Suite");
STRING(kAEGPWorldSuite, "AEGP World Suite");
STRING(kPFWorldSuite, "PF World Suite");
STRING(kPFANSISuite, "PF ANSI Suite");
STRING(kAEGPStreamSuite, "AEGP Stream Suite");
STRING(kPFPathDataSuite, "PF Path Data Suite");
STRING(kAEGPLayerSuite, "AEGP Layer Suite");

// ---- records
RECORD_SIZE(A_Time, 8);
// A_Time is a signed value followed by an unsigned scale, eight bytes with no padding.
// time_base.cpp builds its times in that order.
FIELD(A_Time, value, 0, "i4");
FIELD(A_Time, scale, 4, "u4");

// PF_RationalScale has the same shape as A_Time: a signed numerator and an unsigned denominator.
RECORD_SIZE(PF_RationalScale, 8);
FIELD(PF_RationalScale, num, 0, "i4");
FIELD(PF_RationalScale, den, 4, "u4");

// PF_Rect's order is left, top, right, bottom, four signed 4-byte edges.
RECORD_SIZE(PF_Rect, 16);
FIELD(PF_Rect, left, 0, "i4");
FIELD(PF_Rect, top, 4, "i4");
FIELD(PF_Rect, right, 8, "i4");
FIELD(PF_Rect, bottom, 12, "i4");

// PF_Point is h then v.
RECORD_SIZE(PF_Point, 8);
FIELD(PF_Point, h, 0, "i4");
FIELD(PF_Point, v, 4, "i4");

// PF_SpecVersion is two shorts; it is the 4-byte version field of PF_InData at offset 196.
RECORD_SIZE(PF_SpecVersion, 4);
FIELD(PF_SpecVersion, major, 0, "i2");
FIELD(PF_SpecVersion, minor, 2, "i2");

// PF_Pixel stores alpha first, then red, green and blue, one unsigned byte each. The 16-bit and
// float pixels below keep the same order.
RECORD_SIZE(PF_Pixel, 4);
FIELD(PF_Pixel, alpha, 0, "u1");
FIELD(PF_Pixel, red, 1, "u1");
FIELD(PF_Pixel, green, 2, "u1");
FIELD(PF_Pixel, blue, 3, "u1");

RECORD_SIZE(PF_Pixel16, 8);
FIELD(PF_Pixel16, alpha, 0, "u2");
FIELD(PF_Pixel16, red, 2, "u2");
FIELD(PF_Pixel16, green, 4, "u2");
FIELD(PF_Pixel16, blue, 6, "u2");

// The float pixel uses four 4-byte floats, 16 bytes, the s16 that the color parameter suite writes
// to.
RECORD_SIZE(PF_PixelFloat, 16);
FIELD(PF_PixelFloat, alpha, 0, "f4");
FIELD(PF_PixelFloat, red, 4, "f4");
FIELD(PF_PixelFloat, green, 8, "f4");
FIELD(PF_PixelFloat, blue, 12, "f4");

// A_FloatPoint and A_FloatPoint3 are plain runs of doubles with no padding.
RECORD_SIZE(A_FloatPoint, 16);
FIELD(A_FloatPoint, x, 0, "f8");
FIELD(A_FloatPoint, y, 8, "f8");

RECORD_SIZE(A_FloatPoint3, 24);
FIELD(A_FloatPoint3, x, 0, "f8");
FIELD(A_FloatPoint3, y, 8, "f8");
FIELD(A_FloatPoint3, z, 16, "f8");

// A_Matrix4 is sixteen doubles with nothing else, so a128 covers the whole 4×4 array.
RECORD_SIZE(A_Matrix4, 128);
FIELD(A_Matrix4, mat, 0, "a128");

RECORD_SIZE(AEGP_ColorVal, 32);
FIELD(AEGP_ColorVal, alphaF, 0, "f8");
FIELD(AEGP_ColorVal, redF, 8, "f8");
FIELD(AEGP_ColorVal, greenF, 16, "f8");
FIELD(AEGP_ColorVal, blueF, 24, "f8");

// Every union member starts at 0. The union's 32 bytes come from four_d and color, while the
// handle and id members use only the first 8 or 4 bytes.
RECORD_SIZE(AEGP_StreamVal2, 32);
FIELD(AEGP_StreamVal2, four_d, 0, "a32");
FIELD(AEGP_StreamVal2, three_d, 0, "s24");
FIELD(AEGP_StreamVal2, two_d, 0, "s16");
FIELD(AEGP_StreamVal2, one_d, 0, "f8");
FIELD(AEGP_StreamVal2, color, 0, "s32");
FIELD(AEGP_StreamVal2, arbH, 0, "p8");
FIELD(AEGP_StreamVal2, markerP, 0, "p8");
FIELD(AEGP_StreamVal2, layer_id, 0, "i4");
FIELD(AEGP_StreamVal2, mask_id, 0, "i4");
FIELD(AEGP_StreamVal2, mask, 0, "p8");
FIELD(AEGP_StreamVal2, text_documentH, 0, "p8");

// streamH takes the first 8 bytes and the 32-byte value follows at 8, for 40. The stream value
// calls point to records of this size.
RECORD_SIZE(AEGP_StreamValue2, 40);
FIELD(AEGP_StreamValue2, streamH, 0, "p8");
FIELD(AEGP_StreamValue2, val, 8, "s32");

// PF_LayerDef is the 120-byte world, and its padding is part of the layout. extent_hint ends at 60
// and platform_ref starts at 64; reserved_long1 ends at 76 and reserved_long4 starts at 80. Each
// gap brings a pointer to an 8-byte boundary.
RECORD_SIZE(PF_LayerDef, 120);
FIELD(PF_LayerDef, reserved0, 0, "p8");
FIELD(PF_LayerDef, reserved1, 8, "p8");
FIELD(PF_LayerDef, world_flags, 16, "i4");
FIELD(PF_LayerDef, data, 24, "p8");
FIELD(PF_LayerDef, rowbytes, 32, "i4");
FIELD(PF_LayerDef, width, 36, "i4");
FIELD(PF_LayerDef, height, 40, "i4");
FIELD(PF_LayerDef, extent_hint, 44, "s16");
FIELD(PF_LayerDef, platform_ref, 64, "p8");
FIELD(PF_LayerDef, reserved_long1, 72, "i4");
FIELD(PF_LayerDef, reserved_long4, 80, "p8");
// pix_aspect_ratio is an 8-byte struct, the size of PF_RationalScale above.
FIELD(PF_LayerDef, pix_aspect_ratio, 88, "s8");
FIELD(PF_LayerDef, reserved_long2, 96, "p8");
FIELD(PF_LayerDef, origin_x, 104, "i4");
FIELD(PF_LayerDef, origin_y, 108, "i4");
FIELD(PF_LayerDef, reserved_long3, 112, "i4");
// dephault ends the record at exactly 120 bytes, so it has no tail padding.
FIELD(PF_LayerDef, dephault, 116, "i4");

// PF_CompositeMode packs two bytes and a 16-bit opacity after its two i4s: 4 + 4 + 1 + 1 + 2 = 12.
// That is the s12 in transfer_rect and transform_world.
RECORD_SIZE(PF_CompositeMode, 12);
FIELD(PF_CompositeMode, xfer, 0, "i4");
FIELD(PF_CompositeMode, rand_seed, 4, "i4");
FIELD(PF_CompositeMode, opacity, 8, "u1");
FIELD(PF_CompositeMode, rgb_only, 9, "i1");
FIELD(PF_CompositeMode, opacitySu, 10, "u2");

// PF_MaskWorld is 136, not 132. After what_is_mask ends at 132, the record pads to a multiple of 8
// because the embedded world holds pointers.
RECORD_SIZE(PF_MaskWorld, 136);
FIELD(PF_MaskWorld, mask, 0, "s120");
FIELD(PF_MaskWorld, offset, 120, "s8");
FIELD(PF_MaskWorld, what_is_mask, 128, "i4");

// PF_FloatMatrix is 3 × 3 doubles, 72 bytes, the s72 that transform_world points to.
RECORD_SIZE(PF_FloatMatrix, 72);
FIELD(PF_FloatMatrix, mat, 0, "a72");

// Both string buffers are 32 bytes, so valid_min starts at 4 + 32 + 32 = 68.
RECORD_SIZE(PF_SliderDef, 88);
FIELD(PF_SliderDef, value, 0, "i4");
FIELD(PF_SliderDef, value_str, 4, "a32");
FIELD(PF_SliderDef, value_desc, 36, "a32");
FIELD(PF_SliderDef, valid_min, 68, "i4");
FIELD(PF_SliderDef, valid_max, 72, "i4");
FIELD(PF_SliderDef, slider_min, 76, "i4");
FIELD(PF_SliderDef, slider_max, 80, "i4");
FIELD(PF_SliderDef, dephault, 84, "i4");

// The fixed slider repeats the slider's first 88 bytes and appends two 16-bit fields, for 92. With
// only 4-byte and smaller members, no padding is needed.
RECORD_SIZE(PF_FixedSliderDef, 92);
FIELD(PF_FixedSliderDef, value, 0, "i4");
FIELD(PF_FixedSliderDef, value_str, 4, "a32");
FIELD(PF_FixedSliderDef, value_desc, 36, "a32");
FIELD(PF_FixedSliderDef, valid_min, 68, "i4");
FIELD(PF_FixedSliderDef, valid_max, 72, "i4");
FIELD(PF_FixedSliderDef, slider_min, 76, "i4");
FIELD(PF_FixedSliderDef, slider_max, 80, "i4");
FIELD(PF_FixedSliderDef, dephault, 84, "i4");
FIELD(PF_FixedSliderDef, precision, 88, "i2");
FIELD(PF_FixedSliderDef, display_flags, 90, "i2");

// The float slider's value and phase are doubles at 0 and 8, followed by the 32-byte description
// and then 4-byte floats from offset 48.
RECORD_SIZE(PF_FloatSliderDef, 88);
FIELD(PF_FloatSliderDef, value, 0, "f8");
FIELD(PF_FloatSliderDef, phase, 8, "f8");
FIELD(PF_FloatSliderDef, value_desc, 16, "a32");
FIELD(PF_FloatSliderDef, valid_min, 48, "f4");
FIELD(PF_FloatSliderDef, valid_max, 52, "f4");
FIELD(PF_FloatSliderDef, slider_min, 56, "f4");
FIELD(PF_FloatSliderDef, slider_max, 60, "f4");
FIELD(PF_FloatSliderDef, dephault, 64, "f4");
FIELD(PF_FloatSliderDef, precision, 68, "i2");
FIELD(PF_FloatSliderDef, display_flags, 70, "i2");
FIELD(PF_FloatSliderDef, fs_flags, 72, "u4");
FIELD(PF_FloatSliderDef, curve_tolerance, 76, "f4");
// useExponent is one byte at 80, and exponent starts at 84 after three bytes of padding.
FIELD(PF_FloatSliderDef, useExponent, 80, "i1");
FIELD(PF_FloatSliderDef, exponent, 84, "f4");

// The angle definition is four i4s, with dephault second, ahead of the limits.
RECORD_SIZE(PF_AngleDef, 16);
FIELD(PF_AngleDef, value, 0, "i4");
FIELD(PF_AngleDef, dephault, 4, "i4");
FIELD(PF_AngleDef, valid_min, 8, "i4");
FIELD(PF_AngleDef, valid_max, 12, "i4");

// The checks need not follow field order. dephault sits at 4, between value and reserved at 5, and
// the union u at 8 holds the 8-byte nameptr.
RECORD_SIZE(PF_CheckBoxDef, 16);
FIELD(PF_CheckBoxDef, value, 0, "i4");
FIELD(PF_CheckBoxDef, reserved, 5, "i1");
FIELD(PF_CheckBoxDef, reserved1, 6, "i2");
FIELD(PF_CheckBoxDef, dephault, 4, "i1");
FIELD(PF_CheckBoxDef, u, 8, "s8");
FIELD(PF_CheckBoxDef, u.nameptr, 8, "p8");

RECORD_SIZE(PF_ColorDef, 8);
FIELD(PF_ColorDef, value, 0, "s4");
FIELD(PF_ColorDef, dephault, 4, "s4");

// reserved is a 3-byte array at 8, so restrict_bounds fills byte 11 and the default coordinates
// start aligned at 12.
RECORD_SIZE(PF_PointDef, 20);
FIELD(PF_PointDef, x_value, 0, "i4");
FIELD(PF_PointDef, y_value, 4, "i4");
FIELD(PF_PointDef, reserved, 8, "a3");
FIELD(PF_PointDef, restrict_bounds, 11, "i1");
FIELD(PF_PointDef, x_dephault, 12, "i4");
FIELD(PF_PointDef, y_dephault, 16, "i4");

// num_choices and dephault are shorts packed into the 4 bytes after value. The union at 8 holds
// the 8-byte namesptr.
RECORD_SIZE(PF_PopupDef, 16);
FIELD(PF_PopupDef, value, 0, "i4");
FIELD(PF_PopupDef, num_choices, 4, "i2");
FIELD(PF_PopupDef, dephault, 6, "i2");
FIELD(PF_PopupDef, u, 8, "s8");
FIELD(PF_PopupDef, u.namesptr, 8, "p8");

// The button definition has four bytes of padding between value and the union at 8.
RECORD_SIZE(PF_ButtonDef, 16);
FIELD(PF_ButtonDef, value, 0, "i4");
FIELD(PF_ButtonDef, u, 8, "s8");
FIELD(PF_ButtonDef, u.namesptr, 8, "p8");

// The union is as large as its largest member, the 120-byte layer definition. Every other
// definition checked here fits inside it at offset 0.
RECORD_SIZE(PF_ParamDefUnion, 120);
FIELD(PF_ParamDefUnion, ld, 0, "s120");
FIELD(PF_ParamDefUnion, sd, 0, "s88");
FIELD(PF_ParamDefUnion, fd, 0, "s92");
FIELD(PF_ParamDefUnion, ad, 0, "s16");
FIELD(PF_ParamDefUnion, bd, 0, "s16");
FIELD(PF_ParamDefUnion, cd, 0, "s8");
FIELD(PF_ParamDefUnion, td, 0, "s20");
FIELD(PF_ParamDefUnion, pd, 0, "s16");
FIELD(PF_ParamDefUnion, fs_d, 0, "s88");
FIELD(PF_ParamDefUnion, button_d, 0, "s16");

// PF_ParamDef has a 4-byte union whose id and change_flags overlap at 0, then UI fields, the
// 32-byte name at 16, and the 120-byte value union at 56, ending at 176. That is the s176 that
// checkout_param, add_param and PF_UpdateParamUI point to.
RECORD_SIZE(PF_ParamDef, 176);
FIELD(PF_ParamDef, uu, 0, "s4");
FIELD(PF_ParamDef, uu.id, 0, "i4");
FIELD(PF_ParamDef, uu.change_flags, 0, "i4");
FIELD(PF_ParamDef, ui_flags, 4, "i4");
FIELD(PF_ParamDef, ui_width, 8, "i2");
FIELD(PF_ParamDef, ui_height, 10, "i2");
FIELD(PF_ParamDef, param_type, 12, "i4");
FIELD(PF_ParamDef, name, 16, "a32");
FIELD(PF_ParamDef, flags, 48, "i4");
FIELD(PF_ParamDef, unused, 52, "i4");
FIELD(PF_ParamDef, u, 56, "s120");

// The changed-parameter extra is a single 4-byte index.
RECORD_SIZE(PF_UserChangedParamExtra, 4);
FIELD(PF_UserChangedParamExtra, param_index, 0, "i4");

// The three shorts after the rate end at 14, and the record pads to 16 for the double's alignment.
RECORD_SIZE(PF_SoundFormatInfo, 16);
FIELD(PF_SoundFormatInfo, rateF, 0, "f8");
FIELD(PF_SoundFormatInfo, num_channels, 8, "i2");
FIELD(PF_SoundFormatInfo, format, 10, "i2");
FIELD(PF_SoundFormatInfo, bytes_per_sample, 12, "i2");

// num_samples ends at 20, so the data pointer is padded to 24.
RECORD_SIZE(PF_SoundWorld, 32);
FIELD(PF_SoundWorld, fi, 0, "s16");
FIELD(PF_SoundWorld, num_samples, 16, "i4");
FIELD(PF_SoundWorld, dataP, 24, "p8");

// The nine callback pointers fill 72 bytes, and then 24 + 80 reserved bytes bring the record to
// 176.
RECORD_SIZE(PF_InteractCallbacks, 176);
FIELD(PF_InteractCallbacks, checkout_param, 0, "p8");
FIELD(PF_InteractCallbacks, checkin_param, 8, "p8");
FIELD(PF_InteractCallbacks, add_param, 16, "p8");
FIELD(PF_InteractCallbacks, abort, 24, "p8");
FIELD(PF_InteractCallbacks, progress, 32, "p8");
FIELD(PF_InteractCallbacks, register_ui, 40, "p8");
FIELD(PF_InteractCallbacks, checkout_layer_audio, 48, "p8");
FIELD(PF_InteractCallbacks, checkin_layer_audio, 56, "p8");
FIELD(PF_InteractCallbacks, get_audio_data, 64, "p8");
FIELD(PF_InteractCallbacks, reserved_str, 72, "a24");
FIELD(PF_InteractCallbacks, reserved, 96, "a80");

// Nineteen function pointers fill 152 bytes, followed by the 4-byte ansi_procs and 4 bytes of
// padding, for 160. The ANSI suite table below has the same nineteen slots without that tail.
RECORD_SIZE(PF_ANSICallbacks, 160);
FIELD(PF_ANSICallbacks, atan, 0, "p8");
FIELD(PF_ANSICallbacks, atan2, 8, "p8");
FIELD(PF_ANSICallbacks, ceil, 16, "p8");
FIELD(PF_ANSICallbacks, cos, 24, "p8");
FIELD(PF_ANSICallbacks, exp, 32, "p8");
FIELD(PF_ANSICallbacks, fabs, 40, "p8");
FIELD(PF_ANSICallbacks, floor, 48, "p8");
FIELD(PF_ANSICallbacks, fmod, 56, "p8");
FIELD(PF_ANSICallbacks, hypot, 64, "p8");
FIELD(PF_ANSICallbacks, log, 72, "p8");
FIELD(PF_ANSICallbacks, log10, 80, "p8");
FIELD(PF_ANSICallbacks, pow, 88, "p8");
FIELD(PF_ANSICallbacks, sin, 96, "p8");
FIELD(PF_ANSICallbacks, sqrt, 104, "p8");
FIELD(PF_ANSICallbacks, tan, 112, "p8");
FIELD(PF_ANSICallbacks, sprintf, 120, "p8");
FIELD(PF_ANSICallbacks, strcpy, 128, "p8");
FIELD(PF_ANSICallbacks, asin, 136, "p8");
FIELD(PF_ANSICallbacks, acos, 144, "p8");
FIELD(PF_ANSICallbacks, ansi_procs, 152, "a4");

// The color callbacks are eight pointers, 64 bytes.
RECORD_SIZE(PF_ColorCallbacks, 64);
FIELD(PF_ColorCallbacks, RGBtoHLS, 0, "p8");
FIELD(PF_ColorCallbacks, HLStoRGB, 8, "p8");
FIELD(PF_ColorCallbacks, RGBtoYIQ, 16, "p8");
FIELD(PF_ColorCallbacks, YIQtoRGB, 24, "p8");
FIELD(PF_ColorCallbacks, Luminance, 32, "p8");
FIELD(PF_ColorCallbacks, Hue, 40, "p8");
FIELD(PF_ColorCallbacks, Lightness, 48, "p8");
FIELD(PF_ColorCallbacks, Saturation, 56, "p8");

// PF_UtilCallbacks nests the ANSI table (160 bytes at 208) and the color table (64 bytes at 368)
// by value, so the callbacks after them start at 432. The 4-byte reserved tail at 544 pads to 552.
RECORD_SIZE(PF_UtilCallbacks, 552);
FIELD(PF_UtilCallbacks, begin_sampling, 0, "p8");
FIELD(PF_UtilCallbacks, subpixel_sample, 8, "p8");
FIELD(PF_UtilCallbacks, area_sample, 16, "p8");
FIELD(PF_UtilCallbacks, get_batch_func, 24, "p8");
FIELD(PF_UtilCallbacks, end_sampling, 32, "p8");
FIELD(PF_UtilCallbacks, composite_rect, 40, "p8");
FIELD(PF_UtilCallbacks, blend, 48, "p8");
FIELD(PF_UtilCallbacks, convolve, 56, "p8");
FIELD(PF_UtilCallbacks, copy, 64, "p8");
FIELD(PF_UtilCallbacks, fill, 72, "p8");
FIELD(PF_UtilCallbacks, gaussian_kernel, 80, "p8");
FIELD(PF_UtilCallbacks, iterate, 88, "p8");
FIELD(PF_UtilCallbacks, premultiply, 96, "p8");
FIELD(PF_UtilCallbacks, premultiply_color, 104, "p8");
FIELD(PF_UtilCallbacks, new_world, 112, "p8");
FIELD(PF_UtilCallbacks, dispose_world, 120, "p8");
FIELD(PF_UtilCallbacks, iterate_origin, 128, "p8");
FIELD(PF_UtilCallbacks, iterate_lut, 136, "p8");
FIELD(PF_UtilCallbacks, transfer_rect, 144, "p8");
FIELD(PF_UtilCallbacks, transform_world, 152, "p8");
FIELD(PF_UtilCallbacks, host_new_handle, 160, "p8");
FIELD(PF_UtilCallbacks, host_lock_handle, 168, "p8");
FIELD(PF_UtilCallbacks, host_unlock_handle, 176, "p8");
FIELD(PF_UtilCallbacks, host_dispose_handle, 184, "p8");
FIELD(PF_UtilCallbacks, get_callback_addr, 192, "p8");
FIELD(PF_UtilCallbacks, app, 200, "p8");
FIELD(PF_UtilCallbacks, ansi, 208, "s160");
FIELD(PF_UtilCallbacks, colorCB, 368, "s64");
FIELD(PF_UtilCallbacks, get_platform_data, 432, "p8");
FIELD(PF_UtilCallbacks, host_get_handle_size, 440, "p8");
FIELD(PF_UtilCallbacks, iterate_origin_non_clip_src, 448, "p8");
FIELD(PF_UtilCallbacks, iterate_generic, 456, "p8");
FIELD(PF_UtilCallbacks, host_resize_handle, 464, "p8");
FIELD(PF_UtilCallbacks, subpixel_sample16, 472, "p8");
FIELD(PF_UtilCallbacks, area_sample16, 480, "p8");
FIELD(PF_UtilCallbacks, fill16, 488, "p8");
FIELD(PF_UtilCallbacks, premultiply_color16, 496, "p8");
FIELD(PF_UtilCallbacks, iterate16, 504, "p8");
FIELD(PF_UtilCallbacks, iterate_origin16, 512, "p8");
FIELD(PF_UtilCallbacks, iterate_origin_non_clip_src16, 520, "p8");
FIELD(PF_UtilCallbacks, get_pixel_data8, 528, "p8");
FIELD(PF_UtilCallbacks, get_pixel_data16, 536, "p8");
FIELD(PF_UtilCallbacks, reserved, 544, "a4");

// PF_InData begins with the 176-byte interact callbacks held by value; utils is a pointer at 176.
RECORD_SIZE(PF_InData, 408);
FIELD(PF_InData, inter, 0, "s176");
FIELD(PF_InData, utils, 176, "p8");
FIELD(PF_InData, effect_ref, 184, "p8");
FIELD(PF_InData, quality, 192, "i4");
FIELD(PF_InData, version, 196, "s4");
FIELD(PF_InData, serial_num, 200, "i4");
FIELD(PF_InData, appl_id, 204, "i4");
FIELD(PF_InData, num_params, 208, "i4");
FIELD(PF_InData, reserved, 212, "i4");
FIELD(PF_InData, what_cpu, 216, "i4");
FIELD(PF_InData, what_fpu, 220, "i4");
// These times are i4 counts with the u4 time_scale after them, the same signed and unsigned split
// as A_Time's value and scale.
FIELD(PF_InData, current_time, 224, "i4");
FIELD(PF_InData, time_step, 228, "i4");
FIELD(PF_InData, total_time, 232, "i4");
FIELD(PF_InData, local_time_step, 236, "i4");
FIELD(PF_InData, time_scale, 240, "u4");
FIELD(PF_InData, field, 244, "i4");
FIELD(PF_InData, shutter_angle, 248, "i4");
FIELD(PF_InData, width, 252, "i4");
FIELD(PF_InData, height, 256, "i4");
// extent_hint spans 260 to 276. The origins follow at 276 and 280.
FIELD(PF_InData, extent_hint, 260, "s16");
FIELD(PF_InData, output_origin_x, 276, "i4");
FIELD(PF_InData, output_origin_y, 280, "i4");
// Each downsample and the pixel aspect ratio are 8-byte rational pairs at 284, 292 and 300.
// in_flags then ends at 312, where global_data falls on an 8-byte boundary.
FIELD(PF_InData, downsample_x, 284, "s8");
FIELD(PF_InData, downsample_y, 292, "s8");
FIELD(PF_InData, pixel_aspect_ratio, 300, "s8");
FIELD(PF_InData, in_flags, 308, "i4");
FIELD(PF_InData, global_data, 312, "p8");
FIELD(PF_InData, sequence_data, 320, "p8");
FIELD(PF_InData, frame_data, 328, "p8");
// The three sample counts end at 348. src_snd starts at 352 after padding and is a 32-byte
// PF_SoundWorld.
FIELD(PF_InData, start_sampL, 336, "i4");
FIELD(PF_InData, dur_sampL, 340, "i4");
FIELD(PF_InData, total_sampL, 344, "i4");
FIELD(PF_InData, src_snd, 352, "s32");
FIELD(PF_InData, pica_basicP, 384, "p8");
FIELD(PF_InData, pre_effect_source_origin_x, 392, "i4");
FIELD(PF_InData, pre_effect_source_origin_y, 396, "i4");
// shutter_phase ends at 404 and the record pads to 408. Both the second and third arguments of
// PF_EffectMainFunc point to records of that size.
FIELD(PF_InData, shutter_phase, 400, "i4");

// name occupies bytes 4 to 36, so global_data is padded to 40.
RECORD_SIZE(PF_OutData, 408);
FIELD(PF_OutData, my_version, 0, "u4");
FIELD(PF_OutData, name, 4, "a32");
FIELD(PF_OutData, global_data, 40, "p8");
FIELD(PF_OutData, num_params, 48, "i4");
FIELD(PF_OutData, sequence_data, 56, "p8");
FIELD(PF_OutData, flat_sdata_size, 64, "i4");
FIELD(PF_OutData, frame_data, 72, "p8");
FIELD(PF_OutData, width, 80, "i4");
FIELD(PF_OutData, height, 84, "i4");
FIELD(PF_OutData, origin, 88, "s8");
FIELD(PF_OutData, out_flags, 96, "i4");
// return_msg runs from 100 to 356.
FIELD(PF_OutData, return_msg, 100, "a256");
FIELD(PF_OutData, start_sampL, 356, "i4");
FIELD(PF_OutData, dur_sampL, 360, "i4");
// dest_snd starts at 368 after dur_sampL ends at 364. out_flags2 sits at 400, and the record pads
// to 408, the same size as PF_InData.
FIELD(PF_OutData, dest_snd, 368, "s32");
FIELD(PF_OutData, out_flags2, 400, "i4");

// A path vertex is six doubles: the point and its two tangents, 48 bytes, the s48 of
// PF_PathVertexInfo.
RECORD_SIZE(PF_PathVertex, 48);
FIELD(PF_PathVertex, x, 0, "f8");
FIELD(PF_PathVertex, y, 8, "f8");
FIELD(PF_PathVertex, tan_in_x, 16, "f8");
FIELD(PF_PathVertex, tan_in_y, 24, "f8");
FIELD(PF_PathVertex, tan_out_x, 32, "f8");
FIELD(PF_PathVertex, tan_out_y, 40, "f8");

// ---- suite tables: each slot in the published order, and the table's size
// the basic suite (published as SPBasicSuite)
RECORD_SIZE(SPBasicSuite, 56);
// SPBasicSuite has seven slots, 56 bytes. That size is also the s56 that PF_PluginDataEntryFunc's
// third argument points to.
SLOT(SPBasicSuite, AcquireSuite, 0);
SLOT(SPBasicSuite, ReleaseSuite, 1);
SLOT(SPBasicSuite, IsEqual, 2);
SLOT(SPBasicSuite, AllocateBlock, 3);
SLOT(SPBasicSuite, FreeBlock, 4);
SLOT(SPBasicSuite, ReallocateBlock, 5);
SLOT(SPBasicSuite, Undefined, 6);

// "AEGP PF Interface Suite" 1 (published as AEGP_PFInterfaceSuite1)
RECORD_SIZE(AEGP_PFInterfaceSuite1, 40);
// Five slots, 40 bytes. The two AEGP_UnusedFn camera slots still count toward the size.
SLOT(AEGP_PFInterfaceSuite1, AEGP_GetEffectLayer, 0);
SLOT(AEGP_PFInterfaceSuite1, AEGP_GetNewEffectForEffect, 1);
SLOT(AEGP_PFInterfaceSuite1, AEGP_ConvertEffectToCompTime, 2);
SLOT(AEGP_PFInterfaceSuite1, AEGP_GetEffectCamera, 3);
SLOT(AEGP_PFInterfaceSuite1, AEGP_GetEffectCameraMatrix, 4);

// "AEGP Layer Suite" 11 (published as AEGP_LayerSuite5)
RECORD_SIZE(AEGP_LayerSuite11, 368);
// 46 slots, 368 bytes. All three layer versions expand AEGP_LAYER_SUITE_FUNCTIONS, so an edit to
// the macro moves the same slots in each; every version is still checked in full.
SLOT(AEGP_LayerSuite11, AEGP_GetCompNumLayers, 0);
SLOT(AEGP_LayerSuite11, AEGP_GetCompLayerByIndex, 1);
SLOT(AEGP_LayerSuite11, AEGP_GetActiveLayer, 2);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerIndex, 3);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerSourceItem, 4);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerSourceItemID, 5);
// Slot 6 is the first typed entry. A name dropped from the macro's first list would move it to 5.
SLOT(AEGP_LayerSuite11, AEGP_GetLayerParentComp, 6);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerName, 7);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerQuality, 8);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerQuality, 9);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerFlags, 10);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerFlag, 11);
SLOT(AEGP_LayerSuite11, AEGP_IsLayerVideoReallyOn, 12);
SLOT(AEGP_LayerSuite11, AEGP_IsLayerAudioReallyOn, 13);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerCurrentTime, 14);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerInPoint, 15);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerDuration, 16);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerInPointAndDuration, 17);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerOffset, 18);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerOffset, 19);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerStretch, 20);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerStretch, 21);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerTransferMode, 22);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerTransferMode, 23);
SLOT(AEGP_LayerSuite11, AEGP_IsAddLayerValid, 24);
SLOT(AEGP_LayerSuite11, AEGP_AddLayer, 25);
SLOT(AEGP_LayerSuite11, AEGP_ReorderLayer, 26);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerMaskedBounds, 27);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerObjectType, 28);
SLOT(AEGP_LayerSuite11, AEGP_IsLayer3D, 29);
SLOT(AEGP_LayerSuite11, AEGP_IsLayer2D, 30);
SLOT(AEGP_LayerSuite11, AEGP_IsVideoActive, 31);
SLOT(AEGP_LayerSuite11, AEGP_IsLayerUsedAsTrackMatte, 32);
SLOT(AEGP_LayerSuite11, AEGP_DoesLayerHaveTrackMatte, 33);
SLOT(AEGP_LayerSuite11, AEGP_ConvertCompToLayerTime, 34);
SLOT(AEGP_LayerSuite11, AEGP_ConvertLayerToCompTime, 35);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerDancingRandValue, 36);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerID, 37);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerToWorldXform, 38);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerToWorldXformFromView, 39);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerName, 40);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerParent, 41);
SLOT(AEGP_LayerSuite11, AEGP_SetLayerParent, 42);
SLOT(AEGP_LayerSuite11, AEGP_DeleteLayer, 43);
SLOT(AEGP_LayerSuite11, AEGP_DuplicateLayer, 44);
SLOT(AEGP_LayerSuite11, AEGP_GetLayerFromLayerID, 45);

// "AEGP Layer Suite" 13 (published as AEGP_LayerSuite7)
RECORD_SIZE(AEGP_LayerSuite13, 384);
// Version 13 has the same 46 slots plus the label pair at 46 and 47: 48 × 8 = 384.
SLOT(AEGP_LayerSuite13, AEGP_GetCompNumLayers, 0);
SLOT(AEGP_LayerSuite13, AEGP_GetCompLayerByIndex, 1);
SLOT(AEGP_LayerSuite13, AEGP_GetActiveLayer, 2);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerIndex, 3);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerSourceItem, 4);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerSourceItemID, 5);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerParentComp, 6);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerName, 7);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerQuality, 8);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerQuality, 9);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerFlags, 10);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerFlag, 11);
SLOT(AEGP_LayerSuite13, AEGP_IsLayerVideoReallyOn, 12);
SLOT(AEGP_LayerSuite13, AEGP_IsLayerAudioReallyOn, 13);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerCurrentTime, 14);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerInPoint, 15);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerDuration, 16);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerInPointAndDuration, 17);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerOffset, 18);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerOffset, 19);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerStretch, 20);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerStretch, 21);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerTransferMode, 22);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerTransferMode, 23);
SLOT(AEGP_LayerSuite13, AEGP_IsAddLayerValid, 24);
SLOT(AEGP_LayerSuite13, AEGP_AddLayer, 25);
SLOT(AEGP_LayerSuite13, AEGP_ReorderLayer, 26);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerMaskedBounds, 27);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerObjectType, 28);
SLOT(AEGP_LayerSuite13, AEGP_IsLayer3D, 29);
SLOT(AEGP_LayerSuite13, AEGP_IsLayer2D, 30);
SLOT(AEGP_LayerSuite13, AEGP_IsVideoActive, 31);
SLOT(AEGP_LayerSuite13, AEGP_IsLayerUsedAsTrackMatte, 32);
SLOT(AEGP_LayerSuite13, AEGP_DoesLayerHaveTrackMatte, 33);
SLOT(AEGP_LayerSuite13, AEGP_ConvertCompToLayerTime, 34);
SLOT(AEGP_LayerSuite13, AEGP_ConvertLayerToCompTime, 35);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerDancingRandValue, 36);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerID, 37);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerToWorldXform, 38);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerToWorldXformFromView, 39);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerName, 40);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerParent, 41);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerParent, 42);
SLOT(AEGP_LayerSuite13, AEGP_DeleteLayer, 43);
SLOT(AEGP_LayerSuite13, AEGP_DuplicateLayer, 44);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerFromLayerID, 45);
SLOT(AEGP_LayerSuite13, AEGP_GetLayerLabel, 46);
SLOT(AEGP_LayerSuite13, AEGP_SetLayerLabel, 47);

// "AEGP Layer Suite" 14 (published as AEGP_LayerSuite8)
RECORD_SIZE(AEGP_LayerSuite14, 400);
// Version 14 adds the sampling quality pair at 48 and 49, for 50 slots and 400 bytes.
SLOT(AEGP_LayerSuite14, AEGP_GetCompNumLayers, 0);
SLOT(AEGP_LayerSuite14, AEGP_GetCompLayerByIndex, 1);
SLOT(AEGP_LayerSuite14, AEGP_GetActiveLayer, 2);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerIndex, 3);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerSourceItem, 4);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerSourceItemID, 5);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerParentComp, 6);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerName, 7);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerQuality, 8);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerQuality, 9);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerFlags, 10);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerFlag, 11);
SLOT(AEGP_LayerSuite14, AEGP_IsLayerVideoReallyOn, 12);
SLOT(AEGP_LayerSuite14, AEGP_IsLayerAudioReallyOn, 13);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerCurrentTime, 14);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerInPoint, 15);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerDuration, 16);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerInPointAndDuration, 17);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerOffset, 18);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerOffset, 19);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerStretch, 20);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerStretch, 21);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerTransferMode, 22);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerTransferMode, 23);
SLOT(AEGP_LayerSuite14, AEGP_IsAddLayerValid, 24);
SLOT(AEGP_LayerSuite14, AEGP_AddLayer, 25);
SLOT(AEGP_LayerSuite14, AEGP_ReorderLayer, 26);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerMaskedBounds, 27);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerObjectType, 28);
SLOT(AEGP_LayerSuite14, AEGP_IsLayer3D, 29);
SLOT(AEGP_LayerSuite14, AEGP_IsLayer2D, 30);
SLOT(AEGP_LayerSuite14, AEGP_IsVideoActive, 31);
SLOT(AEGP_LayerSuite14, AEGP_IsLayerUsedAsTrackMatte, 32);
SLOT(AEGP_LayerSuite14, AEGP_DoesLayerHaveTrackMatte, 33);
SLOT(AEGP_LayerSuite14, AEGP_ConvertCompToLayerTime, 34);
SLOT(AEGP_LayerSuite14, AEGP_ConvertLayerToCompTime, 35);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerDancingRandValue, 36);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerID, 37);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerToWorldXform, 38);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerToWorldXformFromView, 39);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerName, 40);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerParent, 41);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerParent, 42);
SLOT(AEGP_LayerSuite14, AEGP_DeleteLayer, 43);
SLOT(AEGP_LayerSuite14, AEGP_DuplicateLayer, 44);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerFromLayerID, 45);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerLabel, 46);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerLabel, 47);
SLOT(AEGP_LayerSuite14, AEGP_GetLayerSamplingQuality, 48);
SLOT(AEGP_LayerSuite14, AEGP_SetLayerSamplingQuality, 49);

// "AEGP Comp Suite" 21 (published as AEGP_CompSuite10)
RECORD_SIZE(AEGP_CompSuite21, 344);
// 43 slots, 344 bytes. Only GetCompFlags, at slot 6, is typed, and every other slot must hold its
// place for it to be found.
SLOT(AEGP_CompSuite21, AEGP_GetCompFromItem, 0);
SLOT(AEGP_CompSuite21, AEGP_GetItemFromComp, 1);
SLOT(AEGP_CompSuite21, AEGP_GetCompDownsampleFactor, 2);
SLOT(AEGP_CompSuite21, AEGP_SetCompDownsampleFactor, 3);
SLOT(AEGP_CompSuite21, AEGP_GetCompBGColor, 4);
SLOT(AEGP_CompSuite21, AEGP_SetCompBGColor, 5);
SLOT(AEGP_CompSuite21, AEGP_GetCompFlags, 6);
SLOT(AEGP_CompSuite21, AEGP_GetShowLayerNameOrSourceName, 7);
SLOT(AEGP_CompSuite21, AEGP_SetShowLayerNameOrSourceName, 8);
SLOT(AEGP_CompSuite21, AEGP_GetShowBlendModes, 9);
SLOT(AEGP_CompSuite21, AEGP_SetShowBlendModes, 10);
SLOT(AEGP_CompSuite21, AEGP_GetCompFramerate, 11);
SLOT(AEGP_CompSuite21, AEGP_SetCompFrameRate, 12);
SLOT(AEGP_CompSuite21, AEGP_GetCompShutterAnglePhase, 13);
SLOT(AEGP_CompSuite21, AEGP_GetCompShutterFrameRange, 14);
SLOT(AEGP_CompSuite21, AEGP_GetCompSuggestedMotionBlurSamples, 15);
SLOT(AEGP_CompSuite21, AEGP_SetCompSuggestedMotionBlurSamples, 16);
SLOT(AEGP_CompSuite21, AEGP_GetCompMotionBlurAdaptiveSampleLimit, 17);
SLOT(AEGP_CompSuite21, AEGP_SetCompMotionBlurAdaptiveSampleLimit, 18);
SLOT(AEGP_CompSuite21, AEGP_GetCompWorkAreaStart, 19);
SLOT(AEGP_CompSuite21, AEGP_GetCompWorkAreaDuration, 20);
SLOT(AEGP_CompSuite21, AEGP_SetCompWorkAreaStartAndDuration, 21);
SLOT(AEGP_CompSuite21, AEGP_CreateSolidInComp, 22);
SLOT(AEGP_CompSuite21, AEGP_CreateCameraInComp, 23);
SLOT(AEGP_CompSuite21, AEGP_CreateLightInComp, 24);
SLOT(AEGP_CompSuite21, AEGP_CreateComp, 25);
SLOT(AEGP_CompSuite21, AEGP_GetNewCollectionFromCompSelection, 26);
SLOT(AEGP_CompSuite21, AEGP_SetSelection, 27);
SLOT(AEGP_CompSuite21, AEGP_GetCompDisplayStartTime, 28);
SLOT(AEGP_CompSuite21, AEGP_SetCompDisplayStartTime, 29);
SLOT(AEGP_CompSuite21, AEGP_SetCompDuration, 30);
SLOT(AEGP_CompSuite21, AEGP_CreateNullInComp, 31);
SLOT(AEGP_CompSuite21, AEGP_SetCompPixelAspectRatio, 32);
SLOT(AEGP_CompSuite21, AEGP_CreateTextLayerInComp, 33);
SLOT(AEGP_CompSuite21, AEGP_CreateBoxTextLayerInComp, 34);
SLOT(AEGP_CompSuite21, AEGP_SetCompDimensions, 35);
SLOT(AEGP_CompSuite21, AEGP_DuplicateComp, 36);
SLOT(AEGP_CompSuite21, AEGP_GetCompFrameDuration, 37);
SLOT(AEGP_CompSuite21, AEGP_GetMostRecentlyUsedComp, 38);
SLOT(AEGP_CompSuite21, AEGP_CreateVectorLayerInComp, 39);
SLOT(AEGP_CompSuite21, AEGP_GetNewCompMarkerStream, 40);
SLOT(AEGP_CompSuite21, AEGP_GetCompDisplayDropFrame, 41);
SLOT(AEGP_CompSuite21, AEGP_SetCompDisplayDropFrame, 42);

// "AEGP Text Layer Suite" 1 (published as AEGP_TextLayerSuite1)
RECORD_SIZE(AEGP_TextLayerSuite1, 32);
// Four typed slots, 32 bytes, in the order GetNew, Dispose, GetNum, GetIndexed.
SLOT(AEGP_TextLayerSuite1, AEGP_GetNewTextOutlines, 0);
SLOT(AEGP_TextLayerSuite1, AEGP_DisposeTextOutlines, 1);
SLOT(AEGP_TextLayerSuite1, AEGP_GetNumTextOutlines, 2);
SLOT(AEGP_TextLayerSuite1, AEGP_GetIndexedTextOutline, 3);

// "AEGP Math Suite" 1 (published as AEGP_MathSuite1)
RECORD_SIZE(AEGP_MathSuite1, 40);
// Five slots, 40 bytes, with the one typed call at slot 4.
SLOT(AEGP_MathSuite1, AEGP_IdentityMatrix4, 0);
SLOT(AEGP_MathSuite1, AEGP_MultiplyMatrix4, 1);
SLOT(AEGP_MathSuite1, AEGP_Matrix3ToMatrix4, 2);
SLOT(AEGP_MathSuite1, AEGP_MultiplyMatrix4by3, 3);
SLOT(AEGP_MathSuite1, AEGP_MatrixDecompose4, 4);

// "AEGP Stream Suite" 7 (published as AEGP_StreamSuite2)
RECORD_SIZE(AEGP_StreamSuite7, 176);
// Versions 7, 8 and 9 all expand AEGP_STREAM_SUITE_FUNCTIONS: 22 slots and 176 bytes each.
SLOT(AEGP_StreamSuite7, AEGP_IsStreamLegal, 0);
SLOT(AEGP_StreamSuite7, AEGP_CanVaryOverTime, 1);
SLOT(AEGP_StreamSuite7, AEGP_GetValidInterpolations, 2);
SLOT(AEGP_StreamSuite7, AEGP_GetNewLayerStream, 3);
SLOT(AEGP_StreamSuite7, AEGP_GetEffectNumParamStreams, 4);
// The typed stream calls sit at 5, 7 and 13 to 16. A slip in the untyped lists between them moves
// all of them at once.
SLOT(AEGP_StreamSuite7, AEGP_GetNewEffectStreamByIndex, 5);
SLOT(AEGP_StreamSuite7, AEGP_GetNewMaskStream, 6);
SLOT(AEGP_StreamSuite7, AEGP_DisposeStream, 7);
SLOT(AEGP_StreamSuite7, AEGP_GetStreamName, 8);
SLOT(AEGP_StreamSuite7, AEGP_GetStreamUnitsText, 9);
SLOT(AEGP_StreamSuite7, AEGP_GetStreamProperties, 10);
SLOT(AEGP_StreamSuite7, AEGP_IsStreamTimevarying, 11);
SLOT(AEGP_StreamSuite7, AEGP_GetStreamType, 12);
SLOT(AEGP_StreamSuite7, AEGP_GetNewStreamValue, 13);
SLOT(AEGP_StreamSuite7, AEGP_DisposeStreamValue, 14);
SLOT(AEGP_StreamSuite7, AEGP_SetStreamValue, 15);
SLOT(AEGP_StreamSuite7, AEGP_GetLayerStreamValue, 16);
SLOT(AEGP_StreamSuite7, AEGP_GetExpressionState, 17);
SLOT(AEGP_StreamSuite7, AEGP_SetExpressionState, 18);
SLOT(AEGP_StreamSuite7, AEGP_GetExpression, 19);
SLOT(AEGP_StreamSuite7, AEGP_SetExpression, 20);
SLOT(AEGP_StreamSuite7, AEGP_DuplicateStreamRef, 21);

// "AEGP Stream Suite" 8 (published as AEGP_StreamSuite3)
RECORD_SIZE(AEGP_StreamSuite8, 176);
// Version 8 repeats version 7 slot for slot, since both expand the same list.
SLOT(AEGP_StreamSuite8, AEGP_IsStreamLegal, 0);
SLOT(AEGP_StreamSuite8, AEGP_CanVaryOverTime, 1);
SLOT(AEGP_StreamSuite8, AEGP_GetValidInterpolations, 2);
SLOT(AEGP_StreamSuite8, AEGP_GetNewLayerStream, 3);
SLOT(AEGP_StreamSuite8, AEGP_GetEffectNumParamStreams, 4);
SLOT(AEGP_StreamSuite8, AEGP_GetNewEffectStreamByIndex, 5);
SLOT(AEGP_StreamSuite8, AEGP_GetNewMaskStream, 6);
SLOT(AEGP_StreamSuite8, AEGP_DisposeStream, 7);
SLOT(AEGP_StreamSuite8, AEGP_GetStreamName, 8);
SLOT(AEGP_StreamSuite8, AEGP_GetStreamUnitsText, 9);
SLOT(AEGP_StreamSuite8, AEGP_GetStreamProperties, 10);
SLOT(AEGP_StreamSuite8, AEGP_IsStreamTimevarying, 11);
SLOT(AEGP_StreamSuite8, AEGP_GetStreamType, 12);
SLOT(AEGP_StreamSuite8, AEGP_GetNewStreamValue, 13);
SLOT(AEGP_StreamSuite8, AEGP_DisposeStreamValue, 14);
SLOT(AEGP_StreamSuite8, AEGP_SetStreamValue, 15);
SLOT(AEGP_StreamSuite8, AEGP_GetLayerStreamValue, 16);
SLOT(AEGP_StreamSuite8, AEGP_GetExpressionState, 17);
SLOT(AEGP_StreamSuite8, AEGP_SetExpressionState, 18);
SLOT(AEGP_StreamSuite8, AEGP_GetExpression, 19);
SLOT(AEGP_StreamSuite8, AEGP_SetExpression, 20);
SLOT(AEGP_StreamSuite8, AEGP_DuplicateStreamRef, 21);

// "AEGP Stream Suite" 9 (published as AEGP_StreamSuite4)
RECORD_SIZE(AEGP_StreamSuite9, 176);
// Version 9 has the same 22 slots again.
SLOT(AEGP_StreamSuite9, AEGP_IsStreamLegal, 0);
SLOT(AEGP_StreamSuite9, AEGP_CanVaryOverTime, 1);
SLOT(AEGP_StreamSuite9, AEGP_GetValidInterpolations, 2);
SLOT(AEGP_StreamSuite9, AEGP_GetNewLayerStream, 3);
SLOT(AEGP_StreamSuite9, AEGP_GetEffectNumParamStreams, 4);
SLOT(AEGP_StreamSuite9, AEGP_GetNewEffectStreamByIndex, 5);
SLOT(AEGP_StreamSuite9, AEGP_GetNewMaskStream, 6);
SLOT(AEGP_StreamSuite9, AEGP_DisposeStream, 7);
SLOT(AEGP_StreamSuite9, AEGP_GetStreamName, 8);
SLOT(AEGP_StreamSuite9, AEGP_GetStreamUnitsText, 9);
SLOT(AEGP_StreamSuite9, AEGP_GetStreamProperties, 10);
SLOT(AEGP_StreamSuite9, AEGP_IsStreamTimevarying, 11);
SLOT(AEGP_StreamSuite9, AEGP_GetStreamType, 12);
SLOT(AEGP_StreamSuite9, AEGP_GetNewStreamValue, 13);
SLOT(AEGP_StreamSuite9, AEGP_DisposeStreamValue, 14);
SLOT(AEGP_StreamSuite9, AEGP_SetStreamValue, 15);
SLOT(AEGP_StreamSuite9, AEGP_GetLayerStreamValue, 16);
SLOT(AEGP_StreamSuite9, AEGP_GetExpressionState, 17);
SLOT(AEGP_StreamSuite9, AEGP_SetExpressionState, 18);
SLOT(AEGP_StreamSuite9, AEGP_GetExpression, 19);
SLOT(AEGP_StreamSuite9, AEGP_SetExpression, 20);
SLOT(AEGP_StreamSuite9, AEGP_DuplicateStreamRef, 21);

// "AEGP Dynamic Stream Suite" 2 (published as AEGP_DynamicStreamSuite2)
RECORD_SIZE(AEGP_DynamicStreamSuite2, 136);
// 17 slots, 136 bytes, with SetDynamicStreamFlag typed at slot 5.
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetNewStreamRefForLayer, 0);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetStreamDepth, 1);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetStreamGroupingType, 2);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetNumStreamsInGroup, 3);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetDynamicStreamFlags, 4);
SLOT(AEGP_DynamicStreamSuite2, AEGP_SetDynamicStreamFlag, 5);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetNewStreamRefByIndex, 6);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetNewStreamRefByMatchname, 7);
SLOT(AEGP_DynamicStreamSuite2, AEGP_DeleteStream, 8);
SLOT(AEGP_DynamicStreamSuite2, AEGP_ReorderStream, 9);
SLOT(AEGP_DynamicStreamSuite2, AEGP_DuplicateStream, 10);
SLOT(AEGP_DynamicStreamSuite2, AEGP_SetStreamName, 11);
SLOT(AEGP_DynamicStreamSuite2, AEGP_CanAddStream, 12);
SLOT(AEGP_DynamicStreamSuite2, AEGP_AddStream, 13);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetMatchName, 14);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetNewParentStreamRef, 15);
SLOT(AEGP_DynamicStreamSuite2, AEGP_GetStreamIsModified, 16);

// "AEGP Effect Suite" 2 (published as AEGP_EffectSuite2)
RECORD_SIZE(AEGP_EffectSuite2, 136);
// Effect suite versions 2 and 3 share the macro: 17 slots, 136 bytes, with DisposeEffect at 8.
SLOT(AEGP_EffectSuite2, AEGP_GetLayerNumEffects, 0);
SLOT(AEGP_EffectSuite2, AEGP_GetLayerEffectByIndex, 1);
SLOT(AEGP_EffectSuite2, AEGP_GetInstalledKeyFromLayerEffect, 2);
SLOT(AEGP_EffectSuite2, AEGP_GetEffectParamUnionByIndex, 3);
SLOT(AEGP_EffectSuite2, AEGP_GetEffectFlags, 4);
SLOT(AEGP_EffectSuite2, AEGP_SetEffectFlags, 5);
SLOT(AEGP_EffectSuite2, AEGP_ReorderEffect, 6);
SLOT(AEGP_EffectSuite2, AEGP_EffectCallGeneric, 7);
SLOT(AEGP_EffectSuite2, AEGP_DisposeEffect, 8);
SLOT(AEGP_EffectSuite2, AEGP_ApplyEffect, 9);
SLOT(AEGP_EffectSuite2, AEGP_DeleteLayerEffect, 10);
SLOT(AEGP_EffectSuite2, AEGP_GetNumInstalledEffects, 11);
SLOT(AEGP_EffectSuite2, AEGP_GetNextInstalledEffect, 12);
SLOT(AEGP_EffectSuite2, AEGP_GetEffectName, 13);
SLOT(AEGP_EffectSuite2, AEGP_GetEffectMatchName, 14);
SLOT(AEGP_EffectSuite2, AEGP_GetEffectCategory, 15);
SLOT(AEGP_EffectSuite2, AEGP_DuplicateEffect, 16);

// "AEGP Effect Suite" 3 (published as AEGP_EffectSuite3)
RECORD_SIZE(AEGP_EffectSuite3, 136);
// Version 3 is checked separately so that its own struct type stays in step with the macro.
SLOT(AEGP_EffectSuite3, AEGP_GetLayerNumEffects, 0);
SLOT(AEGP_EffectSuite3, AEGP_GetLayerEffectByIndex, 1);
SLOT(AEGP_EffectSuite3, AEGP_GetInstalledKeyFromLayerEffect, 2);
SLOT(AEGP_EffectSuite3, AEGP_GetEffectParamUnionByIndex, 3);
SLOT(AEGP_EffectSuite3, AEGP_GetEffectFlags, 4);
SLOT(AEGP_EffectSuite3, AEGP_SetEffectFlags, 5);
SLOT(AEGP_EffectSuite3, AEGP_ReorderEffect, 6);
SLOT(AEGP_EffectSuite3, AEGP_EffectCallGeneric, 7);
SLOT(AEGP_EffectSuite3, AEGP_DisposeEffect, 8);
SLOT(AEGP_EffectSuite3, AEGP_ApplyEffect, 9);
SLOT(AEGP_EffectSuite3, AEGP_DeleteLayerEffect, 10);
SLOT(AEGP_EffectSuite3, AEGP_GetNumInstalledEffects, 11);
SLOT(AEGP_EffectSuite3, AEGP_GetNextInstalledEffect, 12);
SLOT(AEGP_EffectSuite3, AEGP_GetEffectName, 13);
SLOT(AEGP_EffectSuite3, AEGP_GetEffectMatchName, 14);
SLOT(AEGP_EffectSuite3, AEGP_GetEffectCategory, 15);
SLOT(AEGP_EffectSuite3, AEGP_DuplicateEffect, 16);

// "AEGP Layer Render Options Suite" 1 (published as AEGP_LayerRenderOptionsSuite1)
RECORD_SIZE(AEGP_LayerRenderOptionsSuite1, 112);
// 14 slots, 112 bytes, with the typed calls at 1 and 3.
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_NewFromLayer, 0);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_NewFromUpstreamOfEffect, 1);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_Duplicate, 2);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_Dispose, 3);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_SetTime, 4);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_GetTime, 5);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_SetTimeStep, 6);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_GetTimeStep, 7);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_SetWorldType, 8);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_GetWorldType, 9);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_SetDownsampleFactor, 10);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_GetDownsampleFactor, 11);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_SetMatteMode, 12);
SLOT(AEGP_LayerRenderOptionsSuite1, AEGP_GetMatteMode, 13);

// "AEGP Render Suite" 3 (published as AEGP_RenderSuite3)
RECORD_SIZE(AEGP_RenderSuite3, 88);
// Version 3 has 11 slots, 88 bytes, with CheckinFrame at 1 and GetReceiptWorld at 2.
SLOT(AEGP_RenderSuite3, AEGP_RenderAndCheckoutFrame, 0);
SLOT(AEGP_RenderSuite3, AEGP_CheckinFrame, 1);
SLOT(AEGP_RenderSuite3, AEGP_GetReceiptWorld, 2);
SLOT(AEGP_RenderSuite3, AEGP_GetRenderedRegion, 3);
SLOT(AEGP_RenderSuite3, AEGP_IsRenderedFrameSufficient, 4);
SLOT(AEGP_RenderSuite3, AEGP_RenderNewItemSoundData, 5);
SLOT(AEGP_RenderSuite3, AEGP_GetCurrentTimestamp, 6);
SLOT(AEGP_RenderSuite3, AEGP_HasItemChangedSinceTimestamp, 7);
SLOT(AEGP_RenderSuite3, AEGP_IsItemWorthwhileToRender, 8);
SLOT(AEGP_RenderSuite3, AEGP_CheckinRenderedFrame, 9);
SLOT(AEGP_RenderSuite3, AEGP_GetReceiptGuid, 10);

// "AEGP Render Suite" 8 (published as AEGP_RenderSuite5)
RECORD_SIZE(AEGP_RenderSuite8, 112);
// Version 8 has 14 slots, 112 bytes. The layer render call at 1 and the async pair at 2 and 3 push
// CheckinFrame to 4 and GetReceiptWorld to 5.
SLOT(AEGP_RenderSuite8, AEGP_RenderAndCheckoutFrame, 0);
SLOT(AEGP_RenderSuite8, AEGP_RenderAndCheckoutLayerFrame, 1);
SLOT(AEGP_RenderSuite8, AEGP_RenderAndCheckoutLayerFrame_Async, 2);
SLOT(AEGP_RenderSuite8, AEGP_CancelAsyncRequest, 3);
SLOT(AEGP_RenderSuite8, AEGP_CheckinFrame, 4);
SLOT(AEGP_RenderSuite8, AEGP_GetReceiptWorld, 5);
SLOT(AEGP_RenderSuite8, AEGP_GetRenderedRegion, 6);
SLOT(AEGP_RenderSuite8, AEGP_IsRenderedFrameSufficient, 7);
SLOT(AEGP_RenderSuite8, AEGP_RenderNewItemSoundData, 8);
SLOT(AEGP_RenderSuite8, AEGP_GetCurrentTimestamp, 9);
SLOT(AEGP_RenderSuite8, AEGP_HasItemChangedSinceTimestamp, 10);
SLOT(AEGP_RenderSuite8, AEGP_IsItemWorthwhileToRender, 11);
SLOT(AEGP_RenderSuite8, AEGP_CheckinRenderedFrame, 12);
SLOT(AEGP_RenderSuite8, AEGP_GetReceiptGuid, 13);

// "AEGP World Suite" 3 (published as AEGP_WorldSuite3)
RECORD_SIZE(AEGP_WorldSuite3, 104);
// 13 slots, 104 bytes. The untyped 16- and 32-bit accessors at 6 and 7 keep FillOutPFEffectWorld
// at 8 and FastBlur at 9.
SLOT(AEGP_WorldSuite3, AEGP_New, 0);
SLOT(AEGP_WorldSuite3, AEGP_Dispose, 1);
SLOT(AEGP_WorldSuite3, AEGP_GetType, 2);
SLOT(AEGP_WorldSuite3, AEGP_GetSize, 3);
SLOT(AEGP_WorldSuite3, AEGP_GetRowBytes, 4);
SLOT(AEGP_WorldSuite3, AEGP_GetBaseAddr8, 5);
SLOT(AEGP_WorldSuite3, AEGP_GetBaseAddr16, 6);
SLOT(AEGP_WorldSuite3, AEGP_GetBaseAddr32, 7);
SLOT(AEGP_WorldSuite3, AEGP_FillOutPFEffectWorld, 8);
SLOT(AEGP_WorldSuite3, AEGP_FastBlur, 9);
SLOT(AEGP_WorldSuite3, AEGP_NewPlatformWorld, 10);
SLOT(AEGP_WorldSuite3, AEGP_DisposePlatformWorld, 11);
SLOT(AEGP_WorldSuite3, AEGP_NewReferenceFromPlatformWorld, 12);

// "AEGP Iterate Suite" 1 (published as AEGP_IterateSuite1)
RECORD_SIZE(AEGP_IterateSuite1, 16);
// Two slots, 16 bytes: the thread count, then the generic iteration.
SLOT(AEGP_IterateSuite1, AEGP_GetNumThreads, 0);
SLOT(AEGP_IterateSuite1, AEGP_IterateGeneric, 1);

// "PF Iterate8 Suite" 1 (published as PF_Iterate8Suite1)
RECORD_SIZE(PF_Iterate8Suite1, 40);
// Five slots, 40 bytes, with iterate at 0, whose signature matches PF_UtilCallbacks::iterate.
SLOT(PF_Iterate8Suite1, iterate, 0);
SLOT(PF_Iterate8Suite1, iterate_origin, 1);
SLOT(PF_Iterate8Suite1, iterate_lut, 2);
SLOT(PF_Iterate8Suite1, iterate_origin_non_clip_src, 3);
SLOT(PF_Iterate8Suite1, iterate_generic, 4);

// "PF Param Utils Suite" 3 (published as PF_ParamUtilsSuite3)
RECORD_SIZE(PF_ParamUtilsSuite3, 72);
// Nine slots, 72 bytes, with PF_UpdateParamUI first.
SLOT(PF_ParamUtilsSuite3, PF_UpdateParamUI, 0);
SLOT(PF_ParamUtilsSuite3, PF_GetCurrentState, 1);
SLOT(PF_ParamUtilsSuite3, PF_AreStatesIdentical, 2);
SLOT(PF_ParamUtilsSuite3, PF_IsIdenticalCheckout, 3);
SLOT(PF_ParamUtilsSuite3, PF_FindKeyframeTime, 4);
SLOT(PF_ParamUtilsSuite3, PF_GetKeyframeCount, 5);
SLOT(PF_ParamUtilsSuite3, PF_CheckoutKeyframe, 6);
SLOT(PF_ParamUtilsSuite3, PF_CheckinKeyframe, 7);
SLOT(PF_ParamUtilsSuite3, PF_KeyIndexToTime, 8);

// "PF ANSI Suite" 1 (published as PF_ANSICallbacksSuite1)
RECORD_SIZE(PF_ANSICallbacksSuite1, 152);
// The ANSI suite repeats the nineteen entries of PF_ANSICallbacks in the same order, without
// ansi_procs, for 19 × 8 = 152.
SLOT(PF_ANSICallbacksSuite1, atan, 0);
SLOT(PF_ANSICallbacksSuite1, atan2, 1);
SLOT(PF_ANSICallbacksSuite1, ceil, 2);
SLOT(PF_ANSICallbacksSuite1, cos, 3);
SLOT(PF_ANSICallbacksSuite1, exp, 4);
SLOT(PF_ANSICallbacksSuite1, fabs, 5);
SLOT(PF_ANSICallbacksSuite1, floor, 6);
SLOT(PF_ANSICallbacksSuite1, fmod, 7);
SLOT(PF_ANSICallbacksSuite1, hypot, 8);
SLOT(PF_ANSICallbacksSuite1, log, 9);
SLOT(PF_ANSICallbacksSuite1, log10, 10);
SLOT(PF_ANSICallbacksSuite1, pow, 11);
SLOT(PF_ANSICallbacksSuite1, sin, 12);
SLOT(PF_ANSICallbacksSuite1, sqrt, 13);
SLOT(PF_ANSICallbacksSuite1, tan, 14);
SLOT(PF_ANSICallbacksSuite1, sprintf, 15);
SLOT(PF_ANSICallbacksSuite1, strcpy, 16);
SLOT(PF_ANSICallbacksSuite1, asin, 17);
SLOT(PF_ANSICallbacksSuite1, acos, 18);

// "PF ColorParamSuite" 1 (published as PF_ColorParamSuite1)
RECORD_SIZE(PF_ColorParamSuite1, 8);
// A single slot, 8 bytes.
SLOT(PF_ColorParamSuite1, PF_GetFloatingPointColorFromColorDef, 0);

// "PF World Transform Suite" 1 (published as PF_WorldTransformSuite1)
RECORD_SIZE(PF_WorldTransformSuite1, 56);
// Seven slots, 56 bytes. copy_hq at 4 has no counterpart in PF_UtilCallbacks, so the order differs
// from the callback record's.
SLOT(PF_WorldTransformSuite1, composite_rect, 0);
SLOT(PF_WorldTransformSuite1, blend, 1);
SLOT(PF_WorldTransformSuite1, convolve, 2);
SLOT(PF_WorldTransformSuite1, copy, 3);
SLOT(PF_WorldTransformSuite1, copy_hq, 4);
SLOT(PF_WorldTransformSuite1, transfer_rect, 5);
SLOT(PF_WorldTransformSuite1, transform_world, 6);

// "PF World Suite" 2 (published as PF_WorldSuite2)
RECORD_SIZE(PF_WorldSuite2, 24);
// Three slots, 24 bytes: new, dispose, pixel format.
SLOT(PF_WorldSuite2, PF_NewWorld, 0);
SLOT(PF_WorldSuite2, PF_DisposeWorld, 1);
SLOT(PF_WorldSuite2, PF_GetPixelFormat, 2);

// "PF Path Data Suite" 1 (published as PF_PathDataSuite1)
RECORD_SIZE(PF_PathDataSuite1, 88);
// Eleven slots, 88 bytes. Only the first three are called with checked signatures.
SLOT(PF_PathDataSuite1, PF_PathIsOpen, 0);
SLOT(PF_PathDataSuite1, PF_PathNumSegments, 1);
SLOT(PF_PathDataSuite1, PF_PathVertexInfo, 2);
SLOT(PF_PathDataSuite1, PF_PathPrepareSegLength, 3);
SLOT(PF_PathDataSuite1, PF_PathGetSegLength, 4);
SLOT(PF_PathDataSuite1, PF_PathEvalSegLength, 5);
SLOT(PF_PathDataSuite1, PF_PathEvalSegLengthDeriv1, 6);
SLOT(PF_PathDataSuite1, PF_PathCleanupSegLength, 7);
SLOT(PF_PathDataSuite1, PF_PathIsInverted, 8);
SLOT(PF_PathDataSuite1, PF_PathGetMaskMode, 9);
SLOT(PF_PathDataSuite1, PF_PathGetName, 10);

// ---- parameter kinds of the functions the module or the stand-in host calls
SIGNATURE(decltype(SPBasicSuite::AcquireSuite), "i4(p8>i1,i4,p8>p8)");
// AcquireSuite takes the name, the version and a p8>p8 through which the table pointer comes back.
// ReleaseSuite takes only the name and version.
SIGNATURE(decltype(SPBasicSuite::ReleaseSuite), "i4(p8>i1,i4)");
SIGNATURE(decltype(SPBasicSuite::IsEqual), "i4(p8>i1,p8>i1)");
// AllocateBlock and ReallocateBlock take their size as u8, an unsigned 8-byte count, unlike the
// 4-byte counts elsewhere.
SIGNATURE(decltype(SPBasicSuite::AllocateBlock), "i4(u8,p8>p8)");
SIGNATURE(decltype(SPBasicSuite::FreeBlock), "i4(p8)");
SIGNATURE(decltype(SPBasicSuite::ReallocateBlock), "i4(p8,u8,p8>p8)");
// Undefined takes no arguments, the same i4() shape as the unserved-slot functions of
// unserved_slots.h.
SIGNATURE(decltype(SPBasicSuite::Undefined), "i4()");
// The last argument points to a 176-byte PF_ParamDef. The three i4s and the u4 in front of it must
// keep that order.
SIGNATURE(decltype(PF_InteractCallbacks::checkout_param), "i4(p8,i4,i4,i4,u4,p8>s176)");
SIGNATURE(decltype(PF_InteractCallbacks::checkin_param), "i4(p8,p8>s176)");
SIGNATURE(decltype(PF_InteractCallbacks::add_param), "i4(p8,i4,p8>s176)");
SIGNATURE(decltype(PF_InteractCallbacks::abort), "i4(p8)");
SIGNATURE(decltype(PF_InteractCallbacks::progress), "i4(p8,i4,i4)");
// sprintf is checked with its "..." tail, so a declaration with fixed arguments fails.
SIGNATURE(decltype(PF_ANSICallbacks::sprintf), "i4(p8>i1,p8>i1,...)");
// strcpy's return kind is a pointer to signed bytes and is written like an argument kind.
SIGNATURE(decltype(PF_ANSICallbacks::strcpy), "p8>i1(p8>i1,p8>i1)");
// fill takes pointers to records of 4, 16 and 120 bytes, the sizes of PF_Pixel, PF_Rect and a
// world.
SIGNATURE(decltype(PF_UtilCallbacks::fill), "i4(p8,p8>s4,p8>s16,p8>s120)");
// iterate's first argument points to a 408-byte record, the size of PF_InData. It has two plain p8
// arguments without pointee, and source and destination worlds of 120 bytes.
SIGNATURE(decltype(PF_UtilCallbacks::iterate), "i4(p8>s408,i4,i4,p8>s120,p8>s16,p8,p8,p8>s120)");
// transform_world points to records whose sizes match PF_CompositeMode (12), PF_MaskWorld (136)
// and PF_FloatMatrix (72). It also takes a signed one-byte flag and a 16-byte rectangle.
SIGNATURE(decltype(PF_UtilCallbacks::transform_world),
          "i4(p8,i4,i4,i4,p8>s120,p8>s12,p8>s136,p8>s72,i4,i1,p8>s16,p8>s120)");
// The effect_ref argument is plain p8, and the layer handle comes back through a p8>p8.
SIGNATURE(decltype(AEGP_PFInterfaceSuite1::AEGP_GetEffectLayer), "i4(p8,p8>p8)");
SIGNATURE(decltype(AEGP_PFInterfaceSuite1::AEGP_GetNewEffectForEffect), "i4(i4,p8,p8>p8)");
// The time goes in as i4 and u4 and comes out through a pointer to the 8-byte A_Time.
SIGNATURE(decltype(AEGP_PFInterfaceSuite1::AEGP_ConvertEffectToCompTime), "i4(p8,i4,u4,p8>s8)");
// A layer handle argument reads p8>p8: the pointer plus one pointee level, which is itself a
// pointer.
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_GetLayerParentComp), "i4(p8>p8,p8>p8)");
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_GetLayerFlags), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_GetLayerObjectType), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_ConvertCompToLayerTime), "i4(p8>p8,p8>s8,p8>s8)");
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_ConvertLayerToCompTime), "i4(p8>p8,p8>s8,p8>s8)");
// The transform comes back through a pointer to the 128-byte A_Matrix4.
SIGNATURE(decltype(AEGP_LayerSuite11::AEGP_GetLayerToWorldXform), "i4(p8>p8,p8>s8,p8>s128)");
// Each layer suite version is its own struct type, so the six calls are checked again in every
// version.
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_GetLayerParentComp), "i4(p8>p8,p8>p8)");
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_GetLayerFlags), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_GetLayerObjectType), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_ConvertCompToLayerTime), "i4(p8>p8,p8>s8,p8>s8)");
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_ConvertLayerToCompTime), "i4(p8>p8,p8>s8,p8>s8)");
SIGNATURE(decltype(AEGP_LayerSuite13::AEGP_GetLayerToWorldXform), "i4(p8>p8,p8>s8,p8>s128)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_GetLayerParentComp), "i4(p8>p8,p8>p8)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_GetLayerFlags), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_GetLayerObjectType), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_ConvertCompToLayerTime), "i4(p8>p8,p8>s8,p8>s8)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_ConvertLayerToCompTime), "i4(p8>p8,p8>s8,p8>s8)");
SIGNATURE(decltype(AEGP_LayerSuite14::AEGP_GetLayerToWorldXform), "i4(p8>p8,p8>s8,p8>s128)");
// GetCompFlags writes a 4-byte signed AEGP_CompFlags.
SIGNATURE(decltype(AEGP_CompSuite21::AEGP_GetCompFlags), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_TextLayerSuite1::AEGP_GetNewTextOutlines), "i4(p8>p8,p8>s8,p8>p8)");
SIGNATURE(decltype(AEGP_TextLayerSuite1::AEGP_DisposeTextOutlines), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_TextLayerSuite1::AEGP_GetNumTextOutlines), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_TextLayerSuite1::AEGP_GetIndexedTextOutline), "i4(p8>p8,i4,p8>p8)");
// The matrix is read through a pointer to 128 bytes and decomposed into four 24-byte A_FloatPoint3
// outputs.
SIGNATURE(decltype(AEGP_MathSuite1::AEGP_MatrixDecompose4), "i4(p8>s128,p8>s24,p8>s24,p8>s24,p8>s24)");
// The arguments are the plug-in id i4, the effect handle, the parameter index i4 and the stream
// handle out.
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_GetNewEffectStreamByIndex), "i4(i4,p8>p8,i4,p8>p8)");
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_DisposeStream), "i4(p8>p8)");
// The time mode is the i2 and the pre-expression flag the u1, both narrower than the i4s around
// them. The value record pointed to is 40 bytes.
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_GetNewStreamValue), "i4(i4,p8>p8,i2,p8>s8,u1,p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_DisposeStreamValue), "i4(p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_SetStreamValue), "i4(i4,p8>p8,p8>s40)");
// GetLayerStreamValue writes a bare 32-byte AEGP_StreamVal2, not the 40-byte record, and a stream
// type through its last argument.
SIGNATURE(decltype(AEGP_StreamSuite7::AEGP_GetLayerStreamValue), "i4(p8>p8,i4,i2,p8>s8,u1,p8>s32,p8>i4)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_GetNewEffectStreamByIndex), "i4(i4,p8>p8,i4,p8>p8)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_DisposeStream), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_GetNewStreamValue), "i4(i4,p8>p8,i2,p8>s8,u1,p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_DisposeStreamValue), "i4(p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_SetStreamValue), "i4(i4,p8>p8,p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite8::AEGP_GetLayerStreamValue), "i4(p8>p8,i4,i2,p8>s8,u1,p8>s32,p8>i4)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_GetNewEffectStreamByIndex), "i4(i4,p8>p8,i4,p8>p8)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_DisposeStream), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_GetNewStreamValue), "i4(i4,p8>p8,i2,p8>s8,u1,p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_DisposeStreamValue), "i4(p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_SetStreamValue), "i4(i4,p8>p8,p8>s40)");
SIGNATURE(decltype(AEGP_StreamSuite9::AEGP_GetLayerStreamValue), "i4(p8>p8,i4,i2,p8>s8,u1,p8>s32,p8>i4)");
// SetDynamicStreamFlag takes the flag as u4, followed by two one-byte booleans.
SIGNATURE(decltype(AEGP_DynamicStreamSuite2::AEGP_SetDynamicStreamFlag), "i4(p8>p8,u4,u1,u1)");
SIGNATURE(decltype(AEGP_EffectSuite2::AEGP_DisposeEffect), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_EffectSuite3::AEGP_DisposeEffect), "i4(p8>p8)");
// The plug-in id comes first, then the effect handle, then the options handle out.
SIGNATURE(decltype(AEGP_LayerRenderOptionsSuite1::AEGP_NewFromUpstreamOfEffect), "i4(i4,p8>p8,p8>p8)");
SIGNATURE(decltype(AEGP_LayerRenderOptionsSuite1::AEGP_Dispose), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_RenderSuite3::AEGP_CheckinFrame), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_RenderSuite3::AEGP_GetReceiptWorld), "i4(p8>p8,p8>p8)");
// The two plain p8 arguments in the middle are the cancel function and its refcon, described
// without pointee.
SIGNATURE(decltype(AEGP_RenderSuite8::AEGP_RenderAndCheckoutLayerFrame), "i4(p8>p8,p8,p8,p8>p8)");
SIGNATURE(decltype(AEGP_RenderSuite8::AEGP_CheckinFrame), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_RenderSuite8::AEGP_GetReceiptWorld), "i4(p8>p8,p8>p8)");
// The plug-in id, world type, width and height are all i4, followed by the world handle out.
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_New), "i4(i4,i4,i4,i4,p8>p8)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_Dispose), "i4(p8>p8)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_GetType), "i4(p8>p8,p8>i4)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_GetSize), "i4(p8>p8,p8>i4,p8>i4)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_GetRowBytes), "i4(p8>p8,p8>u4)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_GetBaseAddr8), "i4(p8>p8,p8>p8)");
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_FillOutPFEffectWorld), "i4(p8>p8,p8>s120)");
// FastBlur's radius is an f8 in first position. A double and an integer are passed differently in
// a call, so only the kind, not the size, catches a change here.
SIGNATURE(decltype(AEGP_WorldSuite3::AEGP_FastBlur), "i4(f8,i4,i4,p8>p8)");
SIGNATURE(decltype(AEGP_IterateSuite1::AEGP_GetNumThreads), "i4(p8>i4)");
// The callback is passed as a plain p8; its own shape is AEGP_IterateGenericFunc.
SIGNATURE(decltype(AEGP_IterateSuite1::AEGP_IterateGeneric), "i4(i4,p8,p8)");
// This is the same string as PF_UtilCallbacks::iterate, so both routes into pixel iteration share
// one shape.
SIGNATURE(decltype(PF_Iterate8Suite1::iterate), "i4(p8>s408,i4,i4,p8>s120,p8>s16,p8,p8,p8>s120)");
// PF_UpdateParamUI takes a plain pointer, an index and a 176-byte PF_ParamDef.
SIGNATURE(decltype(PF_ParamUtilsSuite3::PF_UpdateParamUI), "i4(p8,i4,p8>s176)");
SIGNATURE(decltype(PF_ANSICallbacksSuite1::sprintf), "i4(p8>i1,p8>i1,...)");
SIGNATURE(decltype(PF_ANSICallbacksSuite1::strcpy), "p8>i1(p8>i1,p8>i1)");
// This reads a 176-byte PF_ParamDef and writes a 16-byte PF_PixelFloat.
SIGNATURE(decltype(PF_ColorParamSuite1::PF_GetFloatingPointColorFromColorDef), "i4(p8,p8>s176,p8>s16)");
// transfer_rect points to a rectangle, two worlds, a composite mode and a mask world, with two i4s
// between the mask and the destination.
SIGNATURE(decltype(PF_WorldTransformSuite1::transfer_rect),
          "i4(p8,i4,i4,i4,p8>s16,p8>s120,p8>s12,p8>s136,i4,i4,p8>s120)");
SIGNATURE(decltype(PF_WorldTransformSuite1::transform_world),
          "i4(p8,i4,i4,i4,p8>s120,p8>s12,p8>s136,p8>s72,i4,i1,p8>s16,p8>s120)");
// PF_NewWorld has one signed byte, the size of PF_Boolean, between its i4 arguments, and the world
// comes back as a 120-byte record.
SIGNATURE(decltype(PF_WorldSuite2::PF_NewWorld), "i4(p8,i4,i4,i1,i4,p8>s120)");
SIGNATURE(decltype(PF_WorldSuite2::PF_DisposeWorld), "i4(p8,p8>s120)");
SIGNATURE(decltype(PF_WorldSuite2::PF_GetPixelFormat), "i4(p8>s120,p8>i4)");
// PF_PathIsOpen writes a signed byte, PF_PathNumSegments an i4, and PF_PathVertexInfo a 48-byte
// PF_PathVertex.
SIGNATURE(decltype(PF_PathDataSuite1::PF_PathIsOpen), "i4(p8,p8,p8>i1)");
SIGNATURE(decltype(PF_PathDataSuite1::PF_PathNumSegments), "i4(p8,p8,p8>i4)");
SIGNATURE(decltype(PF_PathDataSuite1::PF_PathVertexInfo), "i4(p8,p8,i4,p8>s48)");
// The cancel callback writes its answer into an unsigned one-byte A_Boolean.
SIGNATURE(AEGP_RenderSuiteCheckForCancel, "i4(p8,p8>u1)");
// The pixel function takes a refcon, two i4 coordinates and two pointers to 4-byte pixels.
SIGNATURE(PF_IteratePixel8Func, "i4(p8,i4,i4,p8>s4,p8>s4)");
// Four pointers to unsigned bytes are followed by four i4s.
SIGNATURE(PF_PluginDataCB, "i4(p8,p8>u1,p8>u1,p8>u1,p8>u1,i4,i4,i4,i4)");
// The entry point takes the command as i4, in and out data as 408-byte records, the parameter list
// as a pointer to pointers, the output world as 120 bytes, and a final plain pointer.
SIGNATURE(PF_EffectMainFunc, "i4(i4,p8>s408,p8>s408,p8>p8,p8>s120,p8)");
// The third argument points to the 56-byte SPBasicSuite table.
SIGNATURE(PF_PluginDataEntryFunc, "i4(p8,p8,p8>s56,p8>i1,p8>i1)");

#undef TYPE_KIND
#undef CONSTANT
#undef STRING
#undef RECORD_SIZE
#undef FIELD
#undef SLOT
#undef SIGNATURE

} // namespace
} // namespace pluginapi_layout
