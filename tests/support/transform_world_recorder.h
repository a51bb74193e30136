// Records the matrices the effect hands to the host's transform_world.
#pragma once

#include <algorithm>
#include <vector>

#include "minihost/host.h"

namespace ravelline_test {

// Observes the host's transform_world callback while it lives: every call's
// matrices and composite opacity are kept, and the host's own callback runs.
class TransformWorldRecorder {
 public:
  // What one transform_world call received.
  struct Call {
    std::vector<PF_FloatMatrix> matrices;
    A_u_char opacity = 0;
  };

  // utils_ is declared before original_, so original_ is read from the host's callbacks that
  // utils_ has just bound.
  explicit TransformWorldRecorder(minihost::Host& host) : utils_(host.utils()), original_(utils_.transform_world) {
    active_ = this;
    // active_ is static, so only one recorder works at a time; a second would take over and the
    // first's destructor would clear it.
    utils_.transform_world = &Record;
  }
  ~TransformWorldRecorder() {
    // Restores the host's callback; calls made after this are not recorded.
    utils_.transform_world = original_;
    active_ = nullptr;
  }
  TransformWorldRecorder(const TransformWorldRecorder&) = delete;
  TransformWorldRecorder& operator=(const TransformWorldRecorder&) = delete;

  const std::vector<Call>& calls() const { return calls_; }

 private:
  static PF_Err Record(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                       const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                       const PF_MaskWorld* mask_world, const PF_FloatMatrix* matrices, A_long num_matrices,
                       PF_Boolean src2dst_matrix, const PF_Rect* dest_rect, PF_EffectWorld* dst_world) {
    Call call;
    // A negative count is treated as zero; null matrices leave the list empty.
    if (matrices != nullptr) call.matrices.assign(matrices, matrices + std::max<A_long>(num_matrices, 0));
    // Opacity stays 0 when no composite mode is given.
    if (comp_mode != nullptr) call.opacity = comp_mode->opacity;
    active_->calls_.push_back(call);
    // Forwards every argument unchanged and returns the host's own result.
    return active_->original_(effect_ref, quality, m_flags, field, src_world, comp_mode, mask_world, matrices,
                              num_matrices, src2dst_matrix, dest_rect, dst_world);
  }

  static inline TransformWorldRecorder* active_ = nullptr;
  PF_UtilCallbacks& utils_;
  decltype(PF_UtilCallbacks::transform_world) original_;
  std::vector<Call> calls_;
};

} // namespace ravelline_test
