// The effect's parameters by their index in every command's `params` array.
// The order and the disk ids are what saved projects rely on: never change them.
#pragma once

namespace ravelline {

enum ParamIndex : int {
  INPUT_LAYER = 0,
  DELAY_FRAMES = 1,
  ORDER_MODIFIER = 2,
  OPACITY = 3,
  BLUR = 4,
  SPACING_GROUP_START = 5,
  SHOW_GUIDE = 6,
  DELAY_MODE = 7,
  THRESHOLD_X = 8,
  THRESHOLD_Y = 9,
  SPACING_GROUP_END = 10,
  RANGE_GROUP_START = 11,
  SHOW_RANGE_GUIDE = 12,
  RANGE_START = 13,
  RANGE_END = 14,
  RANGE_GROUP_END = 15,
  STYLE_GROUP_START = 16,
  FILL_COLOR = 17,
  DETECT_FILL_COLOR = 18,
  AUTO_DETECT_FILL = 19,
  STROKE_GROUP_START = 20,
  STROKE_WIDTH = 21,
  STROKE_OPACITY = 22,
  STROKE_COLOR = 23,
  STROKE_SEPARATE = 24,
  STROKE_GROUP_END = 25,
  STYLE_GROUP_END = 26,
  HUE_GROUP_START = 27,
  HUE_ENABLE = 28,
  HUE_SHIFT = 29,
  HUE_GROUP_END = 30,
  UTILITY_GROUP_START = 31,
  RANDOM_SEED = 32,
  TRACKING = 33,
  TRACKING_ALIGN = 34,
  FILL_RULE = 35,
  UTILITY_GROUP_END = 36,
  IS_INIT = 37,
  BOUNDS_LEFT = 38,
  BOUNDS_TOP = 39,
  BOUNDS_RIGHT = 40,
  BOUNDS_BOTTOM = 41,
  PARAM_COUNT = 42 // the input layer and the 41 declared parameters
};

} // namespace ravelline
