#include "minihost/host.h"
#include "minihost/services/services.h"

namespace minihost {

void RegisterStreamServices(Host&) {}

} // namespace minihost
