/*
 * Builds the per-host stream state, giving its three tables the host's accounting, and reaches it
 * through Host::State.
 */
#include "minihost/streams/stream_state.h"

#include "minihost/host.h"

namespace minihost {

StreamState::StreamState(Host& host)
    : effects(host.accounting(), "effect_ref"), streams(host.accounting(), "stream"), values(host.accounting()) {}

StreamState& HostStreams(Host& host) { return host.State<StreamState>(); }

} // namespace minihost
