// Transparent compositions: straight-alpha PNG frames, and videos that keep
// the frames' alpha (mov, webm) or its binary form (gif), read back with
// ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/output/ffmpeg_encoders.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFrames = 4;

// Letters that grow into place with motion blur while they fade in: every
// frame has transparent, partly covered and fully covered pixels.
constexpr const char* kTitle = R"({
  "composition": {"width": 160, "height": 90, "frame_rate": 10, "duration": 0.4, "background": "transparent",
                  "motion_blur": true},
  "layer": {"text": "Ab", "font_size": 60, "position": [40, 68], "motion_blur": true,
            "scale": {"keyframes": [[0, [60, 60]], [0.3, [100, 100]]]}},
  "effect": {"FILL_COLOR": "#ffd166", "IS_INIT": true, "DELAY_FRAMES": 1,
             "OPACITY": {"keyframes": [[0, 70], [0.2, 100]]}}})";
constexpr PF_Pixel8 kFill{255, 0xff, 0xd1, 0x66};

std::vector<std::string> Render(const ScratchDir& scratch, const std::string& dir, std::vector<std::string> extra) {
  const auto scene = scratch.Write("title.json", kTitle);
  std::vector<std::string> args{scene.string(), "-o", (scratch / dir).string(), "-q"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

PF_Pixel8 At(const minihost::WorldBuffer& image, int x, int y) { return minihost::PixelRow8(image.View(), y)[x]; }

TEST(CliAlphaTest, PartlyCoveredPixelsKeepTheirStraightColour) {
  ScratchDir scratch;
  const auto run = RunTool(Render(scratch, "out", {"--video", "none"}), scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (int frame = 1; frame <= kFrames; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const auto image = ravelline_render::ReadPng(scratch / "out" / FrameName(frame));
    int clear = 0, partial = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const PF_Pixel8 p = At(*image, x, y);
        if (p.alpha == 0) {
          ++clear;
          ASSERT_EQ(p.red + p.green + p.blue, 0) << x << "," << y << ": transparent black";
          continue;
        }
        partial += p.alpha < 255;
        // The letters' one colour, however little of a pixel they cover: a
        // premultiplied or unpremultiplied round trip would shift faint edges.
        ASSERT_EQ(std::tie(p.red, p.green, p.blue), std::tie(kFill.red, kFill.green, kFill.blue))
            << x << "," << y << " alpha " << int(p.alpha);
      }
    }
    EXPECT_GT(clear, kWidth * kHeight / 2);
    EXPECT_GT(partial, 300);
  }
}

TEST(CliAlphaTest, ATransparentFrameOverTheBackgroundIsTheOpaqueFrame) {
  ScratchDir scratch;
  const PF_Pixel8 background{255, 30, 60, 90};
  ASSERT_EQ(RunTool(Render(scratch, "clear", {"--video", "none", "--set", "BLUR=3"}), scratch).exit_code, 0);
  ASSERT_EQ(RunTool(Render(scratch, "opaque",
                           {"--video", "none", "--set", "BLUR=3", "--set", "composition.background=#1e3c5a"}),
                    scratch)
                .exit_code,
            0);
  for (int frame = 1; frame <= kFrames; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const auto clear = ravelline_render::ReadPng(scratch / "clear" / FrameName(frame));
    const auto opaque = ravelline_render::ReadPng(scratch / "opaque" / FrameName(frame));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const PF_Pixel8 c = At(*clear, x, y);
        const PF_Pixel8 o = At(*opaque, x, y);
        const auto over = [&](int fg, int bg) { return (fg * c.alpha + bg * (255 - c.alpha) + 127) / 255; };
        // Both frames round once more than the composite: one step apart at most.
        ASSERT_LE(std::abs(over(c.red, background.red) - o.red), 1) << x << "," << y;
        ASSERT_LE(std::abs(over(c.green, background.green) - o.green), 1) << x << "," << y;
        ASSERT_LE(std::abs(over(c.blue, background.blue) - o.blue), 1) << x << "," << y;
      }
    }
  }
}

// ffmpeg's tools, run as the tool runs ffmpeg: an argument vector, no shell.
std::string Ffmpeg(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  const ravelline_render::ProgramOutput output = ravelline_render::RunForOutput(args);
  EXPECT_TRUE(ravelline_render::ExitedWithZero(output.status)) << args.back();
  return output.out;
}

// Every frame of an image or a video, decoded by ffmpeg into raw `output`
// options ("-pix_fmt rgba", say).
std::string Decoded(const std::string& ffmpeg, const std::vector<std::string>& decoder,
                    const std::filesystem::path& file, const std::vector<std::string>& output) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin"};
  args.insert(args.end(), decoder.begin(), decoder.end());
  args.insert(args.end(), {"-i", file.string()});
  args.insert(args.end(), output.begin(), output.end());
  args.insert(args.end(), {"-f", "rawvideo", "-"});
  return Ffmpeg(ffmpeg, args);
}

// The alpha planes, 8 bits a pixel.
std::string AlphaPlanes(const std::string& ffmpeg, const std::vector<std::string>& decoder,
                        const std::filesystem::path& file) {
  return Decoded(ffmpeg, decoder, file, {"-vf", "alphaextract", "-pix_fmt", "gray"});
}

// The pictures, 8-bit RGBA.
std::string DecodedFrames(const std::string& ffmpeg, const std::vector<std::string>& decoder,
                          const std::filesystem::path& file) {
  return Decoded(ffmpeg, decoder, file, {"-pix_fmt", "rgba"});
}

struct AlphaVideo {
  const char* format;
  const char* encoder;
  std::vector<std::string> decoder; // before -i: ffmpeg's own VP9 decoder drops the alpha
  const char* probed;               // what ffprobe must report of the stream
  int max_error;                    // alpha steps, of 255
  double mean_error;
};

void PrintTo(const AlphaVideo& video, std::ostream* out) { *out << video.format; }

// ProRes 4444 codes alpha without loss; what remains is ffmpeg's scaling of
// 8-bit alpha to 10 bits for the encoder and of the decoded 12 bits back to
// 8, which moves a value by up to 2 steps. VP9 codes alpha as a second lossy
// picture at the tool's quality (crf 24): flat areas come back exact, steep
// edges by up to about a tenth of full scale, on average well under a step.
const AlphaVideo kAlphaVideos[] = {
    {"mov", "prores_ks", {}, "codec_name=prores|pix_fmt=yuva444p12le", 2, 0.5},
    {"webm", "libvpx-vp9", {"-c:v", "libvpx-vp9"}, "codec_name=vp9|pix_fmt=yuv420p|tag:alpha_mode=1", 32, 1.0},
};

class CliAlphaVideoTest : public ::testing::TestWithParam<AlphaVideo> {};

TEST_P(CliAlphaVideoTest, TheVideosAlphaIsThePngFramesAlpha) {
  const AlphaVideo& video = GetParam();
  const std::string ffmpeg = ravelline_test::FfmpegOnPath();
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  if (!ravelline_render::FfmpegHasEncoder(ffmpeg, video.encoder)) GTEST_SKIP() << "ffmpeg has no " << video.encoder;
  const std::string ffprobe = (std::filesystem::path(ffmpeg).parent_path() / "ffprobe").string();
  ScratchDir scratch;
  const auto run = RunTool(Render(scratch, "out", {"--video", video.format}), scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto file = scratch / "out" / (std::string("title.") + video.format);

  const std::string stream = Ffmpeg(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,pix_fmt:stream_tags",
                                              "-of", "compact=p=0", file.string()});
  EXPECT_NE(stream.find(video.probed), std::string::npos) << stream;

  const std::string planes = AlphaPlanes(ffmpeg, video.decoder, file);
  const size_t plane = size_t(kWidth) * kHeight;
  ASSERT_EQ(planes.size(), plane * kFrames);
  for (int frame = 1; frame <= kFrames; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const auto png = ravelline_render::ReadPng(scratch / "out" / FrameName(frame));
    int worst = 0;
    long total = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int decoded = static_cast<unsigned char>(planes[size_t(frame - 1) * plane + size_t(y) * kWidth + x]);
        const int error = std::abs(decoded - At(*png, x, y).alpha);
        worst = std::max(worst, error);
        total += error;
      }
    }
    EXPECT_LE(worst, video.max_error);
    EXPECT_LE(double(total) / double(plane), video.mean_error);
  }

  // The video alone, its frames piped straight to ffmpeg: the same pictures, and no PNG files.
  // (A webm file also holds a random identifier, so the pictures are compared, not the bytes.)
  const auto alone = RunTool(Render(scratch, "alone", {"--video", video.format, "--frames-out", "none"}), scratch);
  ASSERT_EQ(alone.exit_code, 0) << alone.err;
  EXPECT_TRUE(PngFiles(scratch / "alone").empty());
  const std::string pictures = DecodedFrames(ffmpeg, video.decoder, file);
  EXPECT_EQ(pictures.size(), plane * 4 * kFrames);
  EXPECT_TRUE(DecodedFrames(ffmpeg, video.decoder, scratch / "alone" / file.filename()) == pictures)
      << "the piped frames differ from the PNG run's";
}

INSTANTIATE_TEST_SUITE_P(Formats, CliAlphaVideoTest, ::testing::ValuesIn(kAlphaVideos),
                         [](const auto& info) { return std::string(info.param.format); });

TEST(CliAlphaTest, AGifOfATransparentSceneKeepsBinaryTransparency) {
  const std::string ffmpeg = ravelline_test::FfmpegOnPath();
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ScratchDir scratch;
  const auto run = RunTool(Render(scratch, "out", {"--video", "gif"}), scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string planes = AlphaPlanes(ffmpeg, {}, scratch / "out" / "title.gif");
  const size_t plane = size_t(kWidth) * kHeight;
  ASSERT_EQ(planes.size(), plane * kFrames);
  int covered = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const auto png = ravelline_render::ReadPng(scratch / "out" / FrameName(frame));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int decoded = static_cast<unsigned char>(planes[size_t(frame - 1) * plane + size_t(y) * kWidth + x]);
        // All or nothing: a pixel at least half covered is shown.
        const int expected = At(*png, x, y).alpha >= 128 ? 255 : 0;
        ASSERT_EQ(decoded, expected) << x << "," << y << " alpha " << int(At(*png, x, y).alpha);
        covered += expected != 0;
      }
    }
  }
  EXPECT_GT(covered, 1000);
}

} // namespace
