// A host pixel world that the module allocates itself through "PF World Suite"
// 2 and gives back when the wrapper goes away. Problems are reported as texts
// in the host's message field and a `success` flag, never by failing hard: a
// caller that goes on with a world that was never allocated gets a zero world.
#pragma once

#include <optional>

#include "host/scoped_suite.h"
#include "pf_effect.h"
#include "pf_suites.h"

namespace ravelline {

class PE_EffectWorld {
 public:
  // Stores both records only when both are given; a missing in_data with an
  // out_data is reported there.
  PE_EffectWorld(PF_InData* in_data, PF_OutData* out_data);
  // Disposes the world if it was allocated, through the suite that allocated
  // it, then releases that suite. Never throws.
  ~PE_EffectWorld();
  PE_EffectWorld(const PE_EffectWorld&) = delete;
  PE_EffectWorld& operator=(const PE_EffectWorld&) = delete;

  // Allocates a cleared world of the given size, giving back any world an
  // earlier Init allocated (8 bpc unless a float world is
  // asked for). Returns PF_Err_NONE for sizes below 1 and formats other than
  // ARGB32 and ARGB128 (with a text, nothing allocated), the host's error when
  // it cannot allocate, and throws the int A_Err_MISSING_SUITE when "PF World
  // Suite" 2 cannot be had. An allocated world keeps the suite until it is
  // given back, so that nothing can stop its disposal.
  PF_Err Init(A_long width, A_long height, PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32);

  // The world record; all zero (with a warning text) when nothing is allocated.
  PF_EffectWorld* GetWorld();

  PF_Err err() const { return err_; }
  bool success() const { return success_; }
  PF_PixelFormat pixel_format() const { return pixel_format_; }
  A_long width() const { return width_; }
  A_long height() const { return height_; }

 private:
  PF_Err AllocateWorld();
  void Dispose();

  std::optional<ScopedSuite<PF_WorldSuite2>> suite_; // held while a world is allocated
  PF_Err err_ = PF_Err_NONE;
  PF_InData* in_data_ = nullptr;
  PF_OutData* out_data_ = nullptr;
  bool success_ = false;
  PF_EffectWorld world_{};
  PF_PixelFormat pixel_format_ = 0;
  A_long width_ = 0;
  A_long height_ = 0;
};

} // namespace ravelline
