/*
 * Declares every parameter as a constexpr row. Small helpers build the rows and fill only the
 * fields that the row's type uses, and the whole table is checked while compiling. Rows run in
 * list order from DELAY_FRAMES to BOUNDS_BOTTOM, and ParamTable hands out the one static array
 * that params_setup turns into host records. Each group start is closed by its end row further
 * down; the stroke group closes before the style group that holds it. Four static_asserts stop the
 * build when the order, disk ids, name lengths or popup counts are wrong.
 */
#include "params/param_table.h"

#include <algorithm>
#include <string_view>

namespace ravelline {
namespace {

constexpr PF_Pixel kOpaqueWhite{255, 255, 255, 255}; // alpha, red, green, blue

// The arguments fill SliderSettings by position, in its field order, and the display flags default
// to none. Example: the blur row's Slider(0, 500, 0, 100, 0, 1) accepts values up to 500, but its
// slider spans 0 to 100, with default 0 and one decimal.
constexpr SliderSettings Slider(PF_FpShort valid_min, PF_FpShort valid_max, PF_FpShort slider_min,
                                PF_FpShort slider_max, PF_FpShort dephault, A_short precision,
                                A_short display_flags = PF_ValueDisplayFlag_NONE) {
  return SliderSettings{valid_min, valid_max, slider_min, slider_max, dephault, precision, display_flags};
}

// Shared by the four bounds sliders: valid range and slider both run from -1000 to 1000, with
// default 0 and two decimals.
constexpr SliderSettings kBoundsSlider = Slider(-1000, 1000, -1000, 1000, 0, 2);

// The braces set index, type, disk id and name; flags stay 0 and every other field keeps its
// default.
constexpr ParamRow FloatSlider(ParamIndex index, A_long disk_id, const char* name, SliderSettings slider) {
  ParamRow row{index, PF_Param_FLOAT_SLIDER, disk_id, name};
  row.slider = slider;
  return row;
}

// The choices are joined by '|' in one string, and the default counts from 1;
// PopupsCountTheirChoices checks both.
constexpr ParamRow Popup(ParamIndex index, A_long disk_id, const char* name, const char* choices, A_short num_choices,
                         A_short dephault) {
  ParamRow row{index, PF_Param_POPUP, disk_id, name};
  row.text = choices;
  row.num_choices = num_choices;
  row.popup_default = dephault;
  return row;
}

// The name goes in the record's name field and the label in text, which becomes the checkbox's
// nameptr; either one may be empty.
constexpr ParamRow Checkbox(ParamIndex index, A_long disk_id, const char* name, const char* label,
                            PF_ParamFlags flags = 0) {
  ParamRow row{index, PF_Param_CHECKBOX, disk_id, name, flags};
  row.text = label;
  return row;
}

constexpr ParamRow Color(ParamIndex index, A_long disk_id, const char* name, PF_Pixel dephault) {
  ParamRow row{index, PF_Param_COLOR, disk_id, name};
  row.color_default = dephault;
  return row;
}

// A button shows no name of its own: its text is on the button.
constexpr ParamRow Button(ParamIndex index, A_long disk_id, const char* text, PF_ParamFlags flags) {
  ParamRow row{index, PF_Param_BUTTON, disk_id, "", flags};
  row.text = text;
  return row;
}

constexpr ParamRow Angle(ParamIndex index, A_long disk_id, const char* name, PF_Fixed dephault) {
  ParamRow row{index, PF_Param_ANGLE, disk_id, name};
  row.angle_default = dephault;
  return row;
}

// kCollapsed makes a group start closed; the stroke group passes 0 instead.
constexpr ParamRow GroupStart(ParamIndex index, A_long disk_id, const char* name, PF_ParamFlags flags) {
  return ParamRow{index, PF_Param_GROUP_START, disk_id, name, flags};
}

// An end row carries only its index, type and disk id.
constexpr ParamRow GroupEnd(ParamIndex index, A_long disk_id) { return ParamRow{index, PF_Param_GROUP_END, disk_id}; }

constexpr PF_ParamFlags kCollapsed = PF_ParamFlag_START_COLLAPSED;
constexpr A_short kPercent = PF_ValueDisplayFlag_PERCENT;

// clang-format off
constexpr std::array<ParamRow, kDeclaredParamCount> kParamTable = {
  //                  Slider(valid min, max, slider min, max, default, precision[, display])
  FloatSlider(DELAY_FRAMES, 1, "\xd1\xd3\xb3\xd9\xa3\xa8\xd6\xa1\xa3\xa9",  // 延迟（帧）
              Slider(0, 50, 0, 50, 1, 2)),
  Popup(ORDER_MODIFIER, 8, "\xcb\xb3\xd0\xf2\xd0\xde\xb8\xc4\xc6\xf7",  // 顺序修改器
        // 无|反转|随机|增量|由内而外|由外而内
        "\xce\xde|\xb7\xb4\xd7\xaa|\xcb\xe6\xbb\xfa|\xd4\xf6\xc1\xbf|\xd3\xc9\xc4\xda\xb6\xf8\xcd\xe2|"
        "\xd3\xc9\xcd\xe2\xb6\xf8\xc4\xda", 6, 1),
  FloatSlider(OPACITY, 14, "\xb2\xbb\xcd\xb8\xc3\xf7\xb6\xc8",  // 不透明度
              Slider(0, 100, 0, 100, 100, 2, kPercent)),
  FloatSlider(BLUR, 24, "\xc4\xa3\xba\xfd",  // 模糊
              Slider(0, 500, 0, 100, 0, 1)),

  GroupStart(SPACING_GROUP_START, 2, "\xbc\xe4\xbe\xe0", kCollapsed),  // 间距
  Checkbox(SHOW_GUIDE, 4, "\xc6\xf4\xd3\xc3\xd6\xb8\xc4\xcf", ""),  // 启用指南
  Popup(DELAY_MODE, 3, "\xd1\xd3\xb3\xd9\xc4\xa3\xca\xbd",  // 延迟模式
        "\xd7\xd6\xb7\xfb|\xd7\xd6/\xd0\xd0", 2, 1),  // 字符|字/行
  FloatSlider(THRESHOLD_X, 5, "\xe3\xd0\xd6\xb5" "X",  // 阈值X
              Slider(0, 1000, 0, 50, 10, 2)),
  FloatSlider(THRESHOLD_Y, 6, "\xe3\xd0\xd6\xb5" "Y",  // 阈值Y
              Slider(-1000, 1000, 0, 50, 0, 2)),
  GroupEnd(SPACING_GROUP_END, 7),

  GroupStart(RANGE_GROUP_START, 9, "\xb7\xb6\xce\xa7\xd1\xa1\xd4\xf1\xc6\xf7", kCollapsed),  // 范围选择器
  Checkbox(SHOW_RANGE_GUIDE, 12, "\xc6\xf4\xd3\xc3\xb7\xb6\xce\xa7\xd6\xb8\xc4\xcf", ""),  // 启用范围指南
  FloatSlider(RANGE_START, 10, "\xb7\xb6\xce\xa7\xc6\xf0\xca\xbc",  // 范围起始
              Slider(0, 100, 0, 100, 0, 2, kPercent)),
  FloatSlider(RANGE_END, 11, "\xb7\xb6\xce\xa7\xbd\xe1\xca\xf8",  // 范围结束
              Slider(0, 100, 0, 100, 100, 2, kPercent)),
  GroupEnd(RANGE_GROUP_END, 13),

  GroupStart(STYLE_GROUP_START, 35, "\xd7\xd6\xb7\xfb\xd1\xf9\xca\xbd", kCollapsed),  // 字符样式
  Color(FILL_COLOR, 18, "\xcc\xee\xb3\xe4\xd1\xd5\xc9\xab", kOpaqueWhite),  // 填充颜色
  Button(DETECT_FILL_COLOR, 43, "\xbc\xec\xb2\xe2\xcc\xee\xb3\xe4\xd1\xd5\xc9\xab",  // 检测填充颜色
         PF_ParamFlag_SUPERVISE),
  Checkbox(AUTO_DETECT_FILL, 17, "\xd7\xd4\xb6\xaf\xbc\xec\xb2\xe2\xcc\xee\xb3\xe4\xd1\xd5\xc9\xab",  // 自动检测填充颜色
           "\xa3\xa8\xd2\xd1\xc6\xfa\xd3\xc3\xa3\xa9"),  // （已弃用）
  GroupStart(STROKE_GROUP_START, 39, "Stroke", 0),  // the one group that starts open
  FloatSlider(STROKE_WIDTH, 36, "\xbf\xed\xb6\xc8",  // 宽度
              Slider(0, 100, 0, 10, 0, 2)),
  FloatSlider(STROKE_OPACITY, 40, "\xb2\xbb\xcd\xb8\xc3\xf7\xb6\xc8",  // 不透明度
              Slider(0, 100, 0, 100, 100, 2, kPercent)),
  Color(STROKE_COLOR, 37, "\xd1\xd5\xc9\xab", kOpaqueWhite),  // 颜色
  Checkbox(STROKE_SEPARATE, 41, "", "\xb5\xa5\xb6\xc0\xc3\xe8\xb1\xdf"),  // label 单独描边
  GroupEnd(STROKE_GROUP_END, 42),
  GroupEnd(STYLE_GROUP_END, 38),

  GroupStart(HUE_GROUP_START, 25, "Hue", kCollapsed),
  Checkbox(HUE_ENABLE, 26, "Enable", ""),
  Angle(HUE_SHIFT, 27, "\xc9\xab\xcf\xe0\xc6\xab\xd2\xc6", 0),  // 色相偏移
  GroupEnd(HUE_GROUP_END, 28),

  GroupStart(UTILITY_GROUP_START, 15, "\xca\xb5\xd3\xc3\xb9\xa4\xbe\xdf", kCollapsed),  // 实用工具
  FloatSlider(RANDOM_SEED, 16, "\xcb\xe6\xbb\xfa\xd6\xd6\xd7\xd3",  // 随机种子
              Slider(0, 10000, 0, 10000, 1000, 0)),
  FloatSlider(TRACKING, 33, "\xd7\xd6\xbc\xe4\xbe\xe0",  // 字间距
              Slider(-5000, 5000, -250, 250, 0, 2)),
  Popup(TRACKING_ALIGN, 34, "\xd7\xd6\xbc\xe4\xbe\xe0\xb6\xd4\xc6\xeb",  // 字间距对齐
        "\xd7\xf3|\xd6\xd0|\xd3\xd2", 3, 1),  // 左|中|右
  Popup(FILL_RULE, 45, "\xcc\xee\xb3\xe4\xb9\xe6\xd4\xf2",  // 填充规则
        "\xb7\xc7\xc1\xe3\xc8\xc6\xca\xfd|\xc6\xe6\xc5\xbc", 2, 1),  // 非零绕数|奇偶
  GroupEnd(UTILITY_GROUP_END, 19),

  Checkbox(IS_INIT, 44, "", "Is Init", PF_ParamFlag_CANNOT_TIME_VARY),
  FloatSlider(BOUNDS_LEFT, 20, "Left", kBoundsSlider),
  FloatSlider(BOUNDS_TOP, 21, "Top", kBoundsSlider),
  FloatSlider(BOUNDS_RIGHT, 22, "Right", kBoundsSlider),
  FloatSlider(BOUNDS_BOTTOM, 23, "Bottom", kBoundsSlider),
};
// clang-format on

constexpr bool RowsFollowListOrder() {
  // Index 0 is the input layer, which has no row, so row i must declare i + 1. For example, row 0
  // is DELAY_FRAMES (1) and row 40 is BOUNDS_BOTTOM (41).
  for (size_t i = 0; i < kParamTable.size(); ++i) {
    if (kParamTable[i].index != ParamIndex(i + 1)) return false;
  }
  return true;
}

// Compares each pair once: 41 rows make 820 comparisons, all done at compile time.
constexpr bool DiskIdsAreUnique() {
  for (size_t i = 0; i < kParamTable.size(); ++i) {
    for (size_t j = i + 1; j < kParamTable.size(); ++j) {
      if (kParamTable[i].disk_id == kParamTable[j].disk_id) return false;
    }
  }
  return true;
}

constexpr bool NamesFitTheirField() {
  for (const ParamRow& row : kParamTable) {
    // size() counts bytes up to the terminator, not the characters shown. A name of exactly
    // PF_MAX_PARAM_NAME_LEN bytes still passes and leaves the field's last byte for the
    // terminator.
    if (std::string_view(row.name).size() > PF_MAX_PARAM_NAME_LEN) return false;
  }
  return true;
}

constexpr bool PopupsCountTheirChoices() {
  for (const ParamRow& row : kParamTable) {
    if (row.type != PF_Param_POPUP) continue;
    const std::string_view choices(row.text);
    // There is one more choice than there are separators: "a|b|c" has two '|' and so three
    // choices.
    const size_t separators = size_t(std::count(choices.begin(), choices.end(), '|'));
    if (separators + 1 != size_t(row.num_choices)) return false;
    // The default must name an existing choice, from 1 to num_choices.
    if (row.popup_default < 1 || row.popup_default > row.num_choices) return false;
  }
  return true;
}

// A failed check stops compilation here and shows its message.
static_assert(RowsFollowListOrder(), "row n declares parameter n + 1");
static_assert(DiskIdsAreUnique(), "saved projects find values by disk id");
static_assert(NamesFitTheirField(), "a name reaches the host as at most 31 bytes");
static_assert(PopupsCountTheirChoices(), "a popup's choice count and default match its choices");

} // namespace

// Returns the one static array, which lives for the whole program, so the record pointers to its
// strings stay valid.
const std::array<ParamRow, kDeclaredParamCount>& ParamTable() { return kParamTable; }

} // namespace ravelline
