#pragma once

#include "params/param_table.h"
#include "pf_effect.h"

namespace ravelline {

// Declares the effect's parameters to the host, in list order. The first
// refusal is returned at once; num_params is set only after the last one.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);

// The record the host receives for one row: zero-filled, then the row's fields.
PF_ParamDef ParamDefFromRow(const ParamRow& row);

} // namespace ravelline
