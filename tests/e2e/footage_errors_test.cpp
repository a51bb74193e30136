// Footage sources that cannot be used: the reason, one line without the
// source in front, found when the scene is read.
#include <gtest/gtest.h>

#include <functional>

#include "footage_fixtures.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/footage/footage.h"

namespace {

using ravelline_render::FootageKind;
using ravelline_render::FootageOptions;
using ravelline_render::FootageSourceError;
using ravelline_render::InspectFootage;
using ravelline_render::OpenFootage;
using ravelline_test::Argb;
using ravelline_test::ScratchDir;

// The hint that malformed-pattern reasons end with. The cases append it, so the whole reason is
// compared exactly.
const std::string kPatternHelp = "write %d or %0Nd (such as %04d) for the frame number, and %% for a % sign";

// The first bytes of `file` as a new file `name`.
void WriteCut(const ScratchDir& scratch, const std::filesystem::path& file, const std::string& name) {
  // Keeps the first half of the bytes. For the images here the header survives and only pixel data
  // is lost, which is why those cases set header_intact.
  const std::string data = ravelline_test::ReadWholeFile(file);
  scratch.Write(name, data.substr(0, data.size() / 2));
}

struct BadSource {
  const char* name;
  std::function<void(const ScratchDir&)> make; // files the source needs
  std::string source;                          // under the scratch folder
  FootageKind kind;
  std::string reason; // the whole reason, or its start when `reason_starts` is set
  // When set, only the start of the reason is compared, for reasons whose tail is not fixed by the
  // test.
  bool reason_starts = false;
  // Cases that need ffmpeg or ffprobe, to make their files or to read a video, are skipped when
  // either is missing.
  bool needs_ffmpeg = false;
  bool header_intact = false; // damage only in the pixels, which InspectFootage does not read
};

// Shows a case by its name in gtest's output instead of the struct's bytes.
void PrintTo(const BadSource& bad, std::ostream* out) { *out << bad.name; }

void Nothing(const ScratchDir&) {}

// The fields after reason are given by position: reason_starts, needs_ffmpeg, header_intact.
// cut_png's trailing true, false, true therefore means a prefix match, no ffmpeg and an intact
// header.
const BadSource kBadSources[] = {
    {"missing_file", Nothing, "missing.png", FootageKind::kImage, "no such file"},
    {"text_named_png", [](const ScratchDir& s) { s.Write("notes.png", "just some notes\n"); }, "notes.png",
     FootageKind::kImage, "not a PNG or JPEG image"},
    {"empty_file", [](const ScratchDir& s) { s.Write("empty.png", ""); }, "empty.png", FootageKind::kImage,
     "an empty file, not an image"},
    {"folder", [](const ScratchDir& s) { std::filesystem::create_directory(s / "shots.png"); }, "shots.png",
     FootageKind::kImage, "a folder, not a file"},
    {"cut_png",
     [](const ScratchDir& s) {
       WriteCut(s, ravelline_test::WriteSolidPng(s / "whole.png", 64, 64, Argb{255, 1, 2, 3}), "cut.png");
     },
     "cut.png", FootageKind::kImage, "a damaged PNG file: ", true, false, true},
    {"cut_jpeg",
     [](const ScratchDir& s) {
       // A failed ASSERT_TRUE here returns from this lambda only and records the failure; the test
       // itself carries on.
       ASSERT_TRUE(ravelline_test::RunFfmpeg(
           {"-f", "lavfi", "-i", "testsrc=s=64x64", "-frames:v", "1", (s / "whole.jpg").string()}));
       WriteCut(s, s / "whole.jpg", "cut.jpg");
     },
     "cut.jpg", FootageKind::kImage, "a damaged JPEG file: Premature end of JPEG file", false, true, true},
    {"no_match", Nothing, "none_%04d.png", FootageKind::kImage,
     "no file matches the pattern (names such as none_0001.png)"},
    {"no_match_newline", Nothing, "line\nbreak_%04d.png", FootageKind::kImage,
     R"(no file matches the pattern (names such as "line\nbreak_0001.png"))"},
    {"two_numbers", Nothing, "p_%04d_%d.png", FootageKind::kImage,
     "the pattern has 2 frame numbers; a sequence has one"},
    {"string_conversion", Nothing, "p_%s.png", FootageKind::kImage, "%s is not a frame number: " + kPatternHelp},
    {"space_padding", Nothing, "p_%5d.png", FootageKind::kImage, "%5d is not a frame number: " + kPatternHelp},
    {"left_aligned", Nothing, "p_%-4d.png", FootageKind::kImage, "%-4d is not a frame number: " + kPatternHelp},
    {"wide_padding", Nothing, "p_%010d.png", FootageKind::kImage,
     "%010d pads the frame number to 10 digits; from 1 to 9 are allowed"},
    {"only_percent_signs", Nothing, "50%%.png", FootageKind::kImage,
     "the pattern has no frame number: " + kPatternHelp},
    {"percent_at_end", Nothing, "p_%", FootageKind::kImage, "the pattern ends with a %: " + kPatternHelp},
    {"number_in_folder", Nothing, "take_%02d/p.png", FootageKind::kImage,
     "the frame number is in a folder name; it goes in the file name"},
    {"missing_folder", Nothing, "nowhere/p_%04d.png", FootageKind::kImage, "the folder of the pattern does not exist"},
    {"sequence_with_text",
     [](const ScratchDir& s) {
       ravelline_test::WriteSolidPng(s / "p_0001.png", 4, 2, Argb{255, 1, 2, 3});
       s.Write("p_0002.png", "not an image");
     },
     "p_%04d.png", FootageKind::kImage, "p_0002.png: not a PNG or JPEG image"},
    {"sequence_of_sizes",
     [](const ScratchDir& s) {
       ravelline_test::WriteSolidPng(s / "s_0001.png", 4, 2, Argb{255, 1, 2, 3});
       ravelline_test::WriteSolidPng(s / "s_0002.png", 5, 2, Argb{255, 1, 2, 3});
     },
     "s_%04d.png", FootageKind::kImage,
     "s_0002.png is 5x2, the first frame 4x2; the frames of a sequence have one size"},
    {"missing_video", Nothing, "missing.mp4", FootageKind::kVideo, "no such file", false, true},
    {"folder_video", [](const ScratchDir& s) { std::filesystem::create_directory(s / "clip.mp4"); }, "clip.mp4",
     FootageKind::kVideo, "a folder, not a file", false, true},
    {"text_video", [](const ScratchDir& s) { s.Write("notes.mp4", "just some notes\n"); }, "notes.mp4",
     FootageKind::kVideo, "ffprobe cannot read it (exit code 1): Invalid data found when processing input", false,
     true},
    {"audio_only",
     [](const ScratchDir& s) {
       ASSERT_TRUE(ravelline_test::RunFfmpeg({"-f", "lavfi", "-i", "sine=d=0.5", (s / "tone.wav").string()}));
     },
     "tone.wav", FootageKind::kVideo, "no video stream in the file", false, true},
};

class FootageErrorsTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(FootageErrorsTest, TheReasonIsOneLineWithoutTheSource) {
  const BadSource& bad = GetParam();
  // Only cases that need the video tools may skip; every other case runs without ffmpeg.
  if (bad.needs_ffmpeg) SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  bad.make(scratch);
  const std::string source = (scratch / bad.source).string();
  // Sequences are read at 25 fps, and programs are looked for only in the folders of ffmpeg and
  // ffprobe.
  const FootageOptions options{25.0, ravelline_test::VideoToolsPath()};
  // With an intact header InspectFootage must succeed, since it does not read pixels; only
  // OpenFootage is then expected to fail.
  if (bad.header_intact) {
    EXPECT_NO_THROW(InspectFootage(source, bad.kind, options));
  }
  std::vector<std::function<void()>> attempts{[&] { OpenFootage(source, bad.kind, options); }};
  if (!bad.header_intact) attempts.push_back([&] { InspectFootage(source, bad.kind, options); });
  // Each attempt must throw FootageSourceError. Any other exception escapes the catch and fails
  // the test.
  for (const auto& attempt : attempts) {
    try {
      attempt();
      ADD_FAILURE() << "the source was taken";
    } catch (const FootageSourceError& e) {
      const std::string reason = e.what();
      if (bad.reason_starts) {
        EXPECT_EQ(reason.substr(0, bad.reason.size()), bad.reason) << reason;
      } else {
        EXPECT_EQ(reason, bad.reason);
      }
      // The reason holds no line break and not the scratch folder's path, so naming the source is
      // left to the caller.
      EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
      EXPECT_EQ(reason.find(scratch.path().string()), std::string::npos) << reason;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, FootageErrorsTest, ::testing::ValuesIn(kBadSources),
                         [](const auto& info) { return std::string(info.param.name); });

// Without ffprobe or ffmpeg no video can be read: a failure of the tool,
// not of the scene, that names the file.
TEST(FootageToolsTest, AVideoNeedsFfprobeAndFfmpegOnThePath) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  std::filesystem::create_directories(scratch / "none");
  std::filesystem::create_directories(scratch / "probe_only");
  // probe_only holds just a link to the real ffprobe, so there ffprobe is found but ffmpeg is not;
  // none holds neither.
  std::filesystem::create_symlink(ravelline_test::FfprobeOnPath(), scratch / "probe_only" / "ffprobe");
  const std::string clip = (scratch / "clip.mp4").string();
  // The clip does not exist, yet the missing program is what gets reported, with the clip's full
  // path in the message.
  const std::pair<std::string, std::string> cases[] = {
      {(scratch / "none").string(), "cannot read the video " + clip + ": ffprobe is not on PATH"},
      {(scratch / "probe_only").string(), "cannot read the video " + clip + ": ffmpeg is not on PATH"},
  };
  for (const auto& [path, message] : cases) {
    try {
      // The second field is the PATH value searched for ffprobe and ffmpeg.
      OpenFootage(clip, FootageKind::kVideo, FootageOptions{0.0, path});
      ADD_FAILURE() << "opened without " << path;
    } catch (const ravelline_render::RenderError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(FootageToolsTest, ASequenceNeedsAFrameRate) {
  ScratchDir scratch;
  ravelline_test::WriteSolidPng(scratch / "p_0001.png", 4, 2, Argb{255, 1, 2, 3});
  // With options left at their defaults a sequence is not opened: the call throws
  // invalid_argument, not a footage error.
  EXPECT_THROW(OpenFootage((scratch / "p_%04d.png").string(), FootageKind::kImage, FootageOptions{}),
               std::invalid_argument);
}

} // namespace
