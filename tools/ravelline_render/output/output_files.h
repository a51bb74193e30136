// Where the tool's files go, and the checks that let a run refuse bad input
// before it makes a folder or a file: the output folder, the frame files
// named after their numbers, the project file.
//
// Frames are DIR/frame_00001.png, ... (FramePath, png_output.h): "frame_", the frame number from 1 in
// five digits at least, ".png". Frames of an earlier render that lie beyond
// the frames a scene can have stay in DIR unless removed; only files named
// exactly so count as frames, nothing else in the folder is touched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelline_render {

// The number of a frame file's name ("frame_00042.png" gives 42); nullopt
// for any other name ("frame_42.png", "frame_00042.png.partial", "x.png").
std::optional<int> FrameNumberOfName(std::string_view name);

// The numbers of the frame files directly in `dir` (regular files) numbered
// past `last`, in order; none when `dir` does not exist.
std::vector<int> FramesPast(const std::filesystem::path& dir, int last);
// Removes those frame files of `dir`. Throws RenderError naming the first
// that cannot be removed.
void RemoveFrames(const std::filesystem::path& dir, const std::vector<int>& frames);

// Throws InputError ("-o DIR: cannot make the output directory: ...") unless
// `dir` is a directory or can be made: its nearest part that exists is a
// directory the tool may write in. Makes nothing. `option` names it.
void CheckDirectoryCanBeMade(const std::filesystem::path& dir, const std::string& option);
// Makes `dir` with its parents. Throws InputError as above.
void MakeDirectory(const std::filesystem::path& dir, const std::string& option);

// Throws InputError ("--save-project FILE: cannot write the project file:
// ...", `option` and `what` naming it) unless the file can be written: an
// existing file the tool may write (it is opened, not changed), or a new one
// in an existing directory (it is made and removed again) or in one of
// `made_dirs`, the folders the run makes first. Leaves nothing behind.
void CheckFileCanBeWritten(const std::filesystem::path& file, const std::string& option, const std::string& what,
                           const std::vector<std::filesystem::path>& made_dirs);

} // namespace ravelline_render
