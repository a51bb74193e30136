#include "minihost/host.h"
#include "minihost/services/services.h"

namespace minihost {

void RegisterPixelServices(Host&) {}

} // namespace minihost
