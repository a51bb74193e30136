// The record beside a row's outputs: file hashes, and what a later run finds
// different in it.
#include "tools/ravelline_render/run/output_record.h"

#include <gtest/gtest.h>

#include "cli_tool_runner.h"

namespace {

using namespace ravelline_render;
using ravelline_test::ScratchDir;

TEST(OutputRecordTest, FileSha256OfKnownTexts) {
  ScratchDir scratch;
  // FIPS 180-2's examples.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  // The same file "f" is rewritten for each text.
  for (const auto& [text, digest] : cases) EXPECT_EQ(FileSha256(scratch.Write("f", text)), digest) << text;
  // A million-byte file must hash as one whole text.
  EXPECT_EQ(FileSha256(scratch.Write("big", std::string(1000000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // A missing file throws rather than giving a digest.
  EXPECT_THROW(FileSha256(scratch / "missing"), std::exception);
}

TEST(OutputRecordTest, TheRecordSitsBesideTheOutput) {
  // With no video the record is named after the frame folder, a trailing slash dropped; with a
  // video, after the video file.
  EXPECT_EQ(RecordPath(RowOutputs{"out/ada", std::nullopt, true}), "out/ada.ravelline.json");
  EXPECT_EQ(RecordPath(RowOutputs{"out/ada/", std::nullopt, true}), "out/ada.ravelline.json");
  EXPECT_EQ(RecordPath(RowOutputs{"out/ada", "v/ada.mp4", false}), "v/ada.mp4.ravelline.json");
}

TEST(OutputRecordTest, WhatDiffersIsNamed) {
  ScratchDir scratch;
  const RowOutputs outputs{scratch / "ada", std::nullopt, true};
  const RecordJson kept{
      {"version", "1"}, {"cells", {{"name", "ada"}}}, {"files", RecordJson::array()}, {"options", {{"downsample", 1}}}};
  // Before anything is written, the absence of a record is itself the difference.
  EXPECT_EQ(RecordDifference(outputs, kept), "no record of what made them");
  WriteRecord(outputs, kept);
  // A record read back matches what was written.
  EXPECT_EQ(RecordDifference(outputs, kept), std::nullopt);
  // A copy of the kept record with one key replaced.
  const auto with = [&](const char* key, RecordJson value) {
    RecordJson record = kept;
    record[key] = std::move(value);
    return record;
  };
  // Each key's change is named; a change in files names all three inputs the files stand for.
  const std::vector<std::pair<RecordJson, std::string>> cases{
      {with("cells", {{"name", "ada"}, {"title.text", "Ada"}}), "its cells"},
      {with("files", RecordJson::array({{{"role", "template"}}})), "the template, the module or the footage"},
      {with("options", {{"downsample", 2}}), "the options"},
      {with("version", "2"), "the version"},
  };
  for (const auto& [record, why] : cases) EXPECT_EQ(RecordDifference(outputs, record), why) << record.dump();
  RecordJson both = with("cells", {{"name", "bob"}});
  both["version"] = "2";
  // Two differences are joined with "and", cells before version.
  EXPECT_EQ(RecordDifference(outputs, both), "its cells and the version");
  // A record that does not parse is reported as damaged, not as missing.
  scratch.Write("ada.ravelline.json", "{not json");
  EXPECT_EQ(RecordDifference(outputs, kept), "a damaged record");
  RemoveRecord(outputs);
  // Removal deletes the file at the path RecordPath gives.
  EXPECT_FALSE(std::filesystem::exists(RecordPath(outputs)));
}

} // namespace
