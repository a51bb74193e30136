// The layer and composition handles the host gives out: stable tokens for the
// project's one layer and one composition (the addresses of the host's own
// records). The module never disposes them, so they are not counted.
#pragma once

#include "aegp_types.h"
#include "minihost/host.h"

namespace minihost {

inline AEGP_LayerH LayerHandle(Host& host) { return reinterpret_cast<AEGP_LayerH>(&host.project().layer); }
inline AEGP_CompH CompHandle(Host& host) { return reinterpret_cast<AEGP_CompH>(&host.project().comp); }

// Null for a null handle or one this host did not give out.
inline Layer* FindLayer(Host& host, AEGP_LayerH handle) {
  return handle != nullptr && handle == LayerHandle(host) ? &host.project().layer : nullptr;
}
inline Composition* FindComp(Host& host, AEGP_CompH handle) {
  return handle != nullptr && handle == CompHandle(host) ? &host.project().comp : nullptr;
}

} // namespace minihost
