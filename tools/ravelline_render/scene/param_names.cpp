/*
 * Maps the disk ids the module declares to the readable identifiers that scene files use, and to
 * English names for some popup choices. Both tables are constant and searched linearly.
 * kParamNames is kept in the effect's list order, which ParamIdentifiers copies out as it stands,
 * so disk ids are not in numeric order. A disk id or identifier missing from a table gives an
 * empty result or nullopt.
 */
#include "tools/ravelline_render/scene/param_names.h"

namespace ravelline_render {
namespace {

// One row of the table: the disk id the module declares and the identifier scenes use for it.
struct ParamName {
  A_long disk_id;
  std::string_view identifier;
};

// In the effect's list order.
constexpr ParamName kParamNames[] = {
    {1, "DELAY_FRAMES"},
    {8, "ORDER_MODIFIER"},
    {14, "OPACITY"},
    {24, "BLUR"},
    {2, "SPACING_GROUP_START"},
    {4, "SHOW_GUIDE"},
    {3, "DELAY_MODE"},
    {5, "THRESHOLD_X"},
    {6, "THRESHOLD_Y"},
    {7, "SPACING_GROUP_END"},
    {9, "RANGE_GROUP_START"},
    {12, "SHOW_RANGE_GUIDE"},
    {10, "RANGE_START"},
    {11, "RANGE_END"},
    {13, "RANGE_GROUP_END"},
    {35, "STYLE_GROUP_START"},
    {18, "FILL_COLOR"},
    {43, "DETECT_FILL_COLOR"},
    {17, "AUTO_DETECT_FILL"},
    {39, "STROKE_GROUP_START"},
    {36, "STROKE_WIDTH"},
    {40, "STROKE_OPACITY"},
    {37, "STROKE_COLOR"},
    {41, "STROKE_SEPARATE"},
    {42, "STROKE_GROUP_END"},
    {38, "STYLE_GROUP_END"},
    {25, "HUE_GROUP_START"},
    {26, "HUE_ENABLE"},
    {27, "HUE_SHIFT"},
    {28, "HUE_GROUP_END"},
    {15, "UTILITY_GROUP_START"},
    {16, "RANDOM_SEED"},
    {33, "TRACKING"},
    {34, "TRACKING_ALIGN"},
    {45, "FILL_RULE"},
    {19, "UTILITY_GROUP_END"},
    {44, "IS_INIT"},
    {20, "BOUNDS_LEFT"},
    {21, "BOUNDS_TOP"},
    {22, "BOUNDS_RIGHT"},
    {23, "BOUNDS_BOTTOM"},
};

// Choice names of one popup, where index 0 names value 1; only the four popups listed below have
// names, so ChoiceNames gives an empty span for any other disk id.
struct PopupNames {
  A_long disk_id;
  std::span<const std::string_view> names;
};

// Index order must follow the module's value order: kOrderNames[2], "random", names value 3 of the
// popup with disk id 8.
constexpr std::string_view kOrderNames[] = {"none", "reverse", "random", "increment", "inside-out", "outside-in"};
constexpr std::string_view kDelayModeNames[] = {"characters", "words-and-lines"};
constexpr std::string_view kTrackingAlignNames[] = {"left", "center", "right"};
constexpr std::string_view kFillRuleNames[] = {"non-zero", "even-odd"};

constexpr PopupNames kPopupNames[] = {
    {8, kOrderNames},
    {3, kDelayModeNames},
    {34, kTrackingAlignNames},
    {45, kFillRuleNames},
};

} // namespace

std::string_view ParamIdentifier(A_long disk_id) {
  for (const ParamName& name : kParamNames) {
    if (name.disk_id == disk_id) return name.identifier;
  }
  return {};
}

// The match is exact and case-sensitive, so "opacity" does not find disk id 14.
std::optional<A_long> ParamDiskId(std::string_view identifier) {
  for (const ParamName& name : kParamNames) {
    if (name.identifier == identifier) return name.disk_id;
  }
  return std::nullopt;
}

std::vector<std::string> ParamIdentifiers() {
  std::vector<std::string> identifiers;
  for (const ParamName& name : kParamNames) identifiers.emplace_back(name.identifier);
  return identifiers;
}

std::span<const std::string_view> ChoiceNames(A_long disk_id) {
  for (const PopupNames& popup : kPopupNames) {
    if (popup.disk_id == disk_id) return popup.names;
  }
  return {};
}

} // namespace ravelline_render
