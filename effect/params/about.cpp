#include "params/about.h"

#include "host/pipl.h"
#include "host/suite_cache.h"

namespace ravelline {
namespace {

constexpr char kProductName[] = "Ravelline";
constexpr char kDescription[] = "Delay's text transformations per character/word/line.\n\n";

// Version, sub-version and fix level of the interface's version encoding.
std::string VersionText(uint32_t version) {
  return std::to_string((version >> 19) & 0x7) + "." + std::to_string((version >> 15) & 0xF) + "." +
         std::to_string((version >> 11) & 0xF);
}

} // namespace

std::string AboutText() { return std::string(kProductName) + " v" + VersionText(kEffectVersion) + "\n" + kDescription; }

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->appl_id == PF_APPL_ID_PREMIERE) return PF_Err_NONE;
  HostSuiteCache suites(in_data->pica_basicP);
  const PF_ANSICallbacksSuite1* ansi = suites.ANSISuite1();
  const std::string text = AboutText();
  // The text goes in as an argument rather than as the format: it holds no
  // conversion, so the bytes written are the same, and none can ever be read
  // as one.
  ansi->sprintf(out_data->return_msg, "%s", text.c_str());
  return PF_Err_NONE;
}

} // namespace ravelline
