/*
 * Marks an entry point exported and unmangled on each platform.
 */
#pragma once

#if defined(_WIN32)
#define RAVELLINE_EXPORT extern "C" __declspec(dllexport)
#else
#define RAVELLINE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
