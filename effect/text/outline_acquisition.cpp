#include "text/outline_acquisition.h"

#include "host/host_units.h"
#include "host/suite_cache.h"
#include "text/outline_geometry.h"

namespace ravelline {
namespace {

// Owns the outlines handle the host gives out: disposed once, explicitly so the
// caller sees the code, or on the way out of an exception.
class OwnedTextOutlines {
 public:
  explicit OwnedTextOutlines(const AEGP_TextLayerSuite1* suite) : suite_(suite) {}
  ~OwnedTextOutlines() { Dispose(); }
  OwnedTextOutlines(const OwnedTextOutlines&) = delete;
  OwnedTextOutlines& operator=(const OwnedTextOutlines&) = delete;

  AEGP_TextOutlinesH* Receive() { return &handle_; }
  AEGP_TextOutlinesH get() const { return handle_; }

  // Gives the handle back (a null one too, when none was obtained); later
  // calls do nothing and return 0.
  A_Err Dispose() {
    if (disposed_) return A_Err_NONE;
    disposed_ = true;
    return suite_->AEGP_DisposeTextOutlines(handle_);
  }

 private:
  const AEGP_TextLayerSuite1* suite_;
  AEGP_TextOutlinesH handle_ = nullptr;
  bool disposed_ = false;
};

// Reads the path at `index` into `outline`; stops at the first failing call.
PF_Err ReadOutline(HostSuiteCache& suites, const PF_InData& in_data, AEGP_TextOutlinesH handle, A_long index, double sx,
                   double sy, TextOutline& outline) {
  PF_PathOutlinePtr path = nullptr;
  PF_Err err = suites.TextLayerSuite1()->AEGP_GetIndexedTextOutline(handle, index, &path);
  A_long segments = 0;
  if (!err) err = suites.PathDataSuite1()->PF_PathNumSegments(in_data.effect_ref, path, &segments);
  for (A_long j = 0; !err && j < segments; ++j) {
    PF_PathVertex vertex{};
    err = suites.PathDataSuite1()->PF_PathVertexInfo(in_data.effect_ref, path, j, &vertex);
    if (!err) AppendVertex(outline, ScaleVertex(vertex, sx, sy));
  }
  outline.segment_count = static_cast<int32_t>(outline.vertices.size());
  return err;
}

} // namespace

PF_Err AcquireTextOutlines(const PF_InData* in_data, AEGP_LayerH layer, A_Time comp_time,
                           std::vector<TextOutline>& outlines) {
  HostSuiteCache suites(in_data->pica_basicP);
  const double sx = DownsampleFactor(in_data->downsample_x);
  const double sy = DownsampleFactor(in_data->downsample_y);

  A_Time layer_time{};
  PF_Err err = suites.LayerSuite14()->AEGP_ConvertCompToLayerTime(layer, &comp_time, &layer_time);

  OwnedTextOutlines owned(suites.TextLayerSuite1());
  if (!err) err = suites.TextLayerSuite1()->AEGP_GetNewTextOutlines(layer, &layer_time, owned.Receive());
  A_long count = 0;
  if (!err) err = suites.TextLayerSuite1()->AEGP_GetNumTextOutlines(owned.get(), &count);
  if (err || count < 0) count = 0;

  const size_t first = outlines.size();
  outlines.resize(first + static_cast<size_t>(count));
  for (A_long i = 0; !err && i < count; ++i) {
    err = ReadOutline(suites, *in_data, owned.get(), i, sx, sy, outlines.at(first + static_cast<size_t>(i)));
  }

  const A_Err dispose_err = owned.Dispose();
  if (!err) err = dispose_err;
  return err;
}

} // namespace ravelline
