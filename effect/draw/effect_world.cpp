/*
 * Keeps one host world's lifetime: Init stores size and format, gives back any earlier world, then
 * allocates. A successful allocation keeps its suite so that Dispose returns the world through it.
 * success_ gates disposal, so a failed allocation is never disposed.
 */
#include "draw/effect_world.h"

#include <string>

#include "host/return_message.h"

namespace ravelline {

PE_EffectWorld::PE_EffectWorld(PF_InData* in_data, PF_OutData* out_data) {
  // With neither record given, nothing is stored or reported.
  if (in_data != nullptr && out_data != nullptr) {
    in_data_ = in_data;
    out_data_ = out_data;
  } else if (in_data == nullptr && out_data != nullptr) {
    SetReturnMessage("PE_EffectWorld failed to init, in_data nullptr", out_data);
  }
}

PE_EffectWorld::~PE_EffectWorld() { Dispose(); }

void PE_EffectWorld::Dispose() {
  // Only an allocated world is disposed; the record is then zeroed, so GetWorld hands out an
  // all-zero world.
  if (success_ && suite_) (*suite_)->PF_DisposeWorld(in_data_->effect_ref, &world_);
  success_ = false;
  world_ = PF_EffectWorld{};
  suite_.reset();
}

PF_Err PE_EffectWorld::Init(A_long width, A_long height, PF_PixelFormat pixel_format) {
  width_ = width;
  height_ = height;
  pixel_format_ = pixel_format;
  // Dispose leaves size and format alone, so AllocateWorld reads the new values.
  Dispose(); // a world allocated before goes back first
  err_ = AllocateWorld();
  return err_;
}

PF_EffectWorld* PE_EffectWorld::GetWorld() {
  if (!success_) {
    SetReturnMessage("Warning: PE_EffectWorld called GetWorld() but success = false; returned uninitialised world",
                     out_data_);
  }
  return &world_;
}

PF_Err PE_EffectWorld::AllocateWorld() {
  if (width_ < 1 || height_ < 1) {
    SetReturnMessage(
        "PE_EffectWorld passed illegal or no dimensions" + std::to_string(width_) + " " + std::to_string(height_),
        out_data_);
    return PF_Err_NONE;
  }
  // The suite is taken before the format check, so a missing suite throws even for a format that
  // would be rejected.
  suite_.emplace(in_data_, kPFWorldSuite, kPFWorldSuiteVersion2, out_data_);
  if (pixel_format_ != PF_PixelFormat_ARGB128 && pixel_format_ != PF_PixelFormat_ARGB32) {
    SetReturnMessage("PE_EffectWorld failed to init, illegal PF_PixelFormat " + std::to_string(pixel_format_),
                     out_data_);
    suite_.reset();
    return PF_Err_NONE;
  }
  const PF_Err err = (*suite_)->PF_NewWorld(in_data_->effect_ref, width_, height_, true, pixel_format_, &world_);
  if (err != PF_Err_NONE) {
    SetReturnMessage(
        "PE_EffectWorld failed to init world of dims: " + std::to_string(width_) + " " + std::to_string(height_),
        out_data_);
    world_ = PF_EffectWorld{}; // whatever the host left there is not ours
    err_ = err;
    suite_.reset();
  } else {
    success_ = true;
  }
  return err;
}

} // namespace ravelline
