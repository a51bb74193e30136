// Numbered image sequences: the pattern, the files it matches, the frame a
// layer time shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "footage_fixtures.h"
#include "tools/ravelline_render/footage/footage.h"
#include "tools/ravelline_render/footage/frame_index.h"
#include "tools/ravelline_render/footage/image_sequence.h"

namespace {

using ravelline_render::FootageForm;
using ravelline_render::FootageKind;
using ravelline_render::FootageOptions;
using ravelline_render::FrameIndexAt;
using ravelline_render::InspectFootage;
using ravelline_render::OpenFootage;
using ravelline_render::ParseSequencePattern;
using ravelline_render::SequenceNumberAt;
using ravelline_render::SequenceNumberOf;
using ravelline_test::AllPixelsNear;
using ravelline_test::Argb;
using ravelline_test::ScratchDir;

// Opaque pure colours, far enough apart that a tolerance of 0 still tells each frame from the
// others.
constexpr Argb kRed{255, 255, 0, 0};
constexpr Argb kGreen{255, 0, 255, 0};
constexpr Argb kBlue{255, 0, 0, 255};

TEST(FootageSequenceTest, FrameIndexIsTheFloorOfTimeTimesRateClamped) {
  struct Case {
    double seconds;
    double rate;
    long count;
    long index;
  };
  // Index is seconds times rate rounded down, then clamped to 0 through count - 1. So 0.3 x 10
  // gives 3, and 0.7 x 10 = 7 clamps to 4 with 5 frames. NaN gives the first frame, and a
  // one-frame count always gives 0.
  const Case cases[] = {
      {0.0, 10.0, 5, 0},
      {0.099, 10.0, 5, 0},
      {0.1, 10.0, 5, 1},
      {0.3, 10.0, 5, 3},
      // 7 × (1/24) × 24 is 6.999999999999999 in doubles: still frame 7.
      {7 * (1.0 / 24.0), 24.0, 100, 7},
      {29 * (1.0 / 25.0), 25.0, 100, 29},
      {7 / 24.0 - 1e-6, 24.0, 100, 6}, // a microsecond before: the frame before
      {0.7, 10.0, 5, 4},               // past the end: the last
      {1e300, 10.0, 5, 4},
      {-0.5, 10.0, 5, 0}, // before the start: the first
      {std::numeric_limits<double>::quiet_NaN(), 10.0, 5, 0},
      {12.0, 10.0, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameIndexAt(c.seconds, c.rate, c.count), c.index) << c.seconds << " s at " << c.rate << " fps";
}

TEST(FootageSequenceTest, APatternSplitsAroundItsFrameNumber) {
  struct Case {
    const char* source;
    const char* prefix;
    const char* suffix;
    int min_digits;
  };
  // %% becomes one % in the prefix or suffix. %d and %01d both give min_digits 1, and prefix and
  // suffix may be empty.
  const Case cases[] = {
      {"plate_%04d.png", "plate_", ".png", 4},
      {"shots/a%d.jpg", "shots/a", ".jpg", 1},
      {"100%%_%03d.png", "100%_", ".png", 3},
      {"/abs/f%09d", "/abs/f", "", 9},
      {"%d", "", "", 1},
      {"x%01d%%", "x", "%", 1},
  };
  for (const Case& c : cases) {
    const auto pattern = ParseSequencePattern(c.source);
    EXPECT_EQ(pattern.prefix, c.prefix) << c.source;
    EXPECT_EQ(pattern.suffix, c.suffix) << c.source;
    EXPECT_EQ(pattern.min_digits, c.min_digits) << c.source;
  }
  // SequencePath pads to min_digits but never cuts: 12 becomes 0012, and 123456 keeps all six
  // digits.
  EXPECT_EQ(ravelline_render::SequencePath(ParseSequencePattern("d/p_%04d.png"), 12), "d/p_0012.png");
  EXPECT_EQ(ravelline_render::SequencePath(ParseSequencePattern("d/p_%04d.png"), 123456), "d/p_123456.png");
  EXPECT_EQ(ravelline_render::SequencePath(ParseSequencePattern("50%%-%d"), 7), "50%-7");
}

// A file is of the sequence when printf would write its name: the padding
// exact, no extra zeros, the rest of the name the same.
TEST(FootageSequenceTest, AFileBelongsWhenThePatternWritesItsNameExactly) {
  const auto padded = ParseSequencePattern("shots/plate_%04d.png");
  const auto plain = ParseSequencePattern("f%d.png");
  struct Case {
    const ravelline_render::SequencePattern* pattern;
    const char* name;
    std::optional<long> number;
  };
  // Names are bare file names: the pattern's folder shots/ is not part of the match. A padded
  // pattern takes exactly min_digits digits, or more only without a leading zero. So 0012 and
  // 12345 match while 012, 00012 and a sign do not, and an unpadded pattern refuses any leading
  // zero.
  const Case cases[] = {
      {&padded, "plate_0012.png", 12},
      {&padded, "plate_0000.png", 0},
      {&padded, "plate_12345.png", 12345}, // wider than the padding: printf's own output
      {&padded, "plate_012.png", std::nullopt},
      {&padded, "plate_00012.png", std::nullopt},
      {&padded, "plate_00a2.png", std::nullopt},
      {&padded, "plate_.png", std::nullopt},
      {&padded, "plate_0012.png.bak", std::nullopt},
      {&padded, "xplate_0012.png", std::nullopt},
      {&padded, "plate_-012.png", std::nullopt},
      {&plain, "f7.png", 7},
      {&plain, "f0.png", 0},
      {&plain, "f007.png", std::nullopt},
      {&plain, "f1234567890123456789.png", std::nullopt}, // more digits than a number holds
  };
  for (const Case& c : cases) EXPECT_EQ(SequenceNumberOf(*c.pattern, c.name), c.number) << c.name;
}

// Numbers count from the lowest present; a missing number holds the one before.
TEST(FootageSequenceTest, AMissingNumberShowsTheNearestBelow) {
  // Index counts from the lowest number, 3. Index 1 is 4; index 2 would be 5, which is missing, so
  // 4 holds. Index 5 would be 8, so 6 holds. Index -1 clamps to 3 and index 100 to 9.
  const std::vector<long> numbers{3, 4, 6, 9};
  const std::pair<long, long> cases[] = {{-1, 3}, {0, 3}, {1, 4}, {2, 4}, {3, 6}, {5, 6}, {6, 9}, {100, 9}};
  for (const auto& [index, number] : cases) EXPECT_EQ(SequenceNumberAt(numbers, index), number) << index;
}

class FootageSequenceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three frames numbered 7 to 9 in red, green and blue. plate_008 has only three digits and
    // other_0001 another prefix, so neither joins the sequence and the count stays 3.
    ravelline_test::WriteSolidPng(scratch_ / "plate_0007.png", 4, 2, kRed);
    ravelline_test::WriteSolidPng(scratch_ / "plate_0008.png", 4, 2, kGreen);
    ravelline_test::WriteSolidPng(scratch_ / "plate_0009.png", 4, 2, kBlue);
    ravelline_test::WriteSolidPng(scratch_ / "plate_008.png", 4, 2, kRed);  // not of the sequence
    ravelline_test::WriteSolidPng(scratch_ / "other_0001.png", 4, 2, kRed); // nor this
  }
  std::string Pattern() const { return (scratch_ / "plate_%04d.png").string(); }

  ScratchDir scratch_;
  // At 10 fps each frame lasts 0.1 s. The empty program path is enough, as image files need no
  // video tools.
  FootageOptions at_10_fps_{10.0, ""};
};

TEST_F(FootageSequenceFilesTest, EachTimeShowsItsFileClampedToTheFirstAndLast) {
  const auto source = OpenFootage(Pattern(), FootageKind::kImage, at_10_fps_);
  ASSERT_EQ(source->width(), 4);
  ASSERT_EQ(source->height(), 2);
  // Frames count from the file numbered 7: 0.15 s is index 1, plate_0008, green. 100 s clamps to
  // blue and -1 s to red, and the last pair asks for an earlier time after later ones.
  const std::pair<double, Argb> cases[] = {
      {-1.0, kRed}, {0.0, kRed},   {0.099, kRed},  {0.1, kGreen}, {0.15, kGreen},
      {0.2, kBlue}, {0.25, kBlue}, {100.0, kBlue}, {0.05, kRed}, // and back
  };
  for (const auto& [seconds, colour] : cases)
    EXPECT_TRUE(AllPixelsNear(*source->FrameAt(seconds), colour, 0)) << "at " << seconds << " s";

  const auto info = InspectFootage(Pattern(), FootageKind::kImage, at_10_fps_);
  EXPECT_EQ(info.form, FootageForm::kSequence);
  EXPECT_EQ(info.frame_count, 3);
  // Three frames at 10 fps last 0.3 s.
  EXPECT_DOUBLE_EQ(info.duration, 0.3);
  EXPECT_FALSE(info.has_alpha);
}

// Files are decoded when their frame is first asked for: one that goes away
// after the sequence was opened fails then, naming the file, while frames
// already decoded are still there.
TEST_F(FootageSequenceFilesTest, AFileThatGoesAwayFailsWhenItsFrameIsAskedFor) {
  const auto source = OpenFootage(Pattern(), FootageKind::kImage, at_10_fps_);
  EXPECT_TRUE(AllPixelsNear(*source->FrameAt(0.0), kRed, 0));
  std::filesystem::remove(scratch_ / "plate_0007.png");
  std::filesystem::remove(scratch_ / "plate_0009.png");
  // The first frame is still red after its file is removed: once decoded it is not read again.
  EXPECT_TRUE(AllPixelsNear(*source->FrameAt(0.0), kRed, 0));
  try {
    // plate_0009 was never decoded, so asking for it now reads the removed file and throws, naming
    // its full path.
    source->FrameAt(0.2);
    FAIL() << "a removed file was decoded";
  } catch (const minihost::FootageError& e) {
    EXPECT_EQ(std::string(e.what()), (scratch_ / "plate_0009.png").string() + ": no such file");
  }
  // plate_0008 was not decoded yet, so its new 5x2 size is found only when its frame is asked for.
  // It is then checked against the 4x2 the sequence opened with.
  ravelline_test::WriteSolidPng(scratch_ / "plate_0008.png", 5, 2, kGreen); // another size now
  try {
    source->FrameAt(0.1);
    FAIL() << "a frame of another size was taken";
  } catch (const minihost::FootageError& e) {
    EXPECT_NE(std::string(e.what()).find("plate_0008.png: the image is now 5x2, the sequence's frames 4x2"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(FootageSequenceFilesTest, ThreadsAskingAtOnceGetTheirOwnFrames) {
  const auto source = OpenFootage(Pattern(), FootageKind::kImage, at_10_fps_);
  const Argb colours[] = {kRed, kGreen, kBlue};
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same int; the only thing they share is the
  // source they ask at once.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        // (i x 7 + t) mod 3 sends each thread through all three frames in a shifting order: t = 1,
        // i = 2 gives 15 mod 3 = 0, the red frame. The extra 0.01 s keeps each time inside its
        // frame's tenth of a second.
        const int frame = (i * 7 + t) % 3;
        // Pixel (3, 1) is the last one of the 4x2 frame; only its colour channels are compared,
        // not alpha.
        const PF_Pixel8 p = ravelline_test::PixelAt(*source->FrameAt(frame * 0.1 + 0.01), 3, 1);
        if (p.red != colours[frame].red || p.green != colours[frame].green || p.blue != colours[frame].blue)
          ++wrong[size_t(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
