// The basic suite through which every other suite is acquired by name and version.
#pragma once

#include <stddef.h>

#include "pf_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long SPErr;

typedef struct SPBasicSuite {
  SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, A_long version);
  A_long (*IsEqual)(const char* token1, const char* token2); // non-zero when equal
  SPErr (*AllocateBlock)(size_t size, void** block);
  SPErr (*FreeBlock)(void* block);
  SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
  SPErr (*Undefined)(void);
} SPBasicSuite;

#ifdef __cplusplus
}
#endif
