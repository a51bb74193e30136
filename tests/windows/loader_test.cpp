// Ravelline.aex as the host's loader sees it on Windows: a DLL whose PIPL
// resource (id 16000, in US English and in Simplified Chinese) names the entry
// point, which the host then resolves, registers and sends its first commands.
#define NOMINMAX
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/pipl.h"
#include "minihost/host.h"
#include "minihost/module.h"
#include "minihost/property_list.h"
#include "params/param_ids.h"

namespace {

// The resource id of the property list in the module.
constexpr WORD kPropertyListId = 16000;
constexpr WORD kEnglishUS = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);                 // 1033
constexpr WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED); // 2052

// Deleter that frees the library when the pointer goes out of scope.
struct LibraryRelease {
  void operator()(HMODULE library) const { FreeLibrary(library); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

// The PIPL resource's bytes in one language; none when that copy is missing.
std::optional<std::vector<uint8_t>> PropertyListResource(HMODULE module, WORD language) {
  // Searches for this exact language's copy.
  HRSRC resource = FindResourceExA(module, "PIPL", MAKEINTRESOURCEA(kPropertyListId), language);
  if (resource == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, resource);
  // LockResource is called only on a loaded handle; a failure at either step gives no value.
  const auto* data = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  if (data == nullptr) return std::nullopt;
  // Copied into a vector, so the bytes outlive the library handle.
  return std::vector<uint8_t>(data, data + SizeofResource(module, resource));
}

// Appends each language found, and returns TRUE so the enumeration goes on.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

std::string OwnProgramPath() {
  char path[MAX_PATH] = {};
  // The test executable itself, a valid program file that carries no PIPL resource.
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// The module loaded as code, as a host does once it has read the resource.
class ModuleLibraryTest : public ::testing::Test {
 protected:
  // The library was loaded when the fixture was constructed; the test stops here if that failed.
  void SetUp() override {
    ASSERT_TRUE(module) << "LoadLibrary(" << RAVELLINE_MODULE_PATH << ") failed with code " << GetLastError();
  }

  LibraryPtr module{LoadLibraryA(RAVELLINE_MODULE_PATH)};
};

// The module must carry exactly these two copies.
TEST_F(ModuleLibraryTest, CarriesThePropertyListInEnglishAndChineseOnly) {
  std::vector<WORD> languages;
  ASSERT_TRUE(EnumResourceLanguagesA(module.get(), "PIPL", MAKEINTRESOURCEA(kPropertyListId), &CollectLanguage,
                                     reinterpret_cast<LONG_PTR>(&languages)));
  // Sorted because the enumeration order is not relied on; 1033 comes before 2052, as in the
  // expected vector.
  std::sort(languages.begin(), languages.end());
  EXPECT_EQ(languages, (std::vector<WORD>{kEnglishUS, kChineseSimplified}));
}

// The two copies must match byte for byte, and must match the list the effect builds in code.
TEST_F(ModuleLibraryTest, BothCopiesAreTheGeneratedPropertyList) {
  const auto english = PropertyListResource(module.get(), kEnglishUS);
  const auto chinese = PropertyListResource(module.get(), kChineseSimplified);
  ASSERT_TRUE(english.has_value());
  ASSERT_TRUE(chinese.has_value());
  EXPECT_EQ(*english, *chinese);
  EXPECT_EQ(*english, ravelline::BuildPropertyList());
  // The file the build wrote with pipl_writer, as it does beside the Linux module.
  EXPECT_EQ(*english, minihost::ReadFileBytes(std::string(RAVELLINE_BINARY_DIR) + "/Ravelline.pipl"));
}

// The parsed fields must agree with the effect's constants.
TEST_F(ModuleLibraryTest, ResourceParsesAsTheEffectsPropertyList) {
  const auto bytes = PropertyListResource(module.get(), kEnglishUS);
  ASSERT_TRUE(bytes.has_value());
  const minihost::PropertyList list = minihost::ParsePropertyList(*bytes);
  EXPECT_EQ(list.kind, "eFKT");
  EXPECT_EQ(list.name, ravelline::kEffectName);
  EXPECT_EQ(list.category, ravelline::kCategory);
  EXPECT_EQ(list.match_name, ravelline::kMatchName);
  EXPECT_EQ(list.entry_point, ravelline::kEntryPointName);
  EXPECT_EQ(list.version, ravelline::kEffectVersion);
  EXPECT_EQ(list.out_flags, uint32_t(ravelline::kGlobalOutFlags));
  EXPECT_EQ(list.out_flags2, uint32_t(ravelline::kGlobalOutFlags2));
}

// Both exports must exist: the entry point named by the resource, and the registration function.
TEST_F(ModuleLibraryTest, ExportsTheEntryPointTheListNamesAndTheRegistrationEntry) {
  const auto bytes = PropertyListResource(module.get(), kEnglishUS);
  ASSERT_TRUE(bytes.has_value());
  const minihost::PropertyList list = minihost::ParsePropertyList(*bytes);
  EXPECT_NE(GetProcAddress(module.get(), list.entry_point.c_str()), nullptr) << list.entry_point;
  EXPECT_NE(GetProcAddress(module.get(), "PluginDataEntryFunction"), nullptr);
}

// The stand-in host reads the resource itself, then loads, registers and sets
// the module up as on Linux.
TEST(HostLoadsWindowsModuleTest, RegistersAndAnswersGlobalAndParameterSetUp) {
  // LoadModule reads the resource, resolves the entry point and registers, which the checks below
  // confirm.
  minihost::Host host;
  host.LoadModule(RAVELLINE_MODULE_PATH);
  const minihost::PropertyList& list = host.module()->property_list();
  EXPECT_EQ(list.entry_point, ravelline::kEntryPointName);

  // The entry point the host resolved is the DLL's export of that name.
  LibraryPtr same_module(LoadLibraryA(RAVELLINE_MODULE_PATH));
  ASSERT_TRUE(same_module);
  // Compared as void* because the two function pointer types differ.
  EXPECT_EQ(reinterpret_cast<void*>(host.module()->main()),
            reinterpret_cast<void*>(GetProcAddress(same_module.get(), list.entry_point.c_str())));

  const minihost::Registration& registration = host.registration();
  EXPECT_EQ(registration.calls, 1);
  EXPECT_EQ(registration.node_name, list.name);
  EXPECT_EQ(registration.match_name, list.match_name);
  EXPECT_EQ(registration.category, list.category);
  EXPECT_EQ(registration.entry_point, list.entry_point);
  EXPECT_EQ(registration.kind, PF_Kind_EFFECT);
  EXPECT_EQ(registration.api_major, list.interface_major);
  EXPECT_EQ(registration.api_minor, list.interface_minor);
  // reserved_info is cast to A_long so the list's value and the registration's compare as the same
  // type.
  EXPECT_EQ(registration.reserved_info, A_long(list.reserved_info));

  // Global set-up must answer with the version and flags the resource declares.
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(uint32_t(host.out_data().my_version), list.version);
  EXPECT_EQ(uint32_t(host.out_data().out_flags), list.out_flags);
  EXPECT_EQ(uint32_t(host.out_data().out_flags2), list.out_flags2);

  ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
  // One parameter for each id below PARAM_COUNT.
  EXPECT_EQ(host.project().effect().params.size(), size_t(ravelline::PARAM_COUNT));
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
}

struct UnloadableModule {
  const char* name;
  std::string path;
  const char* message; // part of the error's text
};

TEST(HostLoadsWindowsModuleTest, RefusesFilesThatAreNotEffectModules) {
  // Each case pairs a path with part of the error text its refusal must contain.
  const UnloadableModule cases[] = {
      {"missing file", std::string(RAVELLINE_BINARY_DIR) + "/NoSuchModule.aex", "cannot read resources"},
      {"program without a property list", OwnProgramPath(), "has no PIPL resource 16000"},
  };
  for (const UnloadableModule& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, so one refusal cannot affect the next.
    minihost::Host host;
    try {
      host.LoadModule(c.path);
      // Reached only when LoadModule did not throw.
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const minihost::ModuleError& error) {
      // Only ModuleError is caught; any other exception leaves the test as an error.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // A refused load must leave no module attached.
    EXPECT_EQ(host.module(), nullptr);
  }
}

} // namespace
