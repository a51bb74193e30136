/*
 * Opens PNG and JPEG files by content and wraps decoded pixels as a frame source. ReadImageHeader
 * and DecodeImage open the file, let KnownFormat check its signature, and pass the same file, left
 * at its start, to the PNG or JPEG reader; KnownFormat throws on anything else, so the JPEG branch
 * gets only JPEG files.
 */
#include "tools/ravelline_render/footage/still_image.h"

#include <utility>

#include "tools/ravelline_render/footage/footage_file.h"
#include "tools/ravelline_render/footage/footage_source_error.h"
#include "tools/ravelline_render/footage/jpeg_decoder.h"
#include "tools/ravelline_render/footage/png_decoder.h"

namespace ravelline_render {
namespace {

class StillSource : public minihost::FrameSource {
 public:
  explicit StillSource(std::shared_ptr<const minihost::WorldBuffer> image) : image_(std::move(image)) {}

  A_long width() const override { return image_->width(); }
  A_long height() const override { return image_->height(); }
  // The time is ignored: every call returns the same shared buffer.
  std::shared_ptr<const minihost::WorldBuffer> FrameAt(double) override { return image_; }

 private:
  const std::shared_ptr<const minihost::WorldBuffer> image_;
};

// The format of an opened file; throws unless it is one the tool reads.
ImageFormat KnownFormat(std::FILE* file) {
  const ImageFormat format = ReadImageFormat(file);
  if (format != ImageFormat::kUnknown) return format;
  // Reached only for an unknown signature: the end offset tells an empty file from other data; the
  // position left does not matter, as both branches throw.
  std::fseek(file, 0, SEEK_END);
  if (std::ftell(file) == 0) throw FootageSourceError("an empty file, not an image");
  throw FootageSourceError("not a PNG or JPEG image");
}

} // namespace

ImageHeader ReadImageHeader(const std::filesystem::path& path) {
  const FilePtr file = OpenFootageFile(path);
  return KnownFormat(file.get()) == ImageFormat::kPng ? ReadPngHeader(file.get()) : ReadJpegHeader(file.get());
}

std::unique_ptr<minihost::WorldBuffer> DecodeImage(const std::filesystem::path& path) {
  const FilePtr file = OpenFootageFile(path);
  return KnownFormat(file.get()) == ImageFormat::kPng ? DecodePng(file.get()) : DecodeJpeg(file.get());
}

std::shared_ptr<minihost::FrameSource> MakeStillSource(std::shared_ptr<const minihost::WorldBuffer> image) {
  return std::make_shared<StillSource>(std::move(image));
}

} // namespace ravelline_render
