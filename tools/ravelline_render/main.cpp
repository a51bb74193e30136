/*
 * Entry point: hands the arguments to RunCommandLine and returns its status.
 */
#include "tools/ravelline_render/cli.h"

int main(int argc, char** argv) { return ravelline_render::RunCommandLine(argc, argv); }
