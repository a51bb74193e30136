/*
 * Turns popup values into numbers, the tool's English choice names and the module's own choice
 * texts, and back again, and builds the lists that messages show. The module's texts are its GBK
 * choice string split at '|'. The tool's names come from ChoiceNames by disk id. Both are clipped
 * to the declared choice count. A lookup tries the tool's names first, in any ASCII case, and then
 * the module's texts by exact match.
 */
#include "tools/ravelline_render/scene/popup_choices.h"

#include <algorithm>
#include <cctype>

#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/scene/gbk.h"
#include "tools/ravelline_render/scene/param_names.h"

namespace ravelline_render {
namespace {

// A negative num_choices counts as 0, and a parameter that is not a popup has no choices, so the
// loops below run zero times for either.
int ChoiceCount(const minihost::EffectParam& param) {
  return param.def.param_type == PF_Param_POPUP ? std::max(0, int(param.def.u.pd.num_choices)) : 0;
}

// Every bar starts a new part: "a||b" gives "a", "", "b", text without a bar gives one part, and
// an empty string gives one empty part.
std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Joins with ", " and puts `last_joint` before the last item: {"a", "b", "c"} with " or " gives
// "a, b or c".
std::string Listed(const std::vector<std::string>& items, std::string_view last_joint) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? std::string(last_joint) : ", ";
    text += items[i];
  }
  return text;
}

} // namespace

std::vector<std::string> ModuleChoiceTexts(const minihost::EffectParam& param) {
  if (param.def.param_type != PF_Param_POPUP) return {};
  // Split after conversion: a GBK trail byte can be '|', a UTF-8 one cannot.
  return SplitAtBars(GbkToUtf8(param.choices_or_label));
}

std::string_view ChoiceNameOf(const minihost::EffectParam& param, int value) {
  const auto names = ChoiceNames(param.def.uu.id);
  if (value < 1 || value > ChoiceCount(param) || size_t(value) > names.size()) return {};
  return names[size_t(value - 1)];
}

std::optional<int> ChoiceValueNamed(const minihost::EffectParam& param, std::string_view text) {
  const int count = ChoiceCount(param);
  for (int value = 1; value <= count; ++value) {
    const std::string_view name = ChoiceNameOf(param, value);
    if (!name.empty() && SameIgnoringAsciiCase(name, text)) return value;
  }
  const std::vector<std::string> texts = ModuleChoiceTexts(param);
  for (int value = 1; value <= count && size_t(value) <= texts.size(); ++value) {
    if (texts[size_t(value - 1)] == text) return value;
  }
  return std::nullopt;
}

std::string NearestChoiceText(const minihost::EffectParam& param, std::string_view text) {
  std::vector<std::string> names;
  for (int value = 1; value <= ChoiceCount(param); ++value) {
    if (const std::string_view name = ChoiceNameOf(param, value); !name.empty()) names.emplace_back(name);
  }
  return DidYouMean(NearestWords(text, names), [](const std::string& name) { return name; });
}

std::string ChoicesText(const minihost::EffectParam& param) {
  const int count = ChoiceCount(param);
  std::vector<std::string> names;
  for (int value = 1; value <= count; ++value) {
    if (const std::string_view name = ChoiceNameOf(param, value); !name.empty()) names.emplace_back(name);
  }
  std::vector<std::string> texts = ModuleChoiceTexts(param);
  if (texts.size() > size_t(count)) texts.resize(size_t(count));
  // max(count, 1) keeps "1 to 0" out of the text when a popup declares no choices. When the tool
  // has names they come first: a three-choice popup gives "left, center or right (or 1 to 3, or "
  // followed by the module's texts and ")".
  const std::string numbers = "1 to " + std::to_string(std::max(count, 1));
  if (names.empty()) return numbers + (texts.empty() ? "" : " or " + Listed(texts, " or "));
  return Listed(names, " or ") + " (or " + numbers + (texts.empty() ? "" : ", or " + Listed(texts, ", ")) + ")";
}

} // namespace ravelline_render
