// Footage made by the tests themselves: PNG files written through the tool's
// own writer, and stills and videos made by ffmpeg from its test sources,
// so every expected colour is known before the file is read.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_tool_runner.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/output/png_output.h"

namespace ravelline_test {

// A straight colour, alpha first as the host keeps it.
struct Argb {
  int alpha;
  int red;
  int green;
  int blue;
};

inline PF_Pixel8 PixelAt(const minihost::WorldBuffer& world, A_long x, A_long y) {
  return minihost::PixelRow8(world.View(), y)[x];
}

// Fails unless every pixel of `world` is `colour`, each channel within `tolerance`.
inline ::testing::AssertionResult AllPixelsNear(const minihost::WorldBuffer& world, Argb colour, int tolerance) {
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const PF_Pixel8 p = PixelAt(world, x, y);
      if (std::abs(p.alpha - colour.alpha) > tolerance || std::abs(p.red - colour.red) > tolerance ||
          std::abs(p.green - colour.green) > tolerance || std::abs(p.blue - colour.blue) > tolerance)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is argb(" << int(p.alpha) << ", " << int(p.red) << ", "
               << int(p.green) << ", " << int(p.blue) << "), expected argb(" << colour.alpha << ", " << colour.red
               << ", " << colour.green << ", " << colour.blue << ") within " << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

// A PNG file of `width` x `height` in one colour, written by the tool's PNG writer.
inline std::filesystem::path WriteSolidPng(const std::filesystem::path& file, A_long width, A_long height,
                                           Argb colour) {
  minihost::WorldBuffer world(width, height, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x)
      minihost::PixelRow8(view, y)[x] = PF_Pixel8{std::uint8_t(colour.alpha), std::uint8_t(colour.red),
                                                  std::uint8_t(colour.green), std::uint8_t(colour.blue)};
  }
  ravelline_render::WritePng(view, file);
  return file;
}

// The ffprobe beside the ffmpeg on PATH, or empty.
inline std::string FfprobeOnPath() {
  const char* path = std::getenv("PATH");
  return ravelline_render::FindProgram("ffprobe", path != nullptr ? path : "");
}

// The folders ffmpeg and ffprobe are in, as a PATH value.
inline std::string VideoToolsPath() {
  return std::filesystem::path(FfmpegOnPath()).parent_path().string() + ":" +
         std::filesystem::path(FfprobeOnPath()).parent_path().string();
}

// Runs ffmpeg quietly with `args` (after the program name); true when it succeeded.
inline bool RunFfmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FfmpegOnPath(), "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ravelline_render::ExitedWithZero(ravelline_render::RunForOutput(argv).status);
}

#define SKIP_WITHOUT_FFMPEG()                                                            \
  if (ravelline_test::FfmpegOnPath().empty() || ravelline_test::FfprobeOnPath().empty()) \
  GTEST_SKIP() << "ffmpeg or ffprobe is not on PATH"

} // namespace ravelline_test
