// Worlds the host hands out through the PF and AEGP world suites.
#include <cstdint>

#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/world_buffer.h"
#include "pixel_test_support.h"

namespace {

using pixel_test::PixelHostTest;

// Walks each row from world.data with rowbytes as the stride and checks only the first width *
// bytes_per_pixel bytes, so the row padding is never read. For example, a 101-wide ARGB32 world
// checks 404 bytes per row, whatever rowbytes is. A world of height 0 returns true.
bool AllBytesZero(const PF_EffectWorld& world, A_long bytes_per_pixel) {
  for (A_long y = 0; y < world.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(world.data) + std::ptrdiff_t(y) * world.rowbytes;
    for (A_long i = 0; i < world.width * bytes_per_pixel; ++i) {
      if (row[i] != 0) return false;
    }
  }
  return true;
}

// One parameter set: the requested size and format, plus the pixel size that format implies (4
// bytes for ARGB32, 16 for ARGB128). The pixel size gives the unpadded row length.
struct NewWorldCase {
  A_long width, height;
  PF_PixelFormat format;
  A_long bytes_per_pixel;
};

class PfNewWorldTest : public PixelHostTest, public ::testing::WithParamInterface<NewWorldCase> {};

TEST_P(PfNewWorldTest, GivesAClearedPaddedWorldThatIsCountedUntilDisposed) {
  const NewWorldCase c = GetParam();
  PF_EffectWorld world{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), c.width, c.height, true, c.format, &world), PF_Err_NONE);
  EXPECT_EQ(host.accounting().Outstanding("pf_world"), 1);

  EXPECT_EQ(world.width, c.width);
  EXPECT_EQ(world.height, c.height);
  // The check is strictly greater, so a row that is already a multiple of 16 bytes must still get
  // padding. For example, 16 ARGB32 pixels make 64 bytes, and rowbytes must still exceed 64.
  EXPECT_GT(world.rowbytes, c.width * c.bytes_per_pixel) << "rows are padded";
  EXPECT_EQ(world.rowbytes % 16, 0);
  // The base address must be 64-byte aligned, which is stricter than the 16-byte rule for the row
  // stride.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(world.data) % 64, 0u);
  EXPECT_EQ(world.extent_hint.left, 0);
  EXPECT_EQ(world.extent_hint.top, 0);
  EXPECT_EQ(world.extent_hint.right, c.width);
  EXPECT_EQ(world.extent_hint.bottom, c.height);
  EXPECT_TRUE(AllBytesZero(world, c.bytes_per_pixel));
  PF_PixelFormat format = 0;
  EXPECT_EQ(PfWorlds().PF_GetPixelFormat(&world, &format), PF_Err_NONE);
  EXPECT_EQ(format, c.format);

  // Cleared means cleared even when the caller does not ask for it.
  PF_EffectWorld unasked{};
  // The fourth argument, false, asks for no clearing, yet the host still hands back zeroed bytes.
  // This second world makes the outstanding count 2.
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), c.width, c.height, false, c.format, &unasked), PF_Err_NONE);
  EXPECT_TRUE(AllBytesZero(unasked, c.bytes_per_pixel));
  EXPECT_EQ(host.accounting().Outstanding("pf_world"), 2);

  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &world), PF_Err_NONE);
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &unasked), PF_Err_NONE);
  // Balanced holds only once both worlds are disposed and no violation was recorded.
  EXPECT_TRUE(host.accounting().Balanced());
}

// The cases cover 1x1, a row that is already 16-byte aligned (16 x 4 = 64 bytes) and odd widths
// such as 101 and 33, for both the 4-byte and the 16-byte format.
INSTANTIATE_TEST_SUITE_P(Sizes, PfNewWorldTest,
                         ::testing::Values(NewWorldCase{1, 1, PF_PixelFormat_ARGB32, 4},
                                           NewWorldCase{16, 3, PF_PixelFormat_ARGB32, 4},
                                           NewWorldCase{101, 7, PF_PixelFormat_ARGB32, 4},
                                           NewWorldCase{1, 1, PF_PixelFormat_ARGB128, 16},
                                           NewWorldCase{33, 5, PF_PixelFormat_ARGB128, 16}));

// The four refused cases are the ARGB64 format, the INVALID format, a zero width and a negative
// height.
TEST_F(PixelHostTest, PfNewWorldRefusesDeepAndUnknownFormatsAndEmptySizes) {
  struct Case {
    A_long width, height;
    PF_PixelFormat format;
  };
  for (const Case c : {Case{10, 10, PF_PixelFormat_ARGB64}, Case{10, 10, PF_PixelFormat_INVALID},
                       Case{0, 10, PF_PixelFormat_ARGB32}, Case{10, -3, PF_PixelFormat_ARGB32}}) {
    PF_EffectWorld world{};
    // A nonzero width before the call shows that a refused call zeroes the output world rather
    // than leaving it untouched.
    world.width = 99; // must be overwritten
    EXPECT_NE(PfWorlds().PF_NewWorld(host.effect_ref(), c.width, c.height, true, c.format, &world), PF_Err_NONE)
        << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(world.data, nullptr);
    EXPECT_EQ(world.width, 0);
  }
  // TotalOpened counts every world ever made, so zero means no refused call opened a world at all,
  // not merely that none is still outstanding.
  EXPECT_EQ(host.accounting().TotalOpened("pf_world"), 0);
}

TEST_F(PixelHostTest, PfDisposeOfAnUnknownOrDisposedWorldIsAnErrorAndAViolation) {
  PF_EffectWorld world{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 4, 4, true, PF_PixelFormat_ARGB32, &world), PF_Err_NONE);
  // The copy keeps every field of the world as it was made, so the same world can be handed back a
  // second time after it is disposed.
  const PF_EffectWorld copy = world;
  ASSERT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &world), PF_Err_NONE);
  EXPECT_TRUE(host.accounting().violations().empty());

  PF_EffectWorld again = copy;
  // A second dispose of the same world is refused and recorded as a violation.
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &again), PF_Err_BAD_CALLBACK_PARAM);
  PF_EffectWorld never_made = copy;
  // Pointing reserved0 at a local object turns the copy into a world the host never handed out. It
  // is refused too, which makes two violations in all, while the outstanding count stays at zero.
  never_made.reserved0 = &never_made;
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &never_made), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.accounting().violations().size(), 2u);
  EXPECT_EQ(host.accounting().Outstanding("pf_world"), 0);
}

// A PF_NewWorld that hands out no world (a null handle) leaves the null world;
// giving that back is refused like any null handle, not taken for a world the
// host never made.
TEST_F(PixelHostTest, PfDisposeOfTheNullWorldIsRefusedWithoutAViolation) {
  // With this fault, the next PF_NewWorld reports success but leaves a world with a null data
  // pointer.
  host.faults().NullHandle("PF_NewWorld");
  PF_EffectWorld world{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 8, 8, true, PF_PixelFormat_ARGB32, &world), PF_Err_NONE);
  ASSERT_EQ(world.data, nullptr);
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &world), PF_Err_BAD_CALLBACK_PARAM);
  PF_EffectWorld zero{};
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &zero), PF_Err_BAD_CALLBACK_PARAM);
  // Both the faulted world and a value-initialised one are refused, yet Balanced shows that
  // neither refusal recorded a violation.
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().violations().size() << " violations";
}

TEST_F(PixelHostTest, PfNewWorldHonoursInjectedFaults) {
  // With this fault, the next PF_NewWorld returns the given error, whatever size is requested.
  host.faults().FailCall("PF_NewWorld", PF_Err_OUT_OF_MEMORY);
  PF_EffectWorld world{};
  EXPECT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 100, 50, true, PF_PixelFormat_ARGB32, &world),
            PF_Err_OUT_OF_MEMORY);

  host.faults().NullHandle("PF_NewWorld");
  EXPECT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 100, 50, true, PF_PixelFormat_ARGB32, &world), PF_Err_NONE);
  EXPECT_EQ(world.data, nullptr);
  // Neither the failed call nor the null-handle success opened a world, so nothing is left to
  // dispose.
  EXPECT_EQ(host.accounting().TotalOpened("pf_world"), 0);
}

// A world beyond the host's budget is refused as out of memory by both
// suites; one at the budget is made.
TEST_F(PixelHostTest, WorldsBeyondTheHostsBudgetAreRefusedAsOutOfMemory) {
  // The budget counts pixels, not bytes. In the PF suite, 10x10 = 100 is made and 101x1 = 101 is
  // refused. The same limit holds for AEGP_New: 1x100 fits, while 11x10 = 110 fails with
  // A_Err_ALLOC and a null handle.
  host.max_world_pixels = 100;
  PF_EffectWorld at_budget{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 10, 10, true, PF_PixelFormat_ARGB32, &at_budget), PF_Err_NONE);
  PF_EffectWorld beyond{};
  EXPECT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 101, 1, true, PF_PixelFormat_ARGB32, &beyond),
            PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(beyond.data, nullptr);
  AEGP_WorldH handle = nullptr;
  ASSERT_EQ(Worlds().AEGP_New(0, AEGP_WorldType_8, 1, 100, &handle), A_Err_NONE);
  AEGP_WorldH refused = nullptr;
  EXPECT_EQ(Worlds().AEGP_New(0, AEGP_WorldType_8, 11, 10, &refused), A_Err_ALLOC);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &at_budget), PF_Err_NONE);
  EXPECT_EQ(Worlds().AEGP_Dispose(handle), A_Err_NONE);
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
}

TEST_F(PixelHostTest, AegpWorldDescribesItselfConsistently) {
  AEGP_WorldH handle = nullptr;
  ASSERT_EQ(Worlds().AEGP_New(0, AEGP_WorldType_8, 37, 9, &handle), A_Err_NONE);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(host.accounting().Outstanding("world"), 1);

  AEGP_WorldType type = AEGP_WorldType_NONE;
  A_long width = 0, height = 0;
  A_u_long rowbytes = 0;
  PF_Pixel8* base = nullptr;
  PF_EffectWorld world{};
  EXPECT_EQ(Worlds().AEGP_GetType(handle, &type), A_Err_NONE);
  EXPECT_EQ(Worlds().AEGP_GetSize(handle, &width, &height), A_Err_NONE);
  EXPECT_EQ(Worlds().AEGP_GetRowBytes(handle, &rowbytes), A_Err_NONE);
  EXPECT_EQ(Worlds().AEGP_GetBaseAddr8(handle, &base), A_Err_NONE);
  EXPECT_EQ(Worlds().AEGP_FillOutPFEffectWorld(handle, &world), A_Err_NONE);

  EXPECT_EQ(type, AEGP_WorldType_8);
  EXPECT_EQ(width, 37);
  EXPECT_EQ(height, 9);
  // 37 pixels of 4 bytes make 148 bytes, and the row is padded past that, as PF worlds are.
  EXPECT_GT(rowbytes, 37u * 4u);
  // The filled-out PF world shares the handle's pixels: it has the same base address and the same
  // stride as the handle.
  EXPECT_EQ(world.data, base);
  EXPECT_EQ(A_u_long(world.rowbytes), rowbytes);
  EXPECT_EQ(world.width, 37);
  EXPECT_EQ(world.height, 9);
  EXPECT_EQ(world.extent_hint.right, 37);
  EXPECT_EQ(world.extent_hint.bottom, 9);
  EXPECT_TRUE(AllBytesZero(world, 4));
  PF_PixelFormat format = 0;
  // A PF world filled out from an AEGP_WorldType_8 handle reports ARGB32.
  EXPECT_EQ(PfWorlds().PF_GetPixelFormat(&world, &format), PF_Err_NONE);
  EXPECT_EQ(format, PF_PixelFormat_ARGB32);

  EXPECT_EQ(Worlds().AEGP_Dispose(handle), A_Err_NONE);
  EXPECT_EQ(host.accounting().Outstanding("world"), 0);
  // The handle is gone: every query and a second dispose fail.
  EXPECT_EQ(Worlds().AEGP_GetSize(handle, &width, &height), A_Err_PARAMETER);
  EXPECT_EQ(Worlds().AEGP_Dispose(handle), A_Err_PARAMETER);
  // The failed size query and the second dispose together leave exactly one violation.
  EXPECT_EQ(host.accounting().violations().size(), 1u);
}

TEST_F(PixelHostTest, AegpNewRefusesDeepWorldsAndEmptySizesAndHonoursFaults) {
  struct Case {
    AEGP_WorldType type;
    A_long width, height;
  };
  for (const Case c : {Case{AEGP_WorldType_16, 8, 8}, Case{AEGP_WorldType_32, 8, 8}, Case{AEGP_WorldType_NONE, 8, 8},
                       Case{AEGP_WorldType_8, 0, 8}, Case{AEGP_WorldType_8, 8, -1}}) {
    int sentinel = 0;
    // The handle is set to a non-null address before each call, so the null check afterwards
    // proves that each refusal writes null to it.
    AEGP_WorldH handle = reinterpret_cast<AEGP_WorldH>(&sentinel); // must be overwritten
    EXPECT_NE(Worlds().AEGP_New(0, c.type, c.width, c.height, &handle), A_Err_NONE) << c.type;
    EXPECT_EQ(handle, nullptr);
  }

  // NullHandle makes AEGP_New succeed with a null handle, and FailCall then makes it fail with
  // A_Err_ALLOC. Neither opens a world.
  host.faults().NullHandle("AEGP_New");
  AEGP_WorldH handle = nullptr;
  EXPECT_EQ(Worlds().AEGP_New(0, AEGP_WorldType_8, 8, 8, &handle), A_Err_NONE);
  EXPECT_EQ(handle, nullptr);
  host.faults().FailCall("AEGP_New", A_Err_ALLOC);
  EXPECT_EQ(Worlds().AEGP_New(0, AEGP_WorldType_8, 8, 8, &handle), A_Err_ALLOC);
  EXPECT_EQ(host.accounting().TotalOpened("world"), 0);
}

TEST_F(PixelHostTest, LentWorldIsServedButCannotBeDisposedByTheModule) {
  minihost::WorldBuffer frame(12, 5, minihost::WorldFormat::kArgb8);
  // LendWorld wraps memory that the test's buffer owns, so the filled-out world points straight at
  // frame.data().
  const AEGP_WorldH handle = minihost::LendWorld(host, frame);

  PF_EffectWorld world{};
  ASSERT_EQ(Worlds().AEGP_FillOutPFEffectWorld(handle, &world), A_Err_NONE);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(world.data), frame.data());
  EXPECT_EQ(world.width, 12);
  // A lent world belongs to the host, so a dispose through the suite is refused and recorded as a
  // violation.
  EXPECT_EQ(Worlds().AEGP_Dispose(handle), A_Err_PARAMETER);
  EXPECT_EQ(host.accounting().violations().size(), 1u);

  // Once the loan ends, the handle no longer resolves, and filling out a world from it fails.
  minihost::EndWorldLoan(host, handle);
  EXPECT_EQ(Worlds().AEGP_FillOutPFEffectWorld(handle, &world), A_Err_PARAMETER);
}

} // namespace
