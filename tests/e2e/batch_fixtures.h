// A small template (the lower third of examples/, at 1/8 of its size) and
// rows for it, shared by the batch's and the farm's tests, and a comparison
// of whole output folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/output/ffmpeg_encoders.h"

namespace ravelline_test {

// Four speakers: a name column for the outputs, two texts and a parameter.
inline const std::string kSpeakerRows =
    "name,title.text,subtitle.text,title.DELAY_FRAMES\n"
    "ada,Ada Lovelace,Analyst,2\n"
    "grace,Grace Hopper,\"Rear admiral, compilers\",3\n"
    "\"katherine j\",Katherine Johnson,Trajectories,1\n"
    "edsger,Edsger Dijkstra,\"Shortest \"\"paths\"\"\",4\n";

// The template's arguments: `frames` frames at 1/`downsample` of its size.
inline std::vector<std::string> TemplateArgs(const std::string& frames = "1-4", int downsample = 8) {
  return {Example("lower_third.json"), "--downsample", std::to_string(downsample), "--frames", frames};
}

// mp4 when this ffmpeg can write one, else none.
inline std::string VideoFormatHere() {
  const std::string ffmpeg = FfmpegOnPath();
  return !ffmpeg.empty() && ravelline_render::FfmpegHasEncoder(ffmpeg, "libx264") ? "mp4" : "none";
}

// Every file under `dir` by its path inside it, with its bytes.
inline std::map<std::string, std::string> TreeFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), dir).string()] = ReadWholeFile(entry.path());
  }
  return files;
}

// The two folders hold the same files, byte for byte.
inline void ExpectSameFiles(const std::filesystem::path& got, const std::filesystem::path& want) {
  const auto got_files = TreeFiles(got);
  const auto want_files = TreeFiles(want);
  std::vector<std::string> got_names, want_names;
  for (const auto& [name, bytes] : got_files) got_names.push_back(name);
  for (const auto& [name, bytes] : want_files) want_names.push_back(name);
  ASSERT_EQ(got_names, want_names);
  ASSERT_FALSE(want_names.empty());
  for (const auto& [name, bytes] : want_files) EXPECT_TRUE(got_files.at(name) == bytes) << name << " differs";
}

} // namespace ravelline_test
