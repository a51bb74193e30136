// Loads an installed Ravelline.aex into the stand-in host as a host does,
// sets it up and renders one frame of a small scene through it.
//
//   installed_module_check <module path>
//
// Exit status: 0 when the module registered, set up and drew the text; 1
// when it did not; 2 on a usage error.
#include <iostream>
#include <stdexcept>
#include <string>

#include "minihost/host.h"
#include "minihost/module.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/property_list.h"
#include "minihost/render/frame_pipeline.h"
#include "reliability/render_scene.h"

namespace {

// Pixels of the effect's output that the text covers.
long CoveredPixels(const PF_EffectWorld& view) {
  long covered = 0;
  for (A_long y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(minihost::PixelRow8(view, y));
    for (A_long x = 0; x < view.width; ++x) covered += row[4 * x] != 0 ? 1 : 0;
  }
  return covered;
}

void CheckModule(const std::string& path) {
  minihost::Host host;
  ravelline_reliability::SmallTextLayer(host, "Ab\nc");
  host.LoadModule(path);
  if (host.registration().calls != 1) throw std::runtime_error("the module did not register");
  if (host.GlobalSetup() != PF_Err_NONE || host.ParamsSetup() != PF_Err_NONE) {
    throw std::runtime_error("the module's set-up failed");
  }
  ravelline_reliability::BuildRenderScene(host, /*guides=*/false);
  const minihost::FrameResult result = minihost::RenderFrameAt(host, ravelline_reliability::kSweepFrame);
  if (result.err != PF_Err_NONE || result.layer_output == nullptr) {
    throw std::runtime_error("the render returned " + std::to_string(result.err) + " " + result.return_msg);
  }
  const long covered = CoveredPixels(result.layer_output->View());
  if (covered == 0) throw std::runtime_error("the rendered frame shows no text");
  if (!host.accounting().Balanced()) throw std::runtime_error("the render left host handles outstanding");
  std::cout << path << ": " << host.module()->property_list().name << " registered, set up and drew " << covered
            << " pixels\n";
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: installed_module_check <module path>\n";
    return 2;
  }
  try {
    CheckModule(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "installed_module_check: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
