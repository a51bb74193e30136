/*
 * Loads an effect module the way a host does: it reads and parses the property list first, then
 * opens the library, resolves the main entry point by the name that list gives, and looks up the
 * optional registration entry point. The property list comes from the module's PIPL resource on
 * Windows and from a sibling .pipl file elsewhere. The small open, find and close wrappers hide
 * the Windows and dlopen differences behind one void* handle. A Module owns that handle and closes
 * it when destroyed. FromEntryPoints builds one with no handle, so its destructor closes nothing.
 */
#include "minihost/module.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <type_traits>

#include "minihost/shown_text.h"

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
  // The error text is written only on failure and carries the numeric GetLastError code.
  if (module == nullptr) *error = "LoadLibrary failed with code " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
#else
  // RTLD_NOW binds every symbol at load, so missing imports fail here rather than at the first
  // call; RTLD_LOCAL keeps the module's symbols from resolving libraries loaded later.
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

#if defined(_WIN32)
// The property list resource: type "PIPL", id 16000, read in US English (the
// module carries the same bytes in Simplified Chinese as well); a module with
// the resource in another language only is read in that language.
constexpr WORD kPropertyListResourceId = 16000;
constexpr WORD kPropertyListLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

struct ImageRelease {
  void operator()(HMODULE image) const { FreeLibrary(image); }
};
using ImagePtr = std::unique_ptr<std::remove_pointer_t<HMODULE>, ImageRelease>;

// Maps the module file as resources only, so none of its code runs before the
// host has read what the module is.
std::vector<uint8_t> ReadPropertyListResource(const std::string& path) {
  // The handle frees the mapping on every exit, including each throw below.
  ImagePtr image(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!image) {
    throw ModuleError("cannot read resources of " + ShownName(path) + ": LoadLibraryEx failed with code " +
                      std::to_string(GetLastError()));
  }
  HRSRC resource =
      FindResourceExA(image.get(), "PIPL", MAKEINTRESOURCEA(kPropertyListResourceId), kPropertyListLanguage);
  if (resource == nullptr) resource = FindResourceA(image.get(), MAKEINTRESOURCEA(kPropertyListResourceId), "PIPL");
  if (resource == nullptr) throw ModuleError("module " + ShownName(path) + " has no PIPL resource 16000");
  // The bytes are copied into the vector because the resource memory belongs to the mapping, which
  // is released when `image` goes out of scope on return.
  const DWORD size = SizeofResource(image.get(), resource);
  HGLOBAL loaded = LoadResource(image.get(), resource);
  const auto* data = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  if (data == nullptr) throw ModuleError("cannot load the PIPL resource of " + ShownName(path));
  return std::vector<uint8_t>(data, data + size);
}
#endif

// The property list as the platform's host finds it: the module's PIPL
// resource on Windows, `<module without extension>.pipl` beside it elsewhere.
std::vector<uint8_t> ReadModulePropertyList(const std::string& path) {
#if defined(_WIN32)
  return ReadPropertyListResource(path);
#else
  // For example, "/fx/blur.so" is read as "/fx/blur.pipl".
  return ReadFileBytes(std::filesystem::path(path).replace_extension(".pipl").string());
#endif
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ModuleError("cannot read " + ShownName(path));
  // istreambuf_iterator takes raw bytes, whitespace included; an empty file gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<Module> Module::Load(const std::string& path) {
  // The module is held by unique_ptr from the start, so a throw further down destroys it, and its
  // destructor closes a library that was already opened.
  std::unique_ptr<Module> module(new Module());
  module->path_ = path;
  // The list is parsed before the library opens, so a missing or malformed list throws before any
  // module code runs.
  module->list_ = ParsePropertyList(ReadModulePropertyList(path));
  std::string error;
  module->library_ = OpenLibrary(path, &error);
  if (module->library_ == nullptr)
    throw ModuleError("cannot load module " + ShownName(path) + ": " + EscapedText(error));
  module->main_ = reinterpret_cast<PF_EffectMainFunc>(FindSymbol(module->library_, module->list_.entry_point));
  if (module->main_ == nullptr)
    throw ModuleError("module " + ShownName(path) + " has no entry point named '" +
                      EscapedText(module->list_.entry_point) + "'");
  // A null result is not an error here; callers must check registration_entry() before calling it.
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
  // Null only for modules built by FromEntryPoints, since Load throws when opening fails.
  if (library_ != nullptr) CloseLibrary(library_);
}

} // namespace minihost
