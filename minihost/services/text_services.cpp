#include "minihost/host.h"
#include "minihost/services/services.h"

namespace minihost {

void RegisterTextServices(Host&) {}

} // namespace minihost
