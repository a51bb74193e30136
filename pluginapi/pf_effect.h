// The records of one command, the host callbacks they carry, and the module's
// entry points.
#pragma once

#include "pf_params.h"
#include "sp_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

// Layout of an audio buffer: a floating sample rate, a channel count, a format code and a byte
// width per sample. PF_SoundWorld pairs it with a sample count and the data pointer.
typedef struct {
  PF_FpLong rateF;
  A_short num_channels;
  A_short format;
  A_short bytes_per_sample;
} PF_SoundFormatInfo;

typedef struct {
  PF_SoundFormatInfo fi;
  A_long num_samples;
  void* dataP;
} PF_SoundWorld;

// Declared ahead so that PF_UtilCallbacks::iterate, which comes before the full definition, can
// take a PF_InData pointer. The typedef struct PF_InData further down completes this same tag.
struct PF_InData;
typedef void* PF_UnusedCallback; // a slot whose call the effect never makes

// Embedded by value in PF_InData::inter. The typed callbacks each take the effect_ref from the
// same record, so the host knows which effect instance is calling. The PF_UnusedCallback slots and
// the reserved arrays carry no usable call. They still fix the offsets of every member after them,
// so none may be removed, resized or reordered.
typedef struct {
  // Fills *param with the value of parameter `index` at what_time. time_step and time_scale are
  // passed alongside it. checkin_param takes the same PF_ParamDef back.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
  PF_Err (*abort)(PF_ProgPtr effect_ref);
  // Reports `current` out of `total` units of work done.
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  PF_UnusedCallback register_ui;
  PF_UnusedCallback checkout_layer_audio;
  PF_UnusedCallback checkin_layer_audio;
  PF_UnusedCallback get_audio_data;
  void* reserved_str[3];
  void* reserved[10];
} PF_InteractCallbacks;

// Only sprintf and strcpy are typed. The fifteen maths slots before them set where those two sit
// in memory.
typedef struct {
  PF_UnusedCallback atan, atan2, ceil, cos, exp, fabs, floor, fmod, hypot, log, log10, pow, sin, sqrt, tan;
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
  A_char* (*strcpy)(A_char* dest, const A_char* src);
  PF_UnusedCallback asin, acos;
  A_long ansi_procs[1];
} PF_ANSICallbacks;

typedef struct {
  PF_UnusedCallback RGBtoHLS, HLStoRGB, RGBtoYIQ, YIQtoRGB, Luminance, Hue, Lightness, Saturation;
} PF_ColorCallbacks;

// Called by iterate once for each pixel, with iterate's refcon, the pixel's x and y, and its
// source and destination pixels.
typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);

// Reached through the PF_InData::utils pointer, not embedded. ansi and colorCB are nested by
// value, so their full sizes count toward the offsets of every member after them.
typedef struct _PF_UtilCallbacks {
  PF_UnusedCallback begin_sampling, subpixel_sample, area_sample;
  void* get_batch_func;
  PF_UnusedCallback end_sampling, composite_rect, blend, convolve, copy;
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
  PF_UnusedCallback gaussian_kernel;
  // Unlike fill and transform_world, this takes the whole in_data rather than an effect_ref.
  PF_Err (*iterate)(struct PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
  PF_UnusedCallback premultiply, premultiply_color, new_world, dispose_world, iterate_origin, iterate_lut,
      transfer_rect;
  // The matrices are PF_FloatMatrix, applied to row vectors (x, y, 1). A shift by (tx, ty) is the
  // identity with mat[2][0] = tx and mat[2][1] = ty, because the third row is what the 1 picks up.
  PF_Err (*transform_world)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                            const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                            const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices, A_long num_matrices,
                            PF_Boolean src2dst_matrix, const PF_Rect* dest_rect, PF_EffectWorld* dst_world);
  PF_UnusedCallback host_new_handle, host_lock_handle, host_unlock_handle, host_dispose_handle, get_callback_addr, app;
  PF_ANSICallbacks ansi;
  PF_ColorCallbacks colorCB;
  PF_UnusedCallback get_platform_data, host_get_handle_size, iterate_origin_non_clip_src, iterate_generic,
      host_resize_handle, subpixel_sample16, area_sample16, fill16, premultiply_color16, iterate16, iterate_origin16,
      iterate_origin_non_clip_src16, get_pixel_data8, get_pixel_data16;
  A_long reserved[1];
} PF_UtilCallbacks;

typedef struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id;
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  // Example: a half-frame shutter of 180 degrees is 0x8000, which is 32768 out of 65536.
  PF_Fixed shutter_angle; // fraction of a frame, 16.16 (1.0 = 360 degrees)
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  PF_InFlags in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  PF_SoundWorld src_snd;
  // The basic suite through which the table types of pf_suites.h are acquired, by name and
  // version.
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase; // fraction of a frame, 16.16
} PF_InData;

// The effect's side of the exchange, passed alongside PF_InData to the main function. name is a
// fixed 32-byte buffer, so it holds at most 31 characters before its nul.
typedef struct {
  A_u_long my_version;
  A_char name[32];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  PF_OutFlags out_flags;
  // The + 1 leaves room for a nul after a message of the full PF_MAX_EFFECT_MSG_LEN characters.
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_long start_sampL;
  A_long dur_sampL;
  PF_SoundWorld dest_snd;
  PF_OutFlags2 out_flags2;
} PF_OutData;

// Registration.
typedef void* PF_PluginDataPtr;
// Handed to a PF_PluginDataEntryFunc along with a PF_PluginDataPtr. Each call passes that pointer
// together with the names, the kind and the API version of one entry point.
typedef PF_Err (*PF_PluginDataCB)(PF_PluginDataPtr inPtr, const A_u_char* inNodeName, const A_u_char* inMatchName,
                                  const A_u_char* inCategoryName, const A_u_char* inEntryPointName, A_long inkind,
                                  A_long inApiVersionMajor, A_long inApiVersionMinor, A_long inReservedInfo);

// params is an array of parameter pointers, the same shape as PF_ParamList.
typedef PF_Err (*PF_EffectMainFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);
typedef PF_Err (*PF_PluginDataEntryFunc)(PF_PluginDataPtr inPtr, PF_PluginDataCB inPluginDataCallBackPtr,
                                         SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                         const char* inHostVersion);

enum { PF_Kind_EFFECT = 0x65464B54 }; // 'eFKT'

#ifdef __cplusplus
}
#endif
