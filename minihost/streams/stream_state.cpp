#include "minihost/streams/stream_state.h"

#include "minihost/host.h"

namespace minihost {

StreamState::StreamState(Host& host)
    : effects(host.accounting(), "effect_ref"), streams(host.accounting(), "stream"), values(host.accounting()) {}

StreamState& HostStreams(Host& host) { return host.State<StreamState>(); }

EffectRefObject* FindEffectRef(Host& host, AEGP_EffectRefH handle) {
  if (handle == nullptr) return nullptr;
  EffectRefObject* effect = HostStreams(host).effects.Find(handle);
  if (effect == nullptr) host.accounting().Violation("use of an unknown effect_ref handle");
  return effect;
}

StreamObject* FindStream(Host& host, AEGP_StreamRefH handle) {
  if (handle == nullptr) return nullptr;
  StreamObject* stream = HostStreams(host).streams.Find(handle);
  if (stream == nullptr) host.accounting().Violation("use of an unknown stream handle");
  return stream;
}

} // namespace minihost
