// The effect linked into a test, fuzzer or benchmark program, attached to a
// stand-in host as a host attaches a module it has loaded.
#pragma once

#include <memory>

#include "host/entry_points.h"
#include "host/pipl.h"
#include "minihost/module.h"
#include "minihost/property_list.h"

namespace ravelline_test {

inline std::unique_ptr<minihost::Module> LinkedModule() {
  const auto list = minihost::ParsePropertyList(ravelline::BuildPropertyList());
  return minihost::Module::FromEntryPoints(&EffectMain, &PluginDataEntryFunction, list);
}

} // namespace ravelline_test
