/*
 * Copies at most PF_MAX_EFFECT_MSG_LEN bytes of the text into return_msg and ends it with a zero;
 * a null out_data does nothing.
 */
#include "host/return_message.h"

#include <algorithm>
#include <cstring>

namespace ravelline {

void SetReturnMessage(std::string_view text, PF_OutData* out_data) {
  if (out_data == nullptr) return;
  const size_t length = std::min<size_t>(text.size(), PF_MAX_EFFECT_MSG_LEN);
  std::memcpy(out_data->return_msg, text.data(), length);
  out_data->return_msg[length] = '\0';
}

} // namespace ravelline
