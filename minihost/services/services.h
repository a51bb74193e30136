// Each family of host services registers the suite functions and callbacks it
// serves. The host calls every one of them when it is built.
#pragma once

namespace minihost {

class Host;

void RegisterCoreServices(Host& host);   // ANSI suite, parameter declaration
void RegisterTextServices(Host& host);   // text outlines, path data, layer time and flags, comp flags
void RegisterPixelServices(Host& host);  // worlds, iteration, colour params, transfer, fill, blur, transform
void RegisterStreamServices(Host& host); // effect refs, streams, layer transform, math, dynamic flags, UI flags
void RegisterRenderServices(Host& host); // render options, layer frame renders and receipts

} // namespace minihost
