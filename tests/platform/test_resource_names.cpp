// SPDX-License-Identifier: GPL-3.0-or-later
// A resource name is either a number or a string, and nothing else may decide which: in
// WebAssembly the program's strings sit at addresses below 65536, where a test on the address
// alone takes them for numbers.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/wintypes.h"

namespace {

using platform::IS_INTRESOURCE;
using platform::LPCSTR;
using platform::MAKEINTRESOURCEA;
using platform::ResourceNumber;

TEST(ResourceNames, NumbersComeBackWhole) {
  for (const uintptr_t n :
       {uintptr_t{0}, uintptr_t{1}, uintptr_t{101}, uintptr_t{32512}, uintptr_t{0xFFFF}}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEA(n)));
    EXPECT_EQ(ResourceNumber(MAKEINTRESOURCEA(n)), n);
  }
  // Only the low word counts, as the system's own macro keeps it.
  EXPECT_EQ(ResourceNumber(MAKEINTRESOURCEA(0x10001)), 1);
}

TEST(ResourceNames, NoRealAddressIsANumber) {
  EXPECT_FALSE(IS_INTRESOURCE("GLYPHS"));
  EXPECT_FALSE(IS_INTRESOURCE(nullptr));
  // Where a WebAssembly program's strings live.
  for (const uintptr_t address :
       {uintptr_t{1}, uintptr_t{1024}, uintptr_t{0x8000}, uintptr_t{0xFFFF}}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(IS_INTRESOURCE(reinterpret_cast<LPCSTR>(address)));
  }
}

}  // namespace
