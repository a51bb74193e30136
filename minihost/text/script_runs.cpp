#include "minihost/text/script_runs.h"

#include <hb.h>
#include <unicode/uchar.h>

namespace minihost {
namespace {

// True for a character that takes the script of the text around it.
bool TakesScriptAround(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// An opening bracket waiting for its closing one.
struct OpenBracket {
  char32_t closing = 0;
  size_t index = 0; // of the opening bracket's character
};

} // namespace

std::vector<ScriptTag> ResolveScripts(const std::vector<Utf8Char>& chars) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<ScriptTag> scripts(chars.size(), 0);
  std::vector<OpenBracket> open;
  ScriptTag current = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].value;
    const hb_script_t own = hb_unicode_script(unicode, c);
    if (!TakesScriptAround(own)) {
      if (current == 0) {
        // The text before it had no script of its own: it takes this one.
        for (size_t j = 0; j < i; ++j) scripts[j] = own;
      }
      current = scripts[i] = own;
      continue;
    }
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE)) {
    case U_BPT_OPEN:
      open.push_back(OpenBracket{char32_t(u_getBidiPairedBracket(UChar32(c))), i});
      break;
    case U_BPT_CLOSE:
      for (size_t k = open.size(); k-- > 0;) {
        if (open[k].closing != c) continue;
        current = scripts[open[k].index];
        open.resize(k);
        break;
      }
      break;
    default:
      break;
    }
    scripts[i] = current;
  }
  return scripts;
}

} // namespace minihost
