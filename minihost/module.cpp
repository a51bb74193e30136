#include "minihost/module.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace minihost {
namespace {

void* OpenLibrary(const std::string& path, std::string* error) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *error = "LoadLibrary failed with code " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
#else
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) *error = dlerror();
  return library;
#endif
}

void* FindSymbol(void* library, const std::string& name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name.c_str()));
#else
  return dlsym(library, name.c_str());
#endif
}

void CloseLibrary(void* library) {
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
  dlclose(library);
#endif
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ModuleError("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<Module> Module::Load(const std::string& path) {
  std::unique_ptr<Module> module(new Module());
  module->path_ = path;
  const std::string pipl_path = std::filesystem::path(path).replace_extension(".pipl").string();
  module->list_ = ParsePropertyList(ReadFileBytes(pipl_path));
  std::string error;
  module->library_ = OpenLibrary(path, &error);
  if (module->library_ == nullptr) throw ModuleError("cannot load module " + path + ": " + error);
  module->main_ = reinterpret_cast<PF_EffectMainFunc>(FindSymbol(module->library_, module->list_.entry_point));
  if (module->main_ == nullptr)
    throw ModuleError("module " + path + " has no entry point named '" + module->list_.entry_point + "'");
  module->registration_ =
      reinterpret_cast<PF_PluginDataEntryFunc>(FindSymbol(module->library_, "PluginDataEntryFunction"));
  return module;
}

std::unique_ptr<Module> Module::FromEntryPoints(PF_EffectMainFunc main, PF_PluginDataEntryFunc registration,
                                                PropertyList list) {
  std::unique_ptr<Module> module(new Module());
  module->main_ = main;
  module->registration_ = registration;
  module->list_ = std::move(list);
  return module;
}

Module::~Module() {
  if (library_ != nullptr) CloseLibrary(library_);
}

} // namespace minihost
