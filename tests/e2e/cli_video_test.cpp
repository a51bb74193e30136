// Videos: finding ffmpeg and its encoders, its argument vector, and the frames piped to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli_tool_runner.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/output/ffmpeg_encoders.h"
#include "tools/ravelline_render/output/video_output.h"

namespace {

using ravelline_render::FfmpegArguments;
using ravelline_render::FindProgram;
using ravelline_render::FrameToArgb;
using ravelline_render::FrameToRgb24;
using ravelline_render::PipedPixels;
using ravelline_render::PipedPixelsFor;
using ravelline_render::VideoFormat;
using ravelline_render::VideoFrameSize;
using ravelline_render::VideoSize;

// Returns true when run appears in args as one contiguous sequence, in order. A run made of a
// single long string, such as a filter graph, has to equal one whole argument.
bool Contains(const std::vector<std::string>& args, const std::vector<std::string>& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

TEST(CliVideoTest, FindsOnlyExecutableFilesOnThePath) {
  ravelline_test::ScratchDir scratch;
  std::filesystem::create_directories(scratch / "a");
  std::filesystem::create_directories(scratch / "b");
  // A directory named ffmpeg must be skipped even though its name matches.
  std::filesystem::create_directories(scratch / "c" / "ffmpeg"); // a directory of that name
  scratch.Write("a/ffmpeg", "not executable");
  const auto tool = scratch.Write("b/ffmpeg", "#!/bin/sh\n");
  chmod(tool.c_str(), 0755);
  // The search list is c, then an empty entry, then a, then b. The c entry holds only a directory,
  // the empty entry is skipped, and a's file lacks the execute bit, so b's script is the first
  // hit.
  const std::string dirs = (scratch / "c").string() + "::" + (scratch / "a").string() + ":" + (scratch / "b").string();
  EXPECT_EQ(FindProgram("ffmpeg", dirs), tool.string());
  EXPECT_EQ(FindProgram("ffmpeg", (scratch / "a").string()), "");
  // An empty search list finds nothing, and so does a list whose only candidate is not executable.
  EXPECT_EQ(FindProgram("ffmpeg", ""), "");
}

TEST(CliVideoTest, Mp4FramesAreYuv420WithEvenSides) {
  // yuv420p halves chroma in both directions, so an mp4 frame rounds each odd side up: 321x181
  // becomes 322x182. A gif keeps its 321-pixel width.
  EXPECT_EQ(VideoFrameSize(VideoFormat::kMp4, 321, 181).width, 322);
  EXPECT_EQ(VideoFrameSize(VideoFormat::kMp4, 321, 181).height, 182);
  EXPECT_EQ(VideoFrameSize(VideoFormat::kGif, 321, 181).width, 321);

  const auto args =
      FfmpegArguments(VideoFormat::kMp4, PipedPixels::kYuv420OverBlack, "/out/-demo.mp4", {322, 182}, 29.97);
  // The raw input is described by its pixel format, its size as "WxH" and its rate, which is
  // written as 29.97.
  EXPECT_TRUE(Contains(args, {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "322x182", "-framerate", "29.97"}));
  EXPECT_TRUE(Contains(args, {"-i", "pipe:0"}));
  EXPECT_TRUE(Contains(args, {"-pix_fmt", "yuv420p"}));
  // The output is named through the file protocol, never read as an option.
  EXPECT_EQ(args.back(), "file:/out/-demo.mp4");

  const auto gif = FfmpegArguments(VideoFormat::kGif, PipedPixels::kRgbOverBlack, "/out/demo.gif", {10, 10}, 25.0);
  EXPECT_NE(std::find_if(gif.begin(), gif.end(),
                         [](const std::string& a) { return a.find("palettegen") != std::string::npos; }),
            gif.end());
  // A gif's frames go to the palette filter, not through a yuv420p conversion.
  EXPECT_FALSE(Contains(gif, {"-pix_fmt", "yuv420p"}));
}

TEST(CliVideoTest, AnMp4TakesTheX264PresetAsked) {
  // Yields the argument after the first "-preset", or "(none)" when there is no "-preset" or it is
  // the last argument.
  const auto preset_of = [](const std::vector<std::string>& args) {
    const auto at = std::find(args.begin(), args.end(), "-preset");
    return at == args.end() || at + 1 == args.end() ? std::string("(none)") : *(at + 1);
  };
  // With no preset given, an mp4 gets x264's "medium".
  EXPECT_EQ(preset_of(FfmpegArguments(VideoFormat::kMp4, PipedPixels::kRgbOverBlack, "/o.mp4", {2, 2}, 30)), "medium");
  EXPECT_EQ(preset_of(FfmpegArguments(VideoFormat::kMp4, PipedPixels::kRgbOverBlack, "/o.mp4", {2, 2}, 30, "veryfast")),
            "veryfast");
  // Only an mp4 takes a preset; a mov given "fast" has no -preset at all.
  EXPECT_EQ(preset_of(FfmpegArguments(VideoFormat::kMov, PipedPixels::kStraightArgb, "/o.mov", {2, 2}, 30, "fast")),
            "(none)");
}

// A bad --video-preset is rejected while the arguments are parsed, with exit code 2 and a one-line
// message. The message lists the x264 presets, or names the --video value that takes none.
TEST(CliVideoTest, AVideoPresetIsOneOfX264sForAnMp4) {
  ravelline_test::ScratchDir scratch;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--video-preset", "quick"},
       "--video-preset quick: expected one of x264's presets: ultrafast, superfast, "
       "veryfast, faster, fast, medium, slow, slower, veryslow"},
      {{"--video-preset", "fast", "--video", "gif"},
       "--video-preset fast: a preset is for an mp4 video, and --video is gif"},
      {{"--video-preset", "fast", "--video", "none"},
       "--video-preset fast: a preset is for an mp4 video, and --video is none"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // These trailing arguments would make a small one-frame run if the preset were accepted.
    args.insert(args.end(), {"-o", (scratch / "out").string(), "--frames", "1", "--downsample", "8", "-q"});
    const auto run = ravelline_test::RunTool(args, scratch);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(run.err, "ravelline-render: " + c.message + "\n");
  }
}

TEST(CliVideoTest, EachFormatPipesTheFramesItsEncoderNeeds) {
  struct Case {
    VideoFormat format;
    bool frames_have_alpha;
    PipedPixels piped;
    const char* piped_format;       // ffmpeg's name of what goes down the pipe
    std::vector<std::string> codec; // a run of arguments the format needs
  };
  const Case cases[] = {
      {VideoFormat::kMp4, true, PipedPixels::kYuv420OverBlack, "yuv420p", {"-c:v", "libx264"}},
      {VideoFormat::kMp4, false, PipedPixels::kYuv420OverBlack, "yuv420p", {"-pix_fmt", "yuv420p"}},
      {VideoFormat::kGif,
       false,
       PipedPixels::kRgbOverBlack,
       "rgb24",
       {"split[a][b];[a]palettegen[p];[b][p]paletteuse"}},
      {VideoFormat::kGif,
       true,
       PipedPixels::kStraightArgb,
       "argb",
       {"split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"}},
      {VideoFormat::kMov,
       false,
       PipedPixels::kStraightArgb,
       "argb",
       {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-f", "mov"}},
      {VideoFormat::kWebm, false, PipedPixels::kStraightArgb, "argb", {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p"}},
  };
  for (const Case& c : cases) {
    // The extension also serves as the muxer name passed with -f, and it must parse back to the
    // same format.
    const std::string name(ravelline_render::VideoExtension(c.format));
    SCOPED_TRACE(name + (c.frames_have_alpha ? " with alpha" : ""));
    EXPECT_EQ(ravelline_render::VideoFormatNamed(name), c.format);
    const PipedPixels piped = PipedPixelsFor(c.format, c.frames_have_alpha);
    EXPECT_EQ(piped, c.piped);
    // The output path ends in no video extension, so ffmpeg could not infer the format from it.
    const auto args = FfmpegArguments(c.format, piped, "/out/scene.partial-7", {16, 8}, 30.0);
    EXPECT_TRUE(Contains(args, {"-f", "rawvideo", "-pix_fmt", c.piped_format, "-s", "16x8"}));
    EXPECT_TRUE(Contains(args, c.codec));
    // The muxer is named, as the unfinished file's name says nothing of it.
    EXPECT_TRUE(Contains(args, {"-f", name, "file:/out/scene.partial-7"}));
  }
  // "none" is a valid format name, while an unknown name such as "avi" gives nullopt.
  EXPECT_EQ(ravelline_render::VideoFormatNamed("none"), VideoFormat::kNone);
  EXPECT_EQ(ravelline_render::VideoFormatNamed("avi"), std::nullopt);
}

TEST(CliVideoTest, FramesWithAlphaArePipedAsTheyAreAndPaddedWithTransparency) {
  minihost::WorldBuffer world(2, 2, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  minihost::PixelRow8(view, 0)[0] = PF_Pixel8{128, 255, 0, 100};
  minihost::PixelRow8(view, 1)[1] = PF_Pixel8{0, 255, 255, 255};
  std::vector<std::uint8_t> argb;
  // PF_Pixel8 is alpha, red, green, blue, so the bytes are ARGB. Pixel (0,0) is copied with its
  // alpha of 128 and no compositing. The unset pixel (1,0) and the padded third column are all
  // zero. Row 1, which holds the opaque cyan pixel, is cut off.
  FrameToArgb(view, VideoSize{3, 1}, argb); // a column more, a row less
  EXPECT_EQ(argb, (std::vector<std::uint8_t>{128, 255, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CliVideoTest, TheLastLineOfWhatFfmpegSaidIsOneShortLine) {
  // Trailing blank and whitespace-only lines are skipped, and the last line with text is trimmed
  // at both ends.
  EXPECT_EQ(ravelline_render::LastLine("first\n  Error opening output: No space left  \n\n \n"),
            "Error opening output: No space left");
  // A tab becomes a single space.
  EXPECT_EQ(ravelline_render::LastLine("only\tline"), "only line");
  EXPECT_EQ(ravelline_render::LastLine("\n\n"), "");
  // With a limit of 10 characters, a 500-character line is cut to 10 characters followed by "...".
  EXPECT_EQ(ravelline_render::LastLine(std::string(500, 'x'), 10), "xxxxxxxxxx...");
}

TEST(CliVideoTest, EncodersAreReadFromFfmpegsListing) {
  const std::string listing =
      "Encoders:\n"
      " V..... = Video\n"
      " ------\n"
      " V....D libx264              libx264 H.264 (codec h264)\n"
      " VFS... prores_ks            Apple ProRes (iCodec Pro) (codec prores)\n";
  // Each encoder's name is the word after its six-character flag column. The header, legend and
  // dashed line add no names.
  EXPECT_EQ(ravelline_render::ListedEncoders(listing), (std::vector<std::string>{"libx264", "prores_ks"}));
  EXPECT_TRUE(ravelline_render::ListedEncoders("V..... = Video\n").empty()) << "the legend lists no encoder";
}

TEST(CliVideoTest, FramesAreCompositedOverBlackAndCroppedOrPadded) {
  minihost::WorldBuffer world(3, 2, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  minihost::PixelRow8(view, 0)[0] = PF_Pixel8{255, 10, 20, 30};
  minihost::PixelRow8(view, 0)[1] = PF_Pixel8{128, 255, 0, 100};
  minihost::PixelRow8(view, 1)[2] = PF_Pixel8{0, 255, 255, 255};

  std::vector<std::uint8_t> rgb;
  // The world is 3x2 and the video is 4x3, so column 3 and row 2 are padding and must be black.
  FrameToRgb24(view, VideoSize{4, 3}, rgb); // one column and one row more: black
  ASSERT_EQ(rgb.size(), 4u * 3u * 3u);
  const auto at = [&](int x, int y) {
    // The RGB bytes of pixel (x, y) start at (y * 4 + x) * 3 in rows that are 4 pixels wide.
    return std::vector<int>(rgb.begin() + (y * 4 + x) * 3, rgb.begin() + (y * 4 + x) * 3 + 3);
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{10, 20, 30}));
  // Alpha 128 scales each channel by 128/255: 255 becomes 128, 0 stays 0, and 100 becomes 50.2,
  // rounded to 50.
  EXPECT_EQ(at(1, 0), (std::vector<int>{128, 0, 50}));
  EXPECT_EQ(at(2, 1), (std::vector<int>{0, 0, 0})) << "transparent is black";
  EXPECT_EQ(at(3, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(at(0, 2), (std::vector<int>{0, 0, 0}));

  // The vector is refilled, not appended to: a 1x1 size leaves exactly the three bytes of pixel
  // (0,0).
  FrameToRgb24(view, VideoSize{1, 1}, rgb); // cropped to the first frame's size
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{10, 20, 30}));
}

// The mp4's frames are converted here as ffmpeg converted the rgb24 frames it
// was piped: its encoder gets the same bytes, so the videos are those it made.
TEST(CliVideoTest, Mp4FramesAreConvertedByteForByteAsFfmpegConvertsThem) {
  const std::string ffmpeg = ravelline_test::FfmpegOnPath();
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ravelline_test::ScratchDir scratch;
  struct Case {
    const char* name;
    A_long width, height; // the frame's; the video's is VideoFrameSize's
  };
  // VideoFrameSize rounds odd sides up, so 37x21 is converted at 38x22 and a single pixel at 2x2.
  // This exercises the padding along with the colour conversion.
  const Case cases[] = {{"even sides", 64, 36}, {"odd sides, padded", 37, 21}, {"one pixel", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    minihost::WorldBuffer world(c.width, c.height, minihost::WorldFormat::kArgb8);
    const PF_EffectWorld view = world.View();
    // Hard colour edges, gradients and partial alpha: where chroma is halved
    // and rounding shows.
    for (A_long y = 0; y < c.height; ++y) {
      for (A_long x = 0; x < c.width; ++x) {
        // Alpha is 90 on every fifth column and 255 elsewhere. Red is a gradient that wraps
        // through A_u_char. Green alternates 250 and 5 in three-column stripes that shift each
        // row. Blue falls by 5 per row.
        minihost::PixelRow8(view, y)[x] = PF_Pixel8{A_u_char(x % 5 == 0 ? 90 : 255), A_u_char(x * 7 + y * 3),
                                                    A_u_char((x / 3 + y) % 2 ? 250 : 5), A_u_char(255 - y * 5)};
      }
    }
    const VideoSize size = VideoFrameSize(VideoFormat::kMp4, c.width, c.height);
    std::vector<std::uint8_t> rgb, yuv;
    // The RGB frame at the padded size is what ffmpeg is given, so both conversions start from the
    // same composited pixels.
    FrameToRgb24(view, size, rgb);
    ravelline_render::FrameConverter(PipedPixels::kYuv420OverBlack).Convert(view, size, yuv);
    // The size is checked first, so a byte mismatch below cannot come from a wrong buffer length.
    ASSERT_EQ(yuv.size(), ravelline_render::PipedFrameBytes(PipedPixels::kYuv420OverBlack, size));

    const auto rgb_file = scratch.Write("frame.rgb", std::string(rgb.begin(), rgb.end()));
    const auto yuv_file = scratch / "frame.yuv";
    // ffmpeg converts the same RGB bytes from a file to raw yuv420p. The -y flag lets each case
    // overwrite the frame.yuv left by the one before.
    const auto run = ravelline_render::RunForOutput(
        {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         std::to_string(size.width) + "x" + std::to_string(size.height), "-i", "file:" + rgb_file.string(), "-f",
         "rawvideo", "-pix_fmt", "yuv420p", "file:" + yuv_file.string()});
    ASSERT_TRUE(ravelline_render::ExitedWithZero(run.status)) << run.err;
    const std::string expected = ravelline_test::ReadWholeFile(yuv_file);
    // The frames are compared as strings inside EXPECT_TRUE, so a failure prints only the message
    // and not every byte.
    EXPECT_TRUE(std::string(yuv.begin(), yuv.end()) == expected) << "the yuv420p frame differs from ffmpeg's";
  }
}

} // namespace

namespace {

struct VideoFileCase {
  const char* name;
  std::vector<std::string> arguments;
  // Only the start of the error line is checked, so a short expected text such as NoExtension's
  // matches a longer message.
  std::string expected; // the error line after "ravelline-render: "
};

// gtest prints a failing parameter with this function, so it shows the case name rather than the
// struct's bytes.
void PrintTo(const VideoFileCase& c, std::ostream* out) { *out << c.name; }

const VideoFileCase kBadVideoFiles[] = {
    {"UnknownExtension",
     {"--video-file", "clip.avi"},
     "--video-file clip.avi: the extension names no video format; end the name in .mp4, .gif, .mov or .webm, or "
     "give the format with --video"},
    {"NoExtension", {"--video-file", "clip"}, "--video-file clip: the extension names no video format"},
    {"ExtensionAgainstVideo",
     {"--video-file", "clip.mp4", "--video", "gif"},
     "--video-file clip.mp4: the extension says mp4 but --video says gif; make them agree or leave --video out"},
    {"WithVideoNone", {"--video-file", "clip.gif", "--video", "none"}, "--video-file clip.gif with --video none"},
    {"ADirectory", {"--video-file", "."}, "--video-file .: is a directory; name the video file itself"},
};

class CliVideoFileErrorTest : public ::testing::TestWithParam<VideoFileCase> {};

TEST_P(CliVideoFileErrorTest, IsBadInputInOneLineBeforeAnythingRenders) {
  ravelline_test::ScratchDir scratch;
  std::vector<std::string> args = GetParam().arguments;
  args.insert(args.end(), {"-o", (scratch / "out").string(), "--frames", "1", "-q"});
  const auto run = ravelline_test::RunTool(args, scratch);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  // The whole error output must be exactly one line.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // rfind with position 0 succeeds only at index 0, which makes it a starts-with test.
  EXPECT_EQ(run.err.rfind("ravelline-render: " + GetParam().expected, 0), 0u) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
}

// Each instantiated test is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, CliVideoFileErrorTest, ::testing::ValuesIn(kBadVideoFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// --video-file names the video, in a directory made for it; its extension
// (in any case) picks the format, or --video does for a name without one.
TEST(CliVideoFileTest, WritesTheVideoWhereItIsNamed) {
  if (ravelline_test::FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ravelline_test::ScratchDir scratch;
  // Neither directory exists yet, and the upper-case .GIF extension still has to select a gif.
  const auto named = scratch / "videos" / "jobs" / "title.GIF";
  // With --frames-out none and a video file named, nothing is expected in the -o directory.
  const auto run = ravelline_test::RunTool({"--video-file", named.string(), "--frames-out", "none", "-o",
                                            (scratch / "out").string(), "--frames", "1-2", "--downsample", "8", "-q"},
                                           scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The file starts with the gif header "GIF89a", so it was written as a gif.
  EXPECT_EQ(ravelline_test::ReadWholeFile(named).substr(0, 6), "GIF89a");
  EXPECT_FALSE(std::filesystem::exists(scratch / "out")) << "no frames and no video go there";
  // No partially written files may be left next to the finished video.
  EXPECT_TRUE(ravelline_test::UnfinishedFiles(named.parent_path()).empty());

  // The .bin extension names no format, so --video gif decides it.
  const auto chosen = scratch / "clip.bin";
  const auto with_frames =
      ravelline_test::RunTool({"--video-file", chosen.string(), "--video", "gif", "-o", (scratch / "frames").string(),
                               "--frames", "1", "--downsample", "8"},
                              scratch);
  ASSERT_EQ(with_frames.exit_code, 0) << with_frames.err;
  EXPECT_EQ(ravelline_test::ReadWholeFile(chosen).substr(0, 6), "GIF89a");
  // Frames are still written as PNGs to -o, here the single frame 1.
  EXPECT_EQ(ravelline_test::PngFiles(scratch / "frames"), std::vector<std::string>{ravelline_test::FrameName(1)});
  // Once --video-file names the video, it is not also written to the -o directory as demo.gif.
  EXPECT_FALSE(std::filesystem::exists(scratch / "frames" / "demo.gif"));
  EXPECT_NE(with_frames.out.find("wrote " + chosen.string() + "\n"), std::string::npos) << with_frames.out;
}

} // namespace
