// Video frames decoded by ffmpeg: the tool starts ffmpeg with an argument
// vector (no shell) and reads raw frames of straight ARGB from its standard
// output, at the probed frame rate (a stream of varying rate is made
// constant: frames repeated or dropped as its times say). Rotation metadata
// is not applied: frames come as stored.
//
// Layer time t shows frame floor(t × rate + 1e-9), clamped to the first and
// the last. One ffmpeg decodes forward as the layer time advances; a frame
// before the last one read, or far ahead of it, starts a new ffmpeg that
// seeks there first (an accurate seek: decoding from the key frame before the
// time, frames before it dropped). The last few frames read are kept, so
// threads asking for neighbouring frames in any order do not seek.
//
// A video that ends cleanly before the probed frame count ends there (a
// container's duration can overstate its video); one that ends with ffmpeg
// reporting an error, with ffmpeg failing or with part of a frame is a
// failure: minihost::FootageError naming the file and ffmpeg's last line.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "minihost/footage/frame_source.h"
#include "tools/ravelline_render/footage/video_probe.h"

namespace ravelline_render {

// ffmpeg's arguments after the program name: the video at `path` decoded from
// frame `first_frame` on, as raw ARGB frames of the probed size and rate on
// standard output.
std::vector<std::string> DecodeArguments(const std::filesystem::path& path, const VideoProbe& probe, long first_frame);

// The frame source of the video at `path` as `probe` describes it, decoded by
// the ffmpeg program at `ffmpeg`. ffmpeg starts at the first frame asked for.
// Safe from several threads; safe in a forked copy of the process, which
// starts its own ffmpeg.
std::shared_ptr<minihost::FrameSource> OpenVideo(const std::filesystem::path& path, const VideoProbe& probe,
                                                 const std::string& ffmpeg);

} // namespace ravelline_render
