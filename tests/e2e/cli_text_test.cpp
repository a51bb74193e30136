// Text as a new user writes it: Chinese and emoji render, a character no font
// has is named, font styles are checked, font errors name the scene file, a
// line wider than the composition is cut at its edges, an older scene's
// frame_margin is ignored with a warning, and paragraph text wraps inside
// its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli_tool_runner.h"
#include "minihost/text/text_layout.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/run/text_coverage.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// The columns and rows of a frame's lit pixels.
struct LitSpan {
  // The bounds start inverted so that the first lit pixel sets all four. A frame with nothing lit
  // keeps max_x at -1 and count at 0.
  int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
  long count = 0;
};

// Scans every pixel of the PNG. A pixel is lit when its brightest channel is at least 64, so a
// dark background and faint edges are left out; for example (70, 10, 10) is lit and (63, 63, 63)
// is not.
LitSpan LitPixels(const std::filesystem::path& png) {
  const auto image = ravelline_render::ReadPng(png);
  const PF_EffectWorld view = image->View();
  LitSpan span;
  for (A_long y = 0; y < view.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(view, y);
    for (A_long x = 0; x < view.width; ++x) {
      if (std::max({row[x].red, row[x].green, row[x].blue}) < 64) continue;
      span.min_x = std::min(span.min_x, int(x));
      span.max_x = std::max(span.max_x, int(x));
      span.min_y = std::min(span.min_y, int(y));
      span.max_y = std::max(span.max_y, int(y));
      ++span.count;
    }
  }
  return span;
}

// Builds a 400 by 300 single-layer scene. The layer text is spliced in unchanged, so it must be a
// complete JSON object.
std::string Scene(const std::string& layer) {
  return R"({"composition": {"width": 400, "height": 300, "frame_rate": 10, "duration": 0.2},
             "layer": )" +
         layer + R"(, "effect": {"DELAY_FRAMES": 0}})";
}

// Writes the scene as scene.json in the scratch directory and renders two frames into scratch/out
// without video, with `more` placed after the fixed arguments. Tests that reuse one scratch
// directory overwrite both scene.json and the frames from the earlier run.
ravelline_test::ToolRun Render(const ScratchDir& scratch, const std::string& scene_text,
                               std::vector<std::string> more = {}) {
  const auto scene = scratch.Write("scene.json", scene_text);
  std::vector<std::string> args{scene.string(), "-o", (scratch / "out").string(), "--video", "none", "--frames", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return RunTool(args, scratch);
}

// Counts newline characters, so a final line without a newline is not counted.
size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(CliTextTest, ChineseAndEmojiRenderWithoutAWord) {
  ScratchDir scratch;
  // The run uses -q, and the test expects stderr to be empty.
  const auto run = Render(scratch, Scene(R"({"text": "你好世界 🦄", "font_size": 64})"), {"-q"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const LitSpan lit = LitPixels(scratch / "out" / FrameName(2));
  // At font size 64, more than 2000 lit pixels and a lit width above 4 * 64 = 256 pixels show that
  // the characters were really drawn.
  EXPECT_GT(lit.count, 2000);
  EXPECT_GT(lit.max_x - lit.min_x, 4 * 64) << "five characters side by side";
}

TEST(CliTextTest, ACharacterNoFontHasIsNamedOnceAndTheRenderGoesOn) {
  ScratchDir scratch;
  // U+0378 occurs twice here. The quiet run must still exit 0, print nothing and write the frame.
  const auto run = Render(scratch, Scene(R"({"text": "a\u0378b\u0378c", "font_size": 64})"), {"-q"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::filesystem::exists(scratch / "out" / FrameName(2)));

  // The same scene without -q has to warn, and its first stderr line is compared exactly.
  const auto loud = Render(scratch, Scene(R"({"text": "a\u0378b\u0378c", "font_size": 64})"));
  EXPECT_EQ(loud.exit_code, 0) << loud.err;
  const std::string expected = "ravelline-render: warning: " + (scratch / "scene.json").string() +
                               ": layer.text: no installed font has U+0378 (\u0378); it shows as a missing-glyph box\n";
  EXPECT_EQ(loud.err.substr(0, loud.err.find('\n') + 1), expected);
  // The search for a second "U+0378" starts one character past the first match, so a character
  // that occurs twice in the text must be named only once.
  EXPECT_EQ(loud.err.find("U+0378", loud.err.find("U+0378") + 1), std::string::npos) << "named once: " << loud.err;
}

// A control character other than a line break is drawn as a missing-glyph
// box, and said as one; line breaks are the layout's and draw nothing.
TEST(CliTextTest, ControlCharactersOtherThanLineBreaksAreNamedAsBoxes) {
  struct Case {
    const char* name;
    const char* text;  // JSON string contents
    const char* named; // the warning's character, empty: no warning
  };
  // Line feed, carriage return, line tabulation, next line and record separator expect no warning.
  // The other four cases expect the missing-glyph box warning.
  const Case cases[] = {
      {"StartOfHeading", R"(a\u0001b)", R"(U+0001 (\u0001))"},
      {"Tab", R"(a\tb)", R"(U+0009 (\t))"},
      {"Delete", R"(a\u007fb)", R"(U+007F (\u007f))"},
      {"C1Control", R"(a\u0086b)", R"(U+0086 (\u0086))"},
      {"LineFeed", R"(a\nb)", ""},
      {"CarriageReturn", R"(a\rb)", ""},
      {"LineTabulation", R"(a\u000bb)", ""},
      {"NextLine", R"(a\u0085b)", ""},
      {"RecordSeparator", R"(a\u001eb)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    // The case text goes between JSON quotes as it stands; its backslash escapes are raw in C++,
    // so the scene's JSON parser decodes them.
    const auto run = Render(scratch, Scene(std::string(R"({"text": ")") + c.text + R"(", "font_size": 48})"));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (std::string(c.named).empty()) {
      // In these cases any "warning" anywhere on stderr fails the test.
      EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
      continue;
    }
    const std::string expected = "ravelline-render: warning: " + (scratch / "scene.json").string() +
                                 ": layer.text: " + c.named +
                                 " is a control character, which no font draws; it shows as a " + "missing-glyph box\n";
    // Only the first stderr line is compared, up to and including its newline.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), expected);
  }
}

TEST(CliTextTest, ManyMissingCharactersAreCountedAfterTheFirstFew) {
  ScratchDir scratch;
  // Twelve characters unassigned in Unicode 15, from gaps in the Greek and Armenian blocks.
  const std::string text = R"(\u0378\u0379\u0380\u0381\u0382\u0383\u038b\u038d\u03a2\u0530\u0557\u0558)";
  const auto run = Render(scratch, Scene(R"({"text": ")" + text + R"(", "font_size": 32})"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  size_t warnings = 0;
  // Counts each occurrence of "warning:" by restarting the search one character past the previous
  // match.
  for (size_t at = run.err.find("warning:"); at != std::string::npos; at = run.err.find("warning:", at + 1)) ++warnings;
  // Expects one line per named character up to kMaxMissingCharacterLines, plus one summary line
  // that counts the rest. U+0383, the sixth character, must be among those named, and the summary
  // must report 4 more.
  EXPECT_EQ(warnings, ravelline_render::kMaxMissingCharacterLines + 1) << run.err;
  EXPECT_NE(run.err.find("U+0383"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("and 4 more characters that no installed font has"), std::string::npos) << run.err;
}

// A font error case: the scene, and the pieces the tool's single error line must contain.
struct FontRefusal {
  const char* name;
  std::string scene;
  std::vector<std::string> parts; // of the one error line
};

void PrintTo(const FontRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class CliFontRefusalTest : public ::testing::TestWithParam<FontRefusal> {};

TEST_P(CliFontRefusalTest, EndsWithOneLineNamingTheSceneFileAndTheKey) {
  ScratchDir scratch;
  // A text file with a .ttf name: a path that exists but holds no font.
  const std::string not_a_font = scratch.Write("notes.ttf", "plain text\n").string();
  std::string scene = GetParam().scene;
  // Swaps the 7-character {notes} placeholder for that file's path. Scenes without the placeholder
  // are used as they are.
  if (const size_t at = scene.find("{notes}"); at != std::string::npos) scene.replace(at, 7, not_a_font);
  const auto run = Render(scratch, scene, {"-q"});
  // A refused font must exit with code 2 and print exactly one stderr line. That line starts with
  // the tool's name and the scene path; rfind at position 0 works as a starts-with test.
  EXPECT_EQ(run.exit_code, 2) << run.err;
  ASSERT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_EQ(run.err.rfind("ravelline-render: " + (scratch / "scene.json").string() + ": ", 0), 0u) << run.err;
  for (const std::string& part : GetParam().parts) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
}

// UnknownStyle expects the error to list the styles the family does have, such as "Book" and "Bold
// Oblique". LayerOfAScene checks that the key is named layers[0].font in a scene of layers.
const FontRefusal kFontRefusals[] = {
    {"UnknownStyle",
     Scene(R"({"font": "DejaVu Sans:blod"})"),
     {"layer.font: font \"DejaVu Sans:blod\"", "has no style \"blod\"", "Book", "Bold Oblique"}},
    {"StyleTheFamilyLacks", Scene(R"({"font": "DejaVu Serif:light"})"), {"layer.font:", "\"light\"", "Bold Italic"}},
    {"PathThatIsNotAFont", Scene(R"({"font": "{notes}"})"), {"layer.font: font file", "is not a font"}},
    {"LayerOfAScene",
     R"({"composition": {"duration": 0.2}, "layers": [{"name": "t", "font": "DejaVu Sans:blod"}]})",
     {"layers[0].font:", "has no style \"blod\""}},
    {"FamilyMissing", Scene(R"({"font": "No Such Family Anywhere"})"), {"layer.font: font", "not found"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliFontRefusalTest, ::testing::ValuesIn(kFontRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A line far wider than the composition renders as the host draws it: in the
// composition's frame, cut at both of its edges.
TEST(CliTextTest, ALineFarWiderThanTheCompositionRendersCutAtItsEdges) {
  // 5000 glyphs at size 96 are far wider than the 400-pixel frame.
  const std::string line = std::string(5000, 'x');
  const struct {
    const char* what;
    std::string scene;
  } cases[] = {
      {"a scene of one layer", Scene(R"({"text": ")" + line + R"(", "font_size": 96})")},
      {"a layer with an effect in a scene of layers",
       R"({"composition": {"width": 400, "height": 300, "duration": 0.2},
           "layers": [{"name": "t", "text": ")" +
           line + R"(", "font_size": 96, "effects": [{"DELAY_FRAMES": 0}]}]})"},
  };
  for (const auto& c : cases) {
    ScratchDir scratch;
    const auto run = Render(scratch, c.scene, {"-q"});
    ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    const LitSpan lit = LitPixels(scratch / "out" / FrameName(2));
    // Lit pixels must reach both column 0 and column 399, the two edges of the 400-pixel frame.
    EXPECT_EQ(lit.min_x, 0) << c.what;
    EXPECT_EQ(lit.max_x, 399) << c.what;
  }
}

// frame_margin has nothing left to do: a scene that sets it on a text layer
// renders as it would without it, and gets one warning line for each layer
// that sets it, naming where the value comes from.
TEST(CliTextTest, FrameMarginIsIgnoredWithAWarning) {
  // Only "deep" in the precomposition and "sub", the third top-level layer, set frame_margin. That
  // gives two warnings, and their paths follow the JSON nesting: layers[2] and
  // compositions.inner.layers[0].
  const std::string layers = R"({"composition": {"width": 400, "height": 300, "duration": 0.2},
      "compositions": {"inner": {"width": 200, "height": 100, "duration": 0.2,
                                 "layers": [{"name": "deep", "text": "B", "frame_margin": 8}]}},
      "layers": [{"name": "title", "text": "A", "font_size": 60, "effects": [{}]},
                 {"name": "box", "type": "precomp", "composition": "inner"},
                 {"name": "sub", "text": "C", "frame_margin": 30}]})";
  const struct {
    const char* what;
    std::string scene;
    std::vector<std::string> more;
    std::vector<std::string> warnings; // the JSON paths named, in order
  } cases[] = {
      {"the single layer", Scene(R"({"text": "Hi", "frame_margin": 10})"), {}, {"scene.json: layer.frame_margin"}},
      {"set on the command line",
       Scene(R"({"text": "Hi"})"),
       {"--set", "layer.frame_margin=10"},
       {"--set layer.frame_margin=10: layer.frame_margin"}},
      {"layers of a scene and of its precomposition",
       layers,
       {},
       {"scene.json: layers[2].frame_margin", "scene.json: compositions.inner.layers[0].frame_margin"}},
      {"none", Scene(R"({"text": "Hi"})"), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    const auto run = Render(scratch, c.scene, c.more);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // `at` only moves forward, so the expected warnings must appear in the order listed. Each one
    // must contain its path followed by ": ignored:".
    size_t at = 0;
    for (const std::string& path : c.warnings) {
      at = run.err.find("ravelline-render: warning: ", at);
      ASSERT_NE(at, std::string::npos) << path << " in " << run.err;
      const size_t end = run.err.find('\n', at);
      const std::string warning = run.err.substr(at, end - at);
      EXPECT_NE(warning.find(path + ": ignored:"), std::string::npos) << warning;
      at = end;
    }
    // Nothing may mention frame_margin after the last expected warning. In the "none" case `at`
    // stays at 0, so the key must not appear anywhere on stderr.
    EXPECT_EQ(run.err.find("frame_margin", at), std::string::npos) << "no more warnings: " << run.err;
  }

  // The same scene renders the same frame with and without the key.
  ScratchDir with, without;
  ASSERT_EQ(Render(with, Scene(R"({"text": "Hi", "frame_margin": 10})"), {"-q"}).exit_code, 0);
  ASSERT_EQ(Render(without, Scene(R"({"text": "Hi"})"), {"-q"}).exit_code, 0);
  // The two PNG files must be identical byte for byte.
  EXPECT_EQ(ReadWholeFile(with / "out" / FrameName(2)), ReadWholeFile(without / "out" / FrameName(2)));
}

TEST(CliTextTest, ParagraphTextWrapsInsideItsBoxWhereLongPointTextRunsOff) {
  const std::string text =
      "A paragraph of some length runs on and on across the frame, past its right edge, unless its layer gives it "
      "a box to wrap in; then it breaks into lines between its words and stays inside.";
  ScratchDir scratch;
  // With no box the text is a single point-text line, so its lit pixels reach x 390 or beyond in
  // the 400-wide frame.
  const auto point =
      Render(scratch, Scene(R"({"text": ")" + text + R"(", "font_size": 24, "justification": "left"})"), {"-q"});
  ASSERT_EQ(point.exit_code, 0) << point.err;
  const LitSpan long_line = LitPixels(scratch / "out" / FrameName(2));
  EXPECT_GE(long_line.max_x, 390) << "the point text runs off the right edge";

  // Reuses the scratch directory, overwriting scene.json and frame 2. --save-project writes the
  // scene back out so that the box can be checked as saved.
  const auto boxed = Render(
      scratch, Scene(R"({"text": ")" + text + R"(", "font_size": 24, "justification": "left", "box": [240, 200]})"),
      {"-q", "--save-project", (scratch / "saved.json").string()});
  ASSERT_EQ(boxed.exit_code, 0) << boxed.err;
  const LitSpan paragraph = LitPixels(scratch / "out" / FrameName(2));
  // The box spans x 80 to 320 and y 50 to 250 about the composition's centre.
  EXPECT_GE(paragraph.min_x, 80);
  EXPECT_LE(paragraph.max_x, 320);
  EXPECT_GE(paragraph.min_y, 50);
  EXPECT_LE(paragraph.max_y, 250);
  // More than 5 * 24 = 120 pixels from the top lit row to the bottom one means several lines of
  // 24-point text.
  EXPECT_GT(paragraph.max_y - paragraph.min_y, 5 * 24) << "several lines";
  const auto saved = nlohmann::json::parse(ReadWholeFile(scratch / "saved.json"));
  // The box must be saved as given.
  EXPECT_EQ(saved["layer"]["box"], nlohmann::json::array({240, 200}));
}

TEST(CliTextTest, ABoxTooSmallForItsTextNamesTheLayerAndTheLinesLeftOut) {
  const std::string quote =
      "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly and a wizard's job "
      "is to vex chumps quickly in fog";
  // The host's own count of the lines the quote wraps into, and of those a box 120 pixels tall holds.
  minihost::Layer layer;
  layer.text = quote;
  layer.font_size = 32;
  // A box 100000 pixels tall holds every line, so this counts all the lines the quote wraps into
  // at width 360.
  layer.box = std::array<double, 2>{360, 100000};
  const size_t lines = minihost::LayoutText(layer).lines.size();
  layer.box = std::array<double, 2>{360, 120};
  const size_t shown = minihost::LayoutText(layer).lines.size();
  ASSERT_LT(shown, lines);
  // The expected text is built from the layout's own counts. For example, if 7 lines wrap and 3
  // fit, it reads "4 of the 7 lines of its text lie below the box".
  const std::string count =
      std::to_string(lines - shown) + " of the " + std::to_string(lines) + " lines of its text lie below the box";

  // The same key text goes into both cases. The second case's layer name holds a JSON "\n", which
  // the warning must show escaped as \\n inside quotes.
  const std::string text = R"("text": ")" + quote + R"(", "font_size": 32)";
  const struct {
    const char* what;
    std::string scene;
    std::string warning_start; // after the scene file's name
  } cases[] = {
      {"a scene of one layer", Scene("{" + text + R"(, "box": [360, 120]})"), ": layer.box: " + count},
      {"a named layer of a scene of layers, its name escaped",
       R"({"composition": {"width": 400, "height": 300, "duration": 0.2},
           "layers": [{"name": "Quote\nof the day", )" +
           text + R"(, "box": [360, 120], "effects": [{}]}]})",
       ": layers[0].box: layer \"Quote\\nof the day\": " + count},
  };
  for (const auto& c : cases) {
    ScratchDir scratch;
    const auto run = Render(scratch, c.scene);
    EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    const std::string expected = "ravelline-render: warning: " + (scratch / "scene.json").string() + c.warning_start;
    EXPECT_EQ(run.err.rfind(expected, 0), 0u) << c.what << ": " << run.err;
    // A second "warning:" after the first one means there was more than one warning.
    EXPECT_EQ(run.err.find("warning:", run.err.find("warning:") + 1), std::string::npos)
        << c.what << ": one warning: " << run.err;
    // The same first line must also say that the lines "are not drawn".
    EXPECT_NE(run.err.substr(0, run.err.find('\n')).find("are not drawn"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(scratch / "out" / FrameName(2))) << c.what;
  }
  // A box that holds the whole text says nothing.
  ScratchDir scratch;
  // A box 1000 tall holds every line, so the run must not warn.
  const auto fits = Render(scratch, Scene("{" + text + R"(, "box": [360, 1000]})"));
  EXPECT_EQ(fits.exit_code, 0) << fits.err;
  EXPECT_EQ(fits.err.find("warning:"), std::string::npos) << fits.err;
}

TEST(CliTextTest, ADirectionIsAutoLtrOrRtl) {
  for (const char* direction : {"auto", "ltr", "rtl"}) {
    ScratchDir scratch;
    const auto run =
        Render(scratch, Scene(R"({"text": "שלום Hello", "direction": ")" + std::string(direction) + R"("})"),
               {"-q", "--save-project", (scratch / "saved.json").string()});
    EXPECT_EQ(run.exit_code, 0) << direction << ": " << run.err;
    const auto saved = nlohmann::json::parse(ReadWholeFile(scratch / "saved.json"));
    // "auto" is the default and is left out of the saved project. "ltr" and "rtl" must be saved as
    // given.
    if (std::string(direction) == "auto") {
      EXPECT_FALSE(saved["layer"].contains("direction")) << "the default is not written";
    } else {
      EXPECT_EQ(saved["layer"]["direction"], direction);
    }
  }
  ScratchDir scratch;
  const auto run = Render(scratch, Scene(R"({"direction": "right"})"), {"-q"});
  // An unknown direction exits with code 2, and the message lists the allowed values and quotes
  // the string it got.
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("layer.direction: expected \"auto\", \"ltr\" or \"rtl\", got the string \"right\""),
            std::string::npos)
      << run.err;
}

TEST(CliTextTest, ABoxMustBeTwoSizes) {
  // Four boxes that are refused: a zero width, a single number, a string, and [100, 40000]. Each
  // must exit with code 2 and print one line naming layer.box.
  for (const std::string box : {"[0, 10]", "[100]", "\"wide\"", "[100, 40000]"}) {
    ScratchDir scratch;
    const auto run = Render(scratch, Scene(R"({"box": )" + box + "}"), {"-q"});
    EXPECT_EQ(run.exit_code, 2) << box << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("layer.box"), std::string::npos) << box << ": " << run.err;
  }
}

} // namespace
