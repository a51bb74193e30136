// A popup's choices by name as well as by number: the tool's own English
// names (param_names.h) and the module's own choice texts, read from the
// choice string the module declares ("无|反转|...", GBK bytes as the host
// receives them; UTF-8 here). Values count from 1, as the host's do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "minihost/project.h"

namespace ravelline_render {

// The module's choice texts of a popup, UTF-8, in value order; empty for a
// parameter that is not a popup.
std::vector<std::string> ModuleChoiceTexts(const minihost::EffectParam& param);

// The tool's name of value `value` of the popup, or empty when the tool has
// none for it (a value past the names it knows, or past the choices the
// module declares).
std::string_view ChoiceNameOf(const minihost::EffectParam& param, int value);

// The value `text` names among the popup's choices: one of the tool's names,
// in any case, or one of the module's choice texts as it declares it.
std::optional<int> ChoiceValueNamed(const minihost::EffectParam& param, std::string_view text);

// "none, reverse, ... or outside-in (or 1 to 6, or 无, 反转, ...)": what a
// popup takes, for messages.
std::string ChoicesText(const minihost::EffectParam& param);
// "did you mean random?": the tool's choice names nearest to a text that
// names none; empty when none is near.
std::string NearestChoiceText(const minihost::EffectParam& param, std::string_view text);

} // namespace ravelline_render
