// The built module, loaded as a host loads it: property list first, then the
// code, the entry point found by the name the list gives, then registration.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/module.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with a fresh host that has loaded the module at RAVELLINE_MODULE_PATH; a failed
// load stops the test in SetUp.
class ModuleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_THROW(host.LoadModule(RAVELLINE_MODULE_PATH)); }
  // After each test every acquisition the host counted must have been given back and no suite left
  // acquired.
  void TearDown() override {
    EXPECT_TRUE(host.accounting().Balanced());
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }
  minihost::Host host;
};

TEST_F(ModuleLoadTest, ReadsThePropertyList) {
  // The values below are compared as the host read them from the list.
  const minihost::PropertyList& list = host.module()->property_list();
  EXPECT_EQ(list.kind, "eFKT");
  EXPECT_EQ(list.name, "Ravelline 1.8");
  EXPECT_EQ(list.category, "Brackenmoor Tools");
  EXPECT_EQ(list.entry_point, "EffectMain");
  EXPECT_EQ(list.match_name, "BKRV2");
  EXPECT_EQ(list.interface_major, 13);
  EXPECT_EQ(list.interface_minor, 28);
  EXPECT_EQ(list.version, 0x000C0001u);
  EXPECT_EQ(list.out_flags, 0x04000006u);
  EXPECT_EQ(list.out_flags2, 0x09000008u);
}

TEST_F(ModuleLoadTest, ResolvesTheEntryPointByTheListedName) {
  // RTLD_NOLOAD returns a handle only for a library already loaded, so null means the host never
  // loaded it; the handle raises the reference count, hence the dlclose below.
  void* library = dlopen(RAVELLINE_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the host did not load the module";
  // The host's function pointers must be the very symbols the library exports under those names.
  EXPECT_EQ(reinterpret_cast<void*>(host.module()->main()), dlsym(library, "EffectMain"));
  EXPECT_EQ(reinterpret_cast<void*>(host.module()->registration_entry()), dlsym(library, "PluginDataEntryFunction"));
  dlclose(library); // drops only this test's reference
}

TEST_F(ModuleLoadTest, RegistersItsIdentity) {
  const minihost::Registration& reg = host.registration();
  // Registration happens exactly once per load, and its names repeat the property list's.
  EXPECT_EQ(reg.calls, 1);
  EXPECT_EQ(reg.node_name, "Ravelline 1.8");
  EXPECT_EQ(reg.match_name, "BKRV2");
  EXPECT_EQ(reg.category, "Brackenmoor Tools");
  EXPECT_EQ(reg.entry_point, "EffectMain");
  // The kind is given here as an integer, where the property list holds it as text.
  EXPECT_EQ(reg.kind, 0x65464B54);
  EXPECT_EQ(reg.api_major, 13);
  EXPECT_EQ(reg.api_minor, 28);
  EXPECT_EQ(reg.reserved_info, 8);
}

TEST_F(ModuleLoadTest, AnswersGlobalSetupParameterSetupAndAbout) {
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.out_data().my_version, 0x000C0001u);
  EXPECT_EQ(host.out_data().out_flags, 0x04000006);
  EXPECT_EQ(host.out_data().out_flags2, 0x09000008);
  ASSERT_TRUE(host.accounting().Balanced());

  // The set-up command alone: what the module declares, before any UI update.
  host.project().effect().params.assign(1, minihost::EffectParam{}); // the host's input layer
  // With only this layer parameter in place, the module appends its own declarations after it.
  host.project().effect().params[0].def.param_type = PF_Param_LAYER;
  // The command records must be prepared before a command is sent.
  host.PrepareCommandRecords();
  ASSERT_EQ(host.SendCommand(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  // 42 counts the input layer plus the 41 parameters the module declares.
  EXPECT_EQ(host.out_data().num_params, 42);
  const auto& params = host.project().effect().params;
  ASSERT_EQ(params.size(), 42u); // the input layer and 41 declared
  // Declared parameters are numbered from 1; index 0 is the input layer.
  EXPECT_EQ(params[1].def.uu.id, 1);
  EXPECT_EQ(params[1].def.param_type, PF_Param_FLOAT_SLIDER);
  EXPECT_EQ(params[20].name, "Stroke");
  EXPECT_EQ(params[37].choices_or_label, "Is Init");
  EXPECT_EQ(params[41].name, "Bottom");
  ASSERT_TRUE(host.accounting().Balanced());

  std::string about;
  // The about text ends in a blank line: two newlines after the description.
  ASSERT_EQ(host.About(&about), PF_Err_NONE);
  EXPECT_EQ(about, "Ravelline v1.8.0\nDelay's text transformations per character/word/line.\n\n");
}

// A copy of the module beside a property list naming another entry point.
class ModuleLoadErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the process id, so parallel runs do not share it.
    dir = fs::temp_directory_path() / ("ravelline_load_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Only the code is copied, so no property list stands beside Other.so.
    fs::copy_file(RAVELLINE_MODULE_PATH, dir / "Other.so", fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ModuleLoadErrorTest, WithoutAPropertyListTheModuleIsNotLoaded) {
  minihost::Host host;
  // A failed load throws and leaves the host with no module.
  EXPECT_THROW(host.LoadModule((dir / "Other.so").string()), minihost::ModuleError);
  EXPECT_EQ(host.module(), nullptr);
}

TEST_F(ModuleLoadErrorTest, AnEntryPointTheModuleDoesNotExportIsAnError) {
  // The real property list sits beside the module, with the same stem and the .pipl extension.
  std::vector<uint8_t> bytes = minihost::ReadFileBytes(fs::path(RAVELLINE_MODULE_PATH).replace_extension(".pipl"));
  const std::string listed = "EffectMain";
  // The first occurrence of the entry-point name in the list's bytes is the one changed.
  auto at = std::search(bytes.begin(), bytes.end(), listed.begin(), listed.end());
  ASSERT_NE(at, bytes.end());
  *(at + 6) = 'X'; // "EffectXain": same length, not exported
  // Written as Other.pipl, so it pairs with Other.so by stem.
  std::ofstream(dir / "Other.pipl", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  minihost::Host host;
  try {
    host.LoadModule((dir / "Other.so").string());
    FAIL() << "loaded a module without its listed entry point";
  } catch (const minihost::ModuleError& error) {
    // The error must name the entry point it could not find.
    EXPECT_NE(std::string(error.what()).find("EffectXain"), std::string::npos) << error.what();
  }
}

// The module exports its two entry points and no other function.
TEST(ModuleExportsTest, OnlyTheTwoEntryPoints) {
  // nm -D --defined-only lists the dynamic symbols the module defines; the path is single-quoted
  // for the shell.
  const std::string command = std::string("nm -D --defined-only '") + RAVELLINE_MODULE_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Lines without an address, a type and a name are skipped.
    if (!(fields >> address >> type >> name)) continue;
    // T and t are code symbols, W weak ones and i indirect functions: the kinds a callable export
    // takes.
    if (type == "T" || type == "t" || type == "W" || type == "i") functions.insert(name);
  }
  // pclose yields nm's exit status; any failure of nm fails the test rather than leaving an empty
  // set.
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(functions, (std::set<std::string>{"EffectMain", "PluginDataEntryFunction"}));
}

} // namespace
