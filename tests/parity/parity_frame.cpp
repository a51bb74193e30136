// One frame of a demo-like scene (guides off, blur and motion blur on, units
// in random order), rendered through the built module, written to a file or
// compared with a file that another build wrote. The Linux build writes its
// frame; the Windows build renders the same frame under Wine and must match it
// within one level per channel, with the units composited in the same order
// (the matrices of every transform_world call, in sequence, agree).
//
//   parity_frame write <file>
//   parity_frame compare <file>
//
// Exit status: 0 when written or matching, 1 when the frames differ, 2 on a
// usage, file or render error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "reliability/render_scene.h"
#include "support/transform_world_recorder.h"

namespace {

constexpr char kMagic[8] = {'R', 'V', 'P', 'A', 'R', 'I', 'T', '1'};
constexpr double kMatrixTolerance = 1e-3;
constexpr int kLevelTolerance = 1;

// What the comparison looks at: the effect's output pixels and the matrices
// of every unit composited, in the order they were composited.
struct ParityFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // alpha, red, green, blue per pixel, rows unpadded
  std::vector<double> matrices; // 9 values a matrix
  std::vector<uint32_t> counts; // matrices of each call
};

ParityFrame RenderParityFrame() {
  minihost::Host host;
  ravelline_reliability::SmallTextLayer(host, "Ab\nc\nd");
  host.LoadModule(RAVELLINE_MODULE_PATH);
  if (host.GlobalSetup() != PF_Err_NONE || host.ParamsSetup() != PF_Err_NONE) {
    throw std::runtime_error("the module's set-up failed");
  }
  ravelline_reliability::BuildRenderScene(host, /*guides=*/false);
  // More units than the reliability scene has, so that an order that differs
  // cannot pass unseen.
  host.project().comp.width = 320;
  host.project().comp.height = 160;
  host.project().layer().text = "Ravelline\nstaggers\nevery glyph";

  ParityFrame frame;
  ravelline_test::TransformWorldRecorder recorder(host);
  const minihost::FrameResult result = minihost::RenderFrameAt(host, ravelline_reliability::kSweepFrame);
  if (result.err != PF_Err_NONE || result.layer_output == nullptr) {
    throw std::runtime_error("the render returned " + std::to_string(result.err) + " " + result.return_msg);
  }
  const PF_EffectWorld view = result.layer_output->View();
  frame.width = uint32_t(view.width);
  frame.height = uint32_t(view.height);
  for (A_long y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(minihost::PixelRow8(view, y));
    frame.pixels.insert(frame.pixels.end(), row, row + std::ptrdiff_t(view.width) * 4);
  }
  for (const auto& call : recorder.calls()) {
    frame.counts.push_back(uint32_t(call.matrices.size()));
    for (const PF_FloatMatrix& m : call.matrices) {
      for (const auto& row : m.mat) frame.matrices.insert(frame.matrices.end(), std::begin(row), std::end(row));
    }
  }
  if (!host.accounting().Balanced()) throw std::runtime_error("the render left host handles outstanding");
  return frame;
}

template <typename T>
void Put(std::ofstream& out, const T* values, size_t count) {
  out.write(reinterpret_cast<const char*>(values), std::streamsize(sizeof(T) * count));
}

template <typename T>
void Get(std::ifstream& in, T* values, size_t count) {
  if (!in.read(reinterpret_cast<char*>(values), std::streamsize(sizeof(T) * count))) {
    throw std::runtime_error("the frame file is cut short");
  }
}

// A count read from the file, bounded so that a damaged file cannot ask for
// an absurd allocation.
uint32_t GetCount(std::ifstream& in, uint32_t limit) {
  uint32_t value = 0;
  Get(in, &value, 1);
  if (value > limit) throw std::runtime_error("the frame file holds an implausible count");
  return value;
}

void WriteFrame(const ParityFrame& frame, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  const uint32_t header[4] = {frame.width, frame.height, uint32_t(frame.counts.size()),
                              uint32_t(frame.matrices.size())};
  Put(out, kMagic, sizeof kMagic);
  Put(out, header, 4);
  Put(out, frame.pixels.data(), frame.pixels.size());
  Put(out, frame.counts.data(), frame.counts.size());
  Put(out, frame.matrices.data(), frame.matrices.size());
  if (!out) throw std::runtime_error("cannot write " + path);
}

ParityFrame ReadFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + " (the Linux build's tests write it)");
  char magic[sizeof kMagic] = {};
  Get(in, magic, sizeof magic);
  if (!std::equal(std::begin(magic), std::end(magic), std::begin(kMagic))) {
    throw std::runtime_error(path + " is not a parity frame");
  }
  constexpr uint32_t kLimit = 1u << 24;
  ParityFrame frame;
  frame.width = GetCount(in, 1u << 14);
  frame.height = GetCount(in, 1u << 14);
  frame.counts.resize(GetCount(in, kLimit));
  frame.matrices.resize(GetCount(in, kLimit));
  frame.pixels.resize(size_t(frame.width) * frame.height * 4);
  Get(in, frame.pixels.data(), frame.pixels.size());
  Get(in, frame.counts.data(), frame.counts.size());
  Get(in, frame.matrices.data(), frame.matrices.size());
  return frame;
}

// Prints every difference beyond the tolerances; true when there is none.
bool Compare(const ParityFrame& expected, const ParityFrame& got) {
  if (expected.width != got.width || expected.height != got.height) {
    std::cout << "frame size " << got.width << "x" << got.height << ", expected " << expected.width << "x"
              << expected.height << "\n";
    return false;
  }
  int worst = 0;
  size_t beyond = 0, differing = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    const int d = std::abs(int(expected.pixels[i]) - int(got.pixels[i]));
    worst = std::max(worst, d);
    differing += d != 0;
    beyond += d > kLevelTolerance;
  }
  std::cout << "pixels: " << expected.pixels.size() / 4 << ", channel values differing " << differing
            << ", largest difference " << worst << "\n";

  bool same_order = expected.counts == got.counts && expected.matrices.size() == got.matrices.size();
  double worst_matrix = 0;
  for (size_t i = 0; same_order && i < expected.matrices.size(); ++i) {
    const double d = std::abs(expected.matrices[i] - got.matrices[i]);
    if (!(d <= kMatrixTolerance)) same_order = false; // a value that is not a number never matches
    if (d > worst_matrix || std::isnan(d)) worst_matrix = d;
  }
  std::cout << "units composited: " << got.counts.size() << " (expected " << expected.counts.size()
            << "), largest matrix difference " << worst_matrix << "\n";
  if (beyond != 0) std::cout << beyond << " channel values differ by more than " << kLevelTolerance << "\n";
  if (!same_order) std::cout << "the units were not composited in the same order and place\n";
  return beyond == 0 && same_order && !expected.counts.empty();
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "compare") {
    std::cerr << "usage: parity_frame write|compare <file>\n";
    return 2;
  }
  try {
    const ParityFrame frame = RenderParityFrame();
    if (mode == "write") {
      WriteFrame(frame, argv[2]);
      std::cout << "wrote " << frame.width << "x" << frame.height << " and " << frame.counts.size()
                << " unit composites to " << argv[2] << "\n";
      return 0;
    }
    return Compare(ReadFrame(argv[2]), frame) ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "parity_frame: " << e.what() << "\n";
    return 2;
  }
}
