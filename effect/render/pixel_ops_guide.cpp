/*
 * Instantiates PaintColumn once for each of the five guide colours, giving the header's function
 * pointers their definitions.
 */
#include "render/pixel_ops_guide.h"

namespace ravelline {

template A_Err PaintColumn<kGuideRed>(void*, A_long, A_long, A_long);
template A_Err PaintColumn<kGuideGreen>(void*, A_long, A_long, A_long);
template A_Err PaintColumn<kGuideBlue>(void*, A_long, A_long, A_long);
template A_Err PaintColumn<kGuideMagenta>(void*, A_long, A_long, A_long);
template A_Err PaintColumn<kGuideYellow>(void*, A_long, A_long, A_long);

} // namespace ravelline
