// The tool's own names for the effect's parameters. The module declares its
// parameters by index, disk id and display name only; the disk id is the
// stable key, so the readable identifiers, and the English names of a
// popup's choices, hang off it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pf_basic.h"

namespace ravelline_render {

// "DELAY_FRAMES" for disk id 1; empty for a disk id the tool does not know.
std::string_view ParamIdentifier(A_long disk_id);

// The disk id of a readable identifier, if the tool knows it.
std::optional<A_long> ParamDiskId(std::string_view identifier);
// Every readable identifier, in the effect's list order.
std::vector<std::string> ParamIdentifiers();

// The tool's names of the choices of the popup with disk id `disk_id`,
// kebab-case English saying what each choice does, in value order (the first
// names value 1); empty for a disk id the tool names no choices of.
std::span<const std::string_view> ChoiceNames(A_long disk_id);

} // namespace ravelline_render
