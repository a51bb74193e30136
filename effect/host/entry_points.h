// The module's two exported entry points.
#pragma once

#include "host/export.h"
#include "pf_effect.h"

// Passes the effect's names, category, entry-point name, kind and interface version to the host's
// callback.
RAVELLINE_EXPORT PF_Err PluginDataEntryFunction(PF_PluginDataPtr inPtr, PF_PluginDataCB inPluginDataCallBackPtr,
                                                SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                                const char* inHostVersion);

// Thrown int codes are returned as the error; other exceptions become
// PF_Err_INTERNAL_STRUCT_DAMAGED.
RAVELLINE_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                   PF_LayerDef* output, void* extra);
