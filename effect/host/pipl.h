// The plug-in property list: what the host learns about the module before it
// loads any code. One definition of its bytes serves the Linux module (written
// beside it as Ravelline.pipl) and the Windows DLL (its PIPL resource).
#pragma once

#include <cstdint>
#include <vector>

namespace ravelline {

inline constexpr uint32_t kEffectVersion = 0x000C0001; // 1.8.0, build 1, develop stage
inline constexpr int32_t kGlobalOutFlags = 0x04000006;
inline constexpr int32_t kGlobalOutFlags2 = 0x09000008;
inline constexpr int32_t kObsoleteOutFlags = 0x00200000;
inline constexpr char kEffectName[] = "Ravelline 1.8";
inline constexpr char kMatchName[] = "BKRV2";
inline constexpr char kCategory[] = "Brackenmoor Tools";
inline constexpr char kEntryPointName[] = "EffectMain";
inline constexpr int32_t kInterfaceMajor = 13;
inline constexpr int32_t kInterfaceMinor = 28;
inline constexpr int32_t kReservedInfo = 8;

// The resource bytes, little-endian, as the host reads them.
std::vector<uint8_t> BuildPropertyList();

} // namespace ravelline
