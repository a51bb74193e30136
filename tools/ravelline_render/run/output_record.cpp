/*
 * Keeps, beside each finished row's outputs, a JSON record of what made them, so that a later run
 * can skip rows whose record still matches. RowRecord builds the record from the row's cells,
 * hashes of the template, module and footage files, and the options. RecordDifference compares it
 * with the record on disk and says what changed. WriteRecord and RemoveRecord bracket a row's
 * render. FileHashes caches hashes across rows, so a file shared by many rows is read once.
 */
#include "tools/ravelline_render/run/output_record.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/atomic_file.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"
#include "tools/ravelline_render/footage/image_sequence.h"

namespace ravelline_render {
namespace {

constexpr const char* kRecordSuffix = ".ravelline.json";

// A source that is a regular file, or has no pattern mark, is recorded as the path itself. Only a
// pattern naming no existing file is expanded into its sequence's numbered files.
void AddLayerFiles(const minihost::Layer& layer, std::set<std::filesystem::path>& files) {
  if (layer.source.empty()) return;
  std::error_code ec;
  // With the error_code form, a failed check counts as not a regular file.
  if (std::filesystem::is_regular_file(layer.source, ec) || !HasPatternMark(layer.source)) {
    files.insert(layer.source);
    return;
  }
  const SequenceFiles sequence = FindSequenceFiles(layer.source);
  for (const long number : sequence.numbers) files.insert(SequencePath(sequence.pattern, number));
}

} // namespace

std::filesystem::path RecordPath(const RowOutputs& outputs) {
  // The video's path is used when there is a video, else the frames' folder. "out/ada/" keeps its
  // trailing slash after normalising, so its filename is empty and the parent "out/ada" is taken,
  // giving "out/ada.ravelline.json".
  std::filesystem::path output = outputs.video.value_or(outputs.dir).lexically_normal();
  if (output.filename().empty()) output = output.parent_path(); // "out/ada/"
  return output.string() + kRecordSuffix;
}

std::string FileSha256(const std::filesystem::path& path) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throw InputError("cannot read " + minihost::ShownName(path.string()) + ": " + std::strerror(errno));
  sha256_ctx context;
  sha256_init(&context);
  // The file is hashed in 64 KiB chunks, so its size does not bound memory.
  std::array<uint8_t, 64 * 1024> buffer;
  while (true) {
    const ssize_t got = read(file.get(), buffer.data(), buffer.size());
    // A read interrupted by a signal is retried rather than reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError("cannot read " + minihost::ShownName(path.string()) + ": " + std::strerror(errno));
    if (got == 0) break;
    sha256_update(&context, size_t(got), buffer.data());
  }
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
  sha256_digest(&context, digest.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Each digest byte becomes two hex digits, high half first: 0x3f gives "3f".
  for (const uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return text;
}

const std::string& FileHashes::Of(const std::filesystem::path& path) {
  const auto it = known_.find(path);
  if (it != known_.end()) return it->second;
  // The path is inserted only after hashing succeeds, so a failed read leaves no entry. The
  // returned reference stays valid because std::map keeps its nodes in place.
  return known_.emplace(path, FileSha256(path)).first->second;
}

std::vector<std::filesystem::path> SceneFiles(const SceneSetup& setup) {
  // The set removes duplicates and sorts the paths, so a record lists the same files in the same
  // order on every run. Records are compared for equality.
  std::set<std::filesystem::path> files;
  AddLayerFiles(setup.layer, files);
  for (const minihost::Layer& layer : setup.comp.layers) AddLayerFiles(layer, files);
  for (const auto& [name, comp] : setup.compositions) {
    for (const minihost::Layer& layer : comp.layers) AddLayerFiles(layer, files);
  }
  return {files.begin(), files.end()};
}

RecordJson RowRecord(const RenderRequest& request, const DataTable& table, const DataRow& row, const SceneSetup& setup,
                     const FrameRange& frames, VideoFormat video, FileHashes& hashes) {
  RecordJson record;
  record["version"] = RAVELLINE_VERSION;
  RecordJson cells = RecordJson::object();
  // Extra columns or extra cells are skipped; a missing cell becomes null.
  for (size_t i = 0; i < table.columns.size() && i < row.cells.size(); ++i) {
    const auto& cell = row.cells[i];
    // The cell's value is re-parsed from its dump to carry it into the record's JSON type.
    cells[table.columns[i]] = cell ? RecordJson::parse(cell->value.dump()) : RecordJson(nullptr);
  }
  record["cells"] = cells;
  RecordJson files = RecordJson::array();
  const auto add_file = [&](const std::string& role, const std::filesystem::path& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    files.push_back(RecordJson{{"role", role}, {"path", absolute.string()}, {"sha256", hashes.Of(absolute)}});
  };
  // A run without a scene file (the built-in demo) has no template entry.
  if (request.scene) add_file("template", *request.scene);
  add_file("module", request.module_path);
  for (const std::filesystem::path& file : SceneFiles(setup)) add_file("footage", file);
  record["files"] = files;
  RecordJson options;
  options["sets"] = request.sets;
  options["frames"] = {frames.first, frames.last};
  options["downsample"] = request.downsample;
  options["output"] = request.output == FrameOutput::kLayer ? "layer" : "comp";
  options["output_layer"] = request.output_layer;
  options["press_button"] = request.press_button ? RecordJson(*request.press_button) : RecordJson(nullptr);
  options["frames_out"] = request.write_frames ? "png" : "none";
  options["video"] = video == VideoFormat::kNone ? std::string("none") : std::string(VideoExtension(video));
  // Only mp4 records a preset, the default one when none was given; other formats record null.
  options["video_preset"] = video == VideoFormat::kMp4
                                ? RecordJson(request.video_preset.value_or(std::string(kDefaultX264Preset)))
                                : RecordJson(nullptr);
  record["options"] = options;
  return record;
}

std::optional<std::string> RecordDifference(const RowOutputs& outputs, const RecordJson& record) {
  std::ifstream file(RecordPath(outputs), std::ios::binary);
  // A record that cannot be opened counts as missing.
  if (!file) return "no record of what made them";
  RecordJson kept;
  try {
    kept = RecordJson::parse(file);
  } catch (const std::exception&) {
    return "a damaged record";
  }
  if (kept == record) return std::nullopt;
  std::string why;
  // A record that is not an object, or lacks a key, differs on that key.
  const auto differs = [&](const char* key, const char* text) {
    if (!kept.is_object() || !kept.contains(key) || kept[key] != record[key])
      why += (why.empty() ? "" : " and ") + std::string(text);
  };
  differs("cells", "its cells");
  differs("files", "the template, the module or the footage");
  differs("options", "the options");
  differs("version", "the version");
  // A record that differs only outside these four keys, such as by an extra key, is reported as
  // "its record".
  return why.empty() ? std::string("its record") : why;
}

void WriteRecord(const RowOutputs& outputs, const RecordJson& record) {
  const std::filesystem::path path = RecordPath(outputs);
  // WriteFileAtomically returns the failure's text, or nothing when the write succeeded.
  if (const auto failure = WriteFileAtomically(path, record.dump(2) + "\n"))
    throw RenderError("cannot write " + minihost::ShownName(path.string()) + ": " + *failure);
}

void RemoveRecord(const RowOutputs& outputs) {
  std::error_code ec;
  // Removing a missing record sets no error, so this succeeds for a row that has never been
  // recorded.
  std::filesystem::remove(RecordPath(outputs), ec);
  if (ec) throw RenderError("cannot remove " + minihost::ShownName(RecordPath(outputs).string()) + ": " + ec.message());
}

} // namespace ravelline_render
