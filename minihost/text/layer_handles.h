// The layer and composition handles the host gives out: stable tokens for the
// project's one layer and one composition (the addresses of the host's own
// records). The module never disposes them, so they are not counted.
#pragma once

#include "aegp_types.h"
#include "minihost/host.h"

namespace minihost {

inline AEGP_LayerH LayerHandle(Host& host) { return reinterpret_cast<AEGP_LayerH>(&host.project().layer); }
inline AEGP_CompH CompHandle(Host& host) { return reinterpret_cast<AEGP_CompH>(&host.project().comp); }

// Null for a null handle, and null with a violation recorded for one this
// host did not give out.
inline Layer* FindLayer(Host& host, AEGP_LayerH handle) {
  if (handle == nullptr) return nullptr;
  if (handle == LayerHandle(host)) return &host.project().layer;
  host.accounting().Violation("use of an unknown layer handle");
  return nullptr;
}
inline Composition* FindComp(Host& host, AEGP_CompH handle) {
  if (handle == nullptr) return nullptr;
  if (handle == CompHandle(host)) return &host.project().comp;
  host.accounting().Violation("use of an unknown comp handle");
  return nullptr;
}

} // namespace minihost
