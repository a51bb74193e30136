// iconv for the Windows test programs, which mingw-w64 does not provide: the
// conversions between the code pages that tests name ("UTF-8", "GBK" or
// "CP936", "UTF-16LE"), done by the Windows code page functions. Each call
// converts its whole input or nothing (no state between calls): what tests that
// convert a complete string need.
#pragma once

#include <cstddef>

extern "C" {

typedef struct RavellineIconv* iconv_t;

// (iconv_t)-1 with errno EINVAL for a code page it does not know.
iconv_t iconv_open(const char* to_code, const char* from_code);
// (size_t)-1 with errno EILSEQ for input that is not valid in the source code
// page or has no representation in the target one, E2BIG when the output does
// not fit; pointers and counts move past the converted text otherwise.
size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left);
int iconv_close(iconv_t cd);

} // extern "C"
