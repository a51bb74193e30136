// What the host keeps per instance for its stream services: the effect
// references, parameter streams and stream value records it has handed out.
//
// A null handle is refused with an error; a handle the host never gave out
// (or took back) is refused and recorded as a violation.
#pragma once

#include "minihost/handles.h"
#include "minihost/streams/stream_value_records.h"
#include "pf_effect.h"

namespace minihost {

class Host;

// What AEGP_SetStreamValue answers for a stream that has keyframes; the
// stream keeps them. Not A_Err_PARAMETER, which answers a malformed call: this
// call is well formed, and the stream's keyframes are what refuse it.
constexpr A_Err kKeyframedStreamRefused = A_Err_GENERIC;

struct EffectRefObject {
  PF_ProgPtr effect_ref = nullptr; // the effect instance it stands for
};

struct EffectInstance;
struct Layer;

struct StreamObject {
  PF_ParamIndex index = 0;          // the effect parameter it reads and writes
  EffectInstance* effect = nullptr; // the instance whose parameter it is
  const Layer* layer = nullptr;     // the instance's layer, for layer times
};

struct StreamState {
  explicit StreamState(Host& host);

  HandleTable<EffectRefObject> effects; // counted as "effect_ref"
  HandleTable<StreamObject> streams;    // counted as "stream"
  StreamValueRecords values;            // counted as "stream_value"
};

StreamState& HostStreams(Host& host);

} // namespace minihost
