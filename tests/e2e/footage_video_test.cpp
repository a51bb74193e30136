// Videos of video layers: probed by ffprobe, decoded by ffmpeg through a
// pipe, frames chosen by layer time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "footage_fixtures.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/footage/footage.h"
#include "tools/ravelline_render/footage/video_decoder.h"
#include "tools/ravelline_render/footage/video_probe.h"

namespace {

using ravelline_render::FootageForm;
using ravelline_render::FootageKind;
using ravelline_render::FootageOptions;
using ravelline_render::InspectFootage;
using ravelline_render::OpenFootage;
using ravelline_test::AllPixelsNear;
using ravelline_test::Argb;
using ravelline_test::PixelAt;
using ravelline_test::RunFfmpeg;
using ravelline_test::ScratchDir;

FootageOptions VideoOptions() { return FootageOptions{0.0, ravelline_test::VideoToolsPath()}; }

// A lossless video whose frame n is rgb(2n, 255 - 2n, n): every frame tells
// its own number. 16x8 pixels, ffv1 in Matroska, which records no frame
// count, so the count comes from the duration.
std::filesystem::path MakeCountingVideo(const ScratchDir& scratch, const std::string& name, const std::string& rate,
                                        const std::string& seconds, std::vector<std::string> more = {}) {
  const auto file = scratch / name;
  std::vector<std::string> args{
      "-f", "lavfi", "-i",
      "color=c=black:s=16x8:r=" + rate + ":d=" + seconds + ",format=rgb24,geq=r='N*2':g='255-N*2':b='N'"};
  args.insert(args.end(), more.begin(), more.end());
  for (const char* a : {"-c:v", "ffv1", "-pix_fmt", "bgr0"}) args.emplace_back(a);
  args.push_back(file.string());
  EXPECT_TRUE(RunFfmpeg(args)) << name;
  return file;
}

// The number a frame of the counting video shows, or -1 when its pixel is
// not one of them.
int FrameNumberShown(const minihost::WorldBuffer& frame) {
  const PF_Pixel8 p = PixelAt(frame, 5, 3);
  const int n = p.blue;
  return p.alpha == 255 && p.red == 2 * n && p.green == 255 - 2 * n ? n : -1;
}

TEST(FootageVideoTest, PixelFormatsWithAlphaAreKnown) {
  for (const char* name : {"rgba", "argb", "bgra", "abgr", "yuva420p", "yuva444p10le", "gbrap", "gbrap16le", "ya8",
                           "ya16be", "pal8", "rgba64le", "ayuv64le"})
    EXPECT_TRUE(ravelline_render::PixelFormatHasAlpha(name)) << name;
  for (const char* name :
       {"yuv420p", "yuvj420p", "rgb24", "bgr0", "0rgb", "rgb0", "gbrp", "gray", "gray16le", "nv12", "yuv444p10le", ""})
    EXPECT_FALSE(ravelline_render::PixelFormatHasAlpha(name)) << name;
}

TEST(FootageVideoTest, AProbeGivesSizeRateCountAndAlpha) {
  const auto probe = ravelline_render::ParseVideoProbe(R"({"streams": [{"width": 64, "height": 48,
      "pix_fmt": "yuva420p", "r_frame_rate": "30/1", "avg_frame_rate": "30000/1001", "duration": "N/A"}],
      "format": {"duration": "2.002000"}})");
  EXPECT_EQ(probe.width, 64);
  EXPECT_EQ(probe.height, 48);
  EXPECT_EQ(probe.rate_num, 30000);
  EXPECT_EQ(probe.rate_den, 1001);
  EXPECT_EQ(probe.frame_count, 60); // 2.002 s × 29.97 frames a second
  EXPECT_TRUE(probe.has_alpha);

  // The stream's own count wins over its duration; without an average rate the base rate is taken.
  const auto counted = ravelline_render::ParseVideoProbe(R"({"streams": [{"width": 8, "height": 8,
      "pix_fmt": "yuv420p", "r_frame_rate": "25/1", "avg_frame_rate": "0/0", "duration": "4.0", "nb_frames": "97"}]})");
  EXPECT_EQ(counted.rate_num, 25);
  EXPECT_EQ(counted.frame_count, 97);
  EXPECT_FALSE(counted.has_alpha);
}

// ffmpeg is started with arguments, never a shell: the file through the file
// protocol, a seek before the input a twentieth of a frame early.
TEST(FootageVideoTest, DecodeArgumentsSeekBeforeTheInput) {
  ravelline_render::VideoProbe probe;
  probe.width = 64;
  probe.height = 48;
  probe.rate_num = 10;
  probe.frame_count = 20;
  const auto from_start = ravelline_render::DecodeArguments("/clips/-a b.mp4", probe, 0);
  EXPECT_EQ(std::count(from_start.begin(), from_start.end(), "-ss"), 0);
  const auto seeking = ravelline_render::DecodeArguments("/clips/-a b.mp4", probe, 12);
  const auto ss = std::find(seeking.begin(), seeking.end(), "-ss");
  const auto input = std::find(seeking.begin(), seeking.end(), "-i");
  ASSERT_NE(ss, seeking.end());
  ASSERT_NE(input, seeking.end());
  EXPECT_LT(ss, input);
  EXPECT_EQ(*(ss + 1), "1.195000"); // (12 - 0.05) / 10
  EXPECT_EQ(*(input + 1), "file:/clips/-a b.mp4");
  EXPECT_EQ(seeking.back(), "pipe:1");
  for (const char* run : {"rawvideo", "argb", "10/1"})
    EXPECT_NE(std::find(seeking.begin(), seeking.end(), run), seeking.end()) << run;
}

// Red for a second, then blue, at 10 frames a second: the frame changes at
// 1 s exactly, before and after clamp, and a time earlier than the last one
// asked for (a new ffmpeg seeking back) still gets its frame.
TEST(FootageVideoTest, TheFrameChangesAtItsTimeForwardAndBack) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = scratch / "red_blue.mp4";
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=1", "-f", "lavfi", "-i",
                         "color=c=blue:s=64x48:r=10:d=1", "-filter_complex", "[0][1]concat=n=2:v=1", "-pix_fmt",
                         "yuv420p", file.string()}));
  const auto info = InspectFootage(file.string(), FootageKind::kVideo, VideoOptions());
  EXPECT_EQ(info.form, FootageForm::kVideo);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_DOUBLE_EQ(info.frame_rate, 10.0);
  EXPECT_EQ(info.frame_count, 20);
  EXPECT_FALSE(info.has_alpha);

  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  ASSERT_EQ(source->width(), 64);
  ASSERT_EQ(source->height(), 48);
  constexpr Argb kRed{255, 255, 0, 0};
  constexpr Argb kBlue{255, 0, 0, 255};
  const std::pair<double, Argb> cases[] = {
      {0.0, kRed},  {0.5, kRed},   {0.95, kRed}, {1.0, kBlue}, {1.5, kBlue}, {5.0, kBlue}, // forward, past the end
      {0.5, kRed},  {0.99, kRed},  {1.0, kBlue},                                           // back
      {-1.0, kRed}, {1.95, kBlue}, {0.0, kRed},
  };
  for (const auto& [seconds, colour] : cases) {
    const auto frame = source->FrameAt(seconds);
    EXPECT_TRUE(AllPixelsNear(*frame, colour, 12)) << "at " << seconds << " s"; // yuv 4:2:0, lossy
  }
}

// Every frame of a lossless video, in order and in a jumping order that seeks
// back, skips a little ahead and seeks far ahead: each time shows its own
// frame, the last one clamped.
TEST(FootageVideoTest, EveryFrameIsExactWhereverTheReadingJumps) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = MakeCountingVideo(scratch, "count.mkv", "10", "10");
  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  for (int n = 0; n < 100; ++n) ASSERT_EQ(FrameNumberShown(*source->FrameAt(n / 10.0)), n);
  for (int n : {80, 10, 11, 45, 99, 0, 57, 56, 55, 98, 3})
    EXPECT_EQ(FrameNumberShown(*source->FrameAt(n / 10.0 + 0.05)), n) << "frame " << n;
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(1000.0)), 99);
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(-3.0)), 0);
}

// At 29.97 frames a second Matroska stores times in whole milliseconds, so a
// frame's stored time is up to half a millisecond off its exact time: a
// seek still lands on the frame asked for.
TEST(FootageVideoTest, SeeksLandOnTheirFrameAtAFractionalRate) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = MakeCountingVideo(scratch, "ntsc.mkv", "30000/1001", "2");
  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  const double frame_seconds = 1001.0 / 30000.0;
  for (int n : {30, 5, 59, 17, 18, 50, 1, 0, 44})
    EXPECT_EQ(FrameNumberShown(*source->FrameAt(n * frame_seconds)), n) << "frame " << n;
}

// A container whose duration covers a longer audio track overstates the
// video: the frames after the video's real end show its last frame, also
// when the first time asked for is past that end.
TEST(FootageVideoTest, AVideoShorterThanItsContainerEndsAtItsLastFrame) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file =
      MakeCountingVideo(scratch, "audio_tail.mkv", "10", "1", {"-f", "lavfi", "-i", "sine=d=2", "-c:a", "flac"});
  EXPECT_EQ(InspectFootage(file.string(), FootageKind::kVideo, VideoOptions()).frame_count, 20); // as probed
  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(1.5)), 9);
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(0.4)), 4);
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(1.95)), 9);
  EXPECT_EQ(FrameNumberShown(*source->FrameAt(0.9)), 9);
}

// QuickTime Animation keeps straight ARGB losslessly: alpha and colour come
// through as encoded.
TEST(FootageVideoTest, AVideoWithAlphaKeepsIt) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = scratch / "half.mov";
  ASSERT_TRUE(
      RunFfmpeg({"-f", "lavfi", "-i", "color=c=red@0.5:s=32x16:r=10:d=1,format=argb", "-c:v", "qtrle", file.string()}));
  const auto info = InspectFootage(file.string(), FootageKind::kVideo, VideoOptions());
  EXPECT_TRUE(info.has_alpha);
  EXPECT_EQ(info.frame_count, 10);
  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  EXPECT_TRUE(AllPixelsNear(*source->FrameAt(0.5), Argb{128, 255, 0, 0}, 1)); // 0.5 × 255, rounded either way
}

// Render workers are forked copies of the tool: a copy that inherits an open
// video starts its own ffmpeg and leaves the parent's alone.
TEST(FootageVideoTest, AForkedCopyDecodesOnItsOwn) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = MakeCountingVideo(scratch, "count.mkv", "10", "3");
  const auto source = OpenFootage(file.string(), FootageKind::kVideo, VideoOptions());
  ASSERT_EQ(FrameNumberShown(*source->FrameAt(0.0)), 0); // the parent's ffmpeg runs
  ravelline_render::ChildProcess child = ravelline_render::ForkChild([&] {
    try {
      return FrameNumberShown(*source->FrameAt(2.0)) == 20 && FrameNumberShown(*source->FrameAt(0.1)) == 1 ? 0 : 1;
    } catch (...) {
      return 2;
    }
  });
  EXPECT_TRUE(ravelline_render::ExitedWithZero(child.Wait()));
  for (int n = 1; n < 30; ++n) ASSERT_EQ(FrameNumberShown(*source->FrameAt(n / 10.0)), n);
}

// A decode that fails on the way is a FootageError of one line naming the
// file and saying how ffmpeg ended.
TEST(FootageVideoTest, ADecodeThatFailsMidwayIsAFootageError) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto whole = MakeCountingVideo(scratch, "whole.mkv", "10", "10");
  const std::string data = ravelline_test::ReadWholeFile(whole);
  const auto cut = scratch.Write("cut.mkv", data.substr(0, data.size() * 7 / 10));

  // Stand-ins for ffmpeg beside the real ffprobe: one that stops inside a
  // frame (a 16x8 frame is 512 bytes), one that fails at once.
  std::filesystem::create_directories(scratch / "partial");
  std::filesystem::create_directories(scratch / "failing");
  for (const char* dir : {"partial", "failing"})
    std::filesystem::create_symlink(ravelline_test::FfprobeOnPath(), scratch / dir / "ffprobe");
  const auto partial =
      scratch.Write("partial/ffmpeg", "#!/bin/sh\n'" + ravelline_test::FfmpegOnPath() + "' \"$@\" | head -c 1000\n");
  const auto failing = scratch.Write("failing/ffmpeg", "#!/bin/sh\necho 'no decoder today' >&2\nexit 3\n");
  chmod(partial.c_str(), 0755);
  chmod(failing.c_str(), 0755);

  struct Case {
    std::filesystem::path file;
    std::string search_path;
    std::vector<double> times; // the last one fails
    std::string says;
  };
  const Case cases[] = {
      {cut, ravelline_test::VideoToolsPath(), {0.0, 5.0, 6.0, 7.5}, "matroska,webm: File ended prematurely"},
      {cut,
       ravelline_test::VideoToolsPath(),
       {0.0, 9.9},
       "ffmpeg stopped at frame 100 of 100: "}, // a seek into the cut
      {whole, (scratch / "partial").string(), {0.0, 0.1}, "ffmpeg gave part of frame 2"},
      {whole,
       (scratch / "failing").string(),
       {0.0},
       "ffmpeg stopped at frame 1 of 100 (exit code 3): no decoder today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const auto source = OpenFootage(c.file.string(), FootageKind::kVideo, FootageOptions{0.0, c.search_path});
    for (size_t i = 0; i + 1 < c.times.size(); ++i)
      EXPECT_EQ(FrameNumberShown(*source->FrameAt(c.times[i])), std::lround(c.times[i] * 10));
    try {
      source->FrameAt(c.times.back());
      ADD_FAILURE() << "the broken decode gave a frame";
    } catch (const minihost::FootageError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("video " + c.file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

} // namespace
