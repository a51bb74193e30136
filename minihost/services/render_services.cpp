#include "minihost/host.h"
#include "minihost/services/services.h"

namespace minihost {

void RegisterRenderServices(Host&) {}

} // namespace minihost
