// The layer and composition handles the host gives out: stable tokens for the
// project's layers and compositions (the addresses of the host's own
// records). The module never disposes them, so they are not counted.
#pragma once

#include "aegp_types.h"
#include "minihost/host.h"
#include "minihost/render/host_frame.h"

namespace minihost {

inline AEGP_LayerH HandleOf(Layer* layer) { return reinterpret_cast<AEGP_LayerH>(layer); }
inline AEGP_CompH HandleOf(Composition* comp) { return reinterpret_cast<AEGP_CompH>(comp); }
// The handles of the calling thread's target layer and its composition.
inline AEGP_LayerH LayerHandle(Host& host) { return HandleOf(CurrentTarget(host).layer); }
inline AEGP_CompH CompHandle(Host& host) { return HandleOf(CurrentTarget(host).comp); }

// The layer and its composition; both null for a null handle, and null with
// a violation recorded for one this host did not give out.
inline InstanceSite FindLayerSite(Host& host, AEGP_LayerH handle) {
  if (handle == nullptr) return {};
  const InstanceSite site = FindLayerSite(host.project(), handle);
  if (site.layer == nullptr) host.accounting().Violation("use of an unknown layer handle");
  return site;
}
inline Layer* FindLayer(Host& host, AEGP_LayerH handle) { return FindLayerSite(host, handle).layer; }
inline Composition* FindComp(Host& host, AEGP_CompH handle) {
  if (handle == nullptr) return nullptr;
  for (Composition* comp : AllCompositions(host.project())) {
    if (HandleOf(comp) == handle) return comp;
  }
  host.accounting().Violation("use of an unknown comp handle");
  return nullptr;
}

} // namespace minihost
