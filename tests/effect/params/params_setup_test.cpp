// The parameter list as the host receives it: order, disk ids, texts (GBK
// bytes, read back as UTF-8 here), flags and settings.
#include "params/params_setup.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/param_ids.h"
#include "support/host_fixture.h"

namespace {

using namespace ravelline;

// Code page 936 bytes as UTF-8; throws on bytes that are not GBK.
std::string GbkToUtf8(const std::string& gbk) {
  // iconv takes non-const char pointers, so the input is copied. Each GBK byte yields at most 1.5
  // UTF-8 bytes (2 bytes become 3 for Chinese text, 1 stays 1 for ASCII), so twice the input
  // length plus 4 is room enough for a single call.
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == iconv_t(-1)) throw std::runtime_error("iconv cannot convert from GBK");
  std::string in = gbk;
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // The descriptor is closed before the result is checked, so it is released on the throwing path
  // as well.
  iconv_close(cd);
  if (result == size_t(-1)) throw std::runtime_error("not GBK: " + gbk);
  // out_left is the unused tail of the buffer, so this keeps only the bytes iconv wrote.
  out.resize(out.size() - out_left);
  return out;
}

// What the host must show, written from the parameter list's characters.
struct ExpectedParam {
  // The table rows below must appear in ParamIndex order from 1; the list test asserts this for
  // each row.
  ParamIndex index;
  PF_ParamType type;
  A_long disk_id;
  const char* name; // UTF-8
  PF_ParamFlags flags;
  // Empty for parameters that have no extra text; popup choices are separated by '|'.
  const char* text; // popup choices, checkbox label or button text, UTF-8
};

constexpr PF_ParamFlags kCollapsed = PF_ParamFlag_START_COLLAPSED;

// clang-format off
const ExpectedParam kExpectedParams[] = {
  {DELAY_FRAMES,        PF_Param_FLOAT_SLIDER, 1,  "延迟（帧）",        0, ""},
  {ORDER_MODIFIER,      PF_Param_POPUP,        8,  "顺序修改器",        0, "无|反转|随机|增量|由内而外|由外而内"},
  {OPACITY,             PF_Param_FLOAT_SLIDER, 14, "不透明度",          0, ""},
  {BLUR,                PF_Param_FLOAT_SLIDER, 24, "模糊",              0, ""},
  {SPACING_GROUP_START, PF_Param_GROUP_START,  2,  "间距",              kCollapsed, ""},
  {SHOW_GUIDE,          PF_Param_CHECKBOX,     4,  "启用指南",          0, ""},
  {DELAY_MODE,          PF_Param_POPUP,        3,  "延迟模式",          0, "字符|字/行"},
  {THRESHOLD_X,         PF_Param_FLOAT_SLIDER, 5,  "阈值X",             0, ""},
  {THRESHOLD_Y,         PF_Param_FLOAT_SLIDER, 6,  "阈值Y",             0, ""},
  {SPACING_GROUP_END,   PF_Param_GROUP_END,    7,  "",                  0, ""},
  {RANGE_GROUP_START,   PF_Param_GROUP_START,  9,  "范围选择器",        kCollapsed, ""},
  {SHOW_RANGE_GUIDE,    PF_Param_CHECKBOX,     12, "启用范围指南",      0, ""},
  {RANGE_START,         PF_Param_FLOAT_SLIDER, 10, "范围起始",          0, ""},
  {RANGE_END,           PF_Param_FLOAT_SLIDER, 11, "范围结束",          0, ""},
  {RANGE_GROUP_END,     PF_Param_GROUP_END,    13, "",                  0, ""},
  {STYLE_GROUP_START,   PF_Param_GROUP_START,  35, "字符样式",          kCollapsed, ""},
  {FILL_COLOR,          PF_Param_COLOR,        18, "填充颜色",          0, ""},
  {DETECT_FILL_COLOR,   PF_Param_BUTTON,       43, "",                  PF_ParamFlag_SUPERVISE, "检测填充颜色"},
  {AUTO_DETECT_FILL,    PF_Param_CHECKBOX,     17, "自动检测填充颜色",  0, "（已弃用）"},
  {STROKE_GROUP_START,  PF_Param_GROUP_START,  39, "Stroke",            0, ""},
  {STROKE_WIDTH,        PF_Param_FLOAT_SLIDER, 36, "宽度",              0, ""},
  {STROKE_OPACITY,      PF_Param_FLOAT_SLIDER, 40, "不透明度",          0, ""},
  {STROKE_COLOR,        PF_Param_COLOR,        37, "颜色",              0, ""},
  {STROKE_SEPARATE,     PF_Param_CHECKBOX,     41, "",                  0, "单独描边"},
  {STROKE_GROUP_END,    PF_Param_GROUP_END,    42, "",                  0, ""},
  {STYLE_GROUP_END,     PF_Param_GROUP_END,    38, "",                  0, ""},
  {HUE_GROUP_START,     PF_Param_GROUP_START,  25, "Hue",               kCollapsed, ""},
  {HUE_ENABLE,          PF_Param_CHECKBOX,     26, "Enable",            0, ""},
  {HUE_SHIFT,           PF_Param_ANGLE,        27, "色相偏移",          0, ""},
  {HUE_GROUP_END,       PF_Param_GROUP_END,    28, "",                  0, ""},
  {UTILITY_GROUP_START, PF_Param_GROUP_START,  15, "实用工具",          kCollapsed, ""},
  {RANDOM_SEED,         PF_Param_FLOAT_SLIDER, 16, "随机种子",          0, ""},
  {TRACKING,            PF_Param_FLOAT_SLIDER, 33, "字间距",            0, ""},
  {TRACKING_ALIGN,      PF_Param_POPUP,        34, "字间距对齐",        0, "左|中|右"},
  {FILL_RULE,           PF_Param_POPUP,        45, "填充规则",          0, "非零绕数|奇偶"},
  {UTILITY_GROUP_END,   PF_Param_GROUP_END,    19, "",                  0, ""},
  {IS_INIT,             PF_Param_CHECKBOX,     44, "",                  PF_ParamFlag_CANNOT_TIME_VARY, "Is Init"},
  {BOUNDS_LEFT,         PF_Param_FLOAT_SLIDER, 20, "Left",              0, ""},
  {BOUNDS_TOP,          PF_Param_FLOAT_SLIDER, 21, "Top",               0, ""},
  {BOUNDS_RIGHT,        PF_Param_FLOAT_SLIDER, 22, "Right",             0, ""},
  {BOUNDS_BOTTOM,       PF_Param_FLOAT_SLIDER, 23, "Bottom",            0, ""},
};

// precision is the number of decimal places shown, and percent expects PF_ValueDisplayFlag_PERCENT
// in display_flags, otherwise none.
struct ExpectedSlider {
  ParamIndex index;
  float valid_min, valid_max, slider_min, slider_max, dephault;
  A_short precision;
  bool percent;
};

// A valid range can be wider than the slider's range. For example, BLUR accepts 0 to 500 but its
// slider spans 0 to 100, and THRESHOLD_Y accepts down to -1000 while its slider starts at 0.
const ExpectedSlider kExpectedSliders[] = {
  {DELAY_FRAMES,   0,     50,    0,     50,    1,    2, false},
  {OPACITY,        0,     100,   0,     100,   100,  2, true},
  {BLUR,           0,     500,   0,     100,   0,    1, false},
  {THRESHOLD_X,    0,     1000,  0,     50,    10,   2, false},
  {THRESHOLD_Y,    -1000, 1000,  0,     50,    0,    2, false},
  {RANGE_START,    0,     100,   0,     100,   0,    2, true},
  {RANGE_END,      0,     100,   0,     100,   100,  2, true},
  {STROKE_WIDTH,   0,     100,   0,     10,    0,    2, false},
  {STROKE_OPACITY, 0,     100,   0,     100,   100,  2, true},
  {RANDOM_SEED,    0,     10000, 0,     10000, 1000, 0, false},
  {TRACKING,       -5000, 5000,  -250,  250,   0,    2, false},
  {BOUNDS_LEFT,    -1000, 1000,  -1000, 1000,  0,    2, false},
  {BOUNDS_TOP,     -1000, 1000,  -1000, 1000,  0,    2, false},
  {BOUNDS_RIGHT,   -1000, 1000,  -1000, 1000,  0,    2, false},
  {BOUNDS_BOTTOM,  -1000, 1000,  -1000, 1000,  0,    2, false},
};
// clang-format on

struct ExpectedPopup {
  ParamIndex index;
  A_short num_choices;
};

// Each count equals the number of '|'-separated choices in that popup's expected text, for example
// six for ORDER_MODIFIER.
const ExpectedPopup kExpectedPopups[] = {{ORDER_MODIFIER, 6}, {DELAY_MODE, 2}, {TRACKING_ALIGN, 3}, {FILL_RULE, 2}};

// Checks that every byte in the range is zero; the tests use it for the unused tails of fixed
// arrays and for whole records.
bool AllZero(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

class ParamsSetupTest : public ravelline_test::EffectHostTest {
 protected:
  // at() throws std::out_of_range for an index the host does not hold, which fails the test
  // instead of reading past the list.
  const minihost::EffectParam& Param(ParamIndex index) { return host.project().effect().params.at(size_t(index)); }
};

TEST_F(ParamsSetupTest, DeclaresFortyOneParametersAndCountsTheInputLayer) {
  // Keeping only entry 0 lets the set-up command declare every parameter afresh.
  host.project().effect().params.resize(1); // the host's input layer only
  host.PrepareCommandRecords();
  host.call_log().Enable(true);
  ASSERT_EQ(host.SendCommand(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  // num_params is 42 because it counts the input layer along with the 41 declared parameters.
  EXPECT_EQ(host.out_data().num_params, 42);
  EXPECT_EQ(host.project().effect().params.size(), 42u);
  const auto calls = host.call_log().Entries();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "add_param"), 41);
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, 1), 0); // set-up needs no suite
}

TEST_F(ParamsSetupTest, ListShowsEveryParameterInOrderWithItsDiskIdTextsAndFlags) {
  // Entry 0 is the input layer, so the table covers indices 1 through PARAM_COUNT - 1.
  ASSERT_EQ(std::size(kExpectedParams), size_t(PARAM_COUNT - 1));
  for (size_t i = 0; i < std::size(kExpectedParams); ++i) {
    const ExpectedParam& expected = kExpectedParams[i];
    ASSERT_EQ(expected.index, ParamIndex(i + 1)); // the expectations themselves are in list order
    const minihost::EffectParam& param = Param(expected.index);
    SCOPED_TRACE("parameter " + std::to_string(expected.index) + " " + expected.name);
    EXPECT_EQ(param.def.param_type, expected.type);
    EXPECT_EQ(param.def.uu.id, expected.disk_id);
    // The host holds GBK bytes, so names are converted before comparison; a byte sequence that is
    // not GBK throws and the test reports that exception.
    EXPECT_EQ(GbkToUtf8(param.name), expected.name);
    EXPECT_EQ(param.def.flags, expected.flags);
    EXPECT_EQ(param.def.ui_flags, 0);
    EXPECT_EQ(GbkToUtf8(param.choices_or_label), expected.text);
    // Name bytes after the terminator stay zero.
    const size_t length = strnlen(param.def.name, sizeof(param.def.name));
    ASSERT_LT(length, sizeof(param.def.name));
    EXPECT_TRUE(AllZero(param.def.name + length, sizeof(param.def.name) - length));
  }
}

TEST_F(ParamsSetupTest, FloatSlidersCarryTheirRangesDefaultsAndPrecision) {
  for (const ExpectedSlider& expected : kExpectedSliders) {
    SCOPED_TRACE("parameter " + std::to_string(expected.index));
    const PF_FloatSliderDef& fs = Param(expected.index).def.u.fs_d;
    EXPECT_EQ(fs.valid_min, expected.valid_min);
    EXPECT_EQ(fs.valid_max, expected.valid_max);
    EXPECT_EQ(fs.slider_min, expected.slider_min);
    EXPECT_EQ(fs.slider_max, expected.slider_max);
    EXPECT_EQ(fs.dephault, expected.dephault);
    // The current value starts at the default, so a fresh slider shows its default.
    EXPECT_EQ(fs.value, double(expected.dephault));
    EXPECT_EQ(fs.precision, expected.precision);
    EXPECT_EQ(fs.display_flags, expected.percent ? PF_ValueDisplayFlag_PERCENT : 0);
    // Both sides are the same float literal, so an exact comparison is sound here.
    EXPECT_EQ(fs.curve_tolerance, 0.05f);
    EXPECT_EQ(fs.phase, 0.0);
    EXPECT_EQ(fs.fs_flags, 0);
    EXPECT_EQ(fs.useExponent, 0);
    EXPECT_EQ(fs.exponent, 0.0f);
    EXPECT_TRUE(AllZero(fs.value_desc, sizeof(fs.value_desc)));
  }
  // The count ties the slider table to the declared list, so a float slider missing from
  // kExpectedSliders fails here.
  const auto& params = host.project().effect().params;
  EXPECT_EQ(std::count_if(params.begin(), params.end(),
                          [](const auto& p) { return p.def.param_type == PF_Param_FLOAT_SLIDER; }),
            long(std::size(kExpectedSliders)));
}

TEST_F(ParamsSetupTest, PopupsOfferTheirChoicesWithTheFirstSelected) {
  for (const ExpectedPopup& expected : kExpectedPopups) {
    SCOPED_TRACE("parameter " + std::to_string(expected.index));
    const PF_PopupDef& pd = Param(expected.index).def.u.pd;
    EXPECT_EQ(pd.num_choices, expected.num_choices);
    // Popup values count from 1, so 1 selects the first choice in the list.
    EXPECT_EQ(pd.dephault, 1);
    EXPECT_EQ(pd.value, 1);
  }
}

TEST_F(ParamsSetupTest, CheckboxesStartOffAndColoursStartOpaqueWhite) {
  for (ParamIndex index : {SHOW_GUIDE, SHOW_RANGE_GUIDE, AUTO_DETECT_FILL, STROKE_SEPARATE, HUE_ENABLE, IS_INIT}) {
    SCOPED_TRACE("checkbox " + std::to_string(index));
    EXPECT_EQ(Param(index).def.u.bd.value, 0);
    EXPECT_EQ(Param(index).def.u.bd.dephault, 0);
  }
  for (ParamIndex index : {FILL_COLOR, STROKE_COLOR}) {
    SCOPED_TRACE("colour " + std::to_string(index));
    for (const PF_Pixel& pixel : {Param(index).def.u.cd.value, Param(index).def.u.cd.dephault}) {
      EXPECT_EQ(pixel.alpha, 255);
      EXPECT_EQ(pixel.red, 255);
      EXPECT_EQ(pixel.green, 255);
      EXPECT_EQ(pixel.blue, 255);
    }
  }
  // The button and the angle are checked only for a starting value of zero, plus the angle's
  // default.
  EXPECT_EQ(Param(DETECT_FILL_COLOR).def.u.button_d.value, 0);
  EXPECT_EQ(Param(HUE_SHIFT).def.u.ad.value, 0);
  EXPECT_EQ(Param(HUE_SHIFT).def.u.ad.dephault, 0);
}

// Of the six group starts in the list, only Stroke lacks the collapsed flag. Comparing raw bytes
// with "Stroke" works because the name is ASCII, whose bytes are the same in GBK.
TEST_F(ParamsSetupTest, OnlyTheStrokeGroupStartsOpen) {
  int collapsed = 0;
  for (const auto& param : host.project().effect().params) {
    if (param.def.param_type != PF_Param_GROUP_START) continue;
    const bool is_stroke = param.name == "Stroke";
    EXPECT_EQ((param.def.flags & PF_ParamFlag_START_COLLAPSED) != 0, !is_stroke) << param.name;
    collapsed += !is_stroke;
  }
  EXPECT_EQ(collapsed, 5);
}

// Every record starts zero-filled: outside the fields its type sets, nothing.
TEST(ParamDefFromRowTest, LeavesEveryOtherFieldZero) {
  for (const ParamRow& row : ParamTable()) {
    SCOPED_TRACE("parameter " + std::to_string(row.index));
    PF_ParamDef def = ParamDefFromRow(row);
    def.uu.id = 0;
    def.param_type = 0;
    def.flags = 0;
    std::memset(def.name, 0, sizeof(def.name));
    // Group starts, group ends and the angle fall through to default. For those types, only the
    // id, type, flags and name set above are expected to be set.
    switch (row.type) {
    case PF_Param_FLOAT_SLIDER: {
      PF_FloatSliderDef& fs = def.u.fs_d;
      fs.value = 0;
      fs.valid_min = fs.valid_max = fs.slider_min = fs.slider_max = fs.dephault = 0;
      fs.precision = fs.display_flags = 0;
      fs.curve_tolerance = 0;
      break;
    }
    case PF_Param_POPUP:
      def.u.pd = PF_PopupDef{};
      break;
    case PF_Param_CHECKBOX:
      // The checkbox label and the button text are held as pointers, so clearing the pointer is
      // enough to zero them.
      def.u.bd.u.nameptr = nullptr;
      break;
    case PF_Param_COLOR:
      def.u.cd = PF_ColorDef{};
      break;
    case PF_Param_BUTTON:
      def.u.button_d.u.namesptr = nullptr;
      break;
    default:
      break;
    }
    EXPECT_TRUE(AllZero(&def, sizeof(def)));
  }
}

struct NameCase {
  size_t length;
  size_t kept;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class ParamNameBoundTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ParamNameBoundTest, KeepsAtMost31BytesAndATerminator) {
  std::string name(GetParam().length, ' ');
  for (size_t i = 0; i < name.size(); ++i) name[i] = char('A' + i % 26);
  // A group start is used because, per the zero-fill test, that type sets nothing in the union.
  // The row's index and disk id do not affect the name.
  ParamRow row{DELAY_FRAMES, PF_Param_GROUP_START, 99, name.c_str()};

  const PF_ParamDef def = ParamDefFromRow(row);

  // A 40-byte name keeps "A" through "Z" and then "A" through "E", which is 31 bytes, followed by
  // a terminator.
  EXPECT_EQ(std::string(def.name, GetParam().kept), name.substr(0, GetParam().kept));
  EXPECT_EQ(strnlen(def.name, sizeof(def.name)), GetParam().kept);
}

// The cases 31 and 32 bracket the bound: a 32-byte name loses its last byte so that the terminator
// fits in the array.
INSTANTIATE_TEST_SUITE_P(Lengths, ParamNameBoundTest,
                         ::testing::Values(NameCase{0, 0}, NameCase{16, 16}, NameCase{31, 31}, NameCase{32, 31},
                                           NameCase{40, 31}));

class ParamsSetupRefusalTest : public ravelline_test::EffectHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(ParamsSetupRefusalTest, StopsAtTheNthRefusalAndLeavesNumParams) {
  const int nth = GetParam();
  auto& params = host.project().effect().params;
  params.resize(1); // the host's input layer only
  host.PrepareCommandRecords();
  // Setting num_params to 7 beforehand shows that a refused set-up never writes that field.
  host.out_data().num_params = 7;
  host.call_log().Enable(true);
  // With nth equal to 1, the very first declaration is refused and only the input layer remains.
  host.faults().FailCall("add_param", PF_Err_OUT_OF_MEMORY, nth);

  EXPECT_EQ(host.SendCommand(PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);

  const auto calls = host.call_log().Entries();
  // The refused call is logged too, so nth calls are seen, and the count shows that set-up stops
  // after the first refusal.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "add_param"), nth);
  EXPECT_EQ(params.size(), size_t(nth)); // input layer and the nth - 1 accepted
  EXPECT_EQ(host.out_data().num_params, 7);
}

// The cases cover refusing the first, second, a middle and the last of the 41 declarations.
INSTANTIATE_TEST_SUITE_P(Declarations, ParamsSetupRefusalTest, ::testing::Values(1, 2, 21, 41));

} // namespace
