// Everything the effect and a host share.
#pragma once

#include "aegp_suites.h"
#include "aegp_types.h"
#include "pf_basic.h"
#include "pf_effect.h"
#include "pf_params.h"
#include "pf_path.h"
#include "pf_suites.h"
#include "pf_world.h"
#include "sp_basic.h"
