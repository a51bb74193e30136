// The effect linked into a reliability program, attached to a stand-in host
// as a host attaches a module it has loaded.
#pragma once

#include <memory>

#include "host/entry_points.h"
#include "host/pipl.h"
#include "minihost/host.h"
#include "minihost/property_list.h"

namespace ravelline_reliability {

inline std::unique_ptr<minihost::Module> LinkedEffect() {
  const auto list = minihost::ParsePropertyList(ravelline::BuildPropertyList());
  return minihost::Module::FromEntryPoints(&EffectMain, &PluginDataEntryFunction, list);
}

} // namespace ravelline_reliability
