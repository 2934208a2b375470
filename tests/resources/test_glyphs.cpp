// SPDX-License-Identifier: GPL-3.0-or-later
// The UI glyph resource as the program embeds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Unifont.h"
#include "make_glyphs/Glyphs.h"
#include "platform/resources/resources.h"
#include "resources/ResourceIds.h"

namespace {

// Rebuilds the glyph resource in memory from the resource directory and the Unifont file, then
// compares it byte for byte with the copy found through the platform's resource calls. A second
// case points the generator at a directory that does not exist and expects it to fail with a
// useful message.
TEST(UiGlyphs, EmbeddedResourceIsWhatTheGeneratorMakesNow) {
  const platform::HRSRC found =
      platform::FindResourceA(nullptr, platform::MAKEINTRESOURCEA(pv::IDR_GLYPHS), "GLYPHS");
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(
      platform::LockResource(platform::LoadResource(nullptr, found)));
  const std::vector<unsigned char> embedded(bytes,
                                            bytes + platform::SizeofResource(nullptr, found));

  std::vector<unsigned char> made;
  std::string error;
  ASSERT_TRUE(tools::MakeGlyphResource(std::string(PV_SOURCE_DIR) + "/resources",
                                       tools::kUnifontPath, &made, &error))
      << error;
  // A difference means a menu or dialog text changed without running pv_make_glyphs.
  EXPECT_EQ(made, embedded);
}

TEST(UiGlyphs, GeneratorReportsAMissingTemplate) {
  std::vector<unsigned char> made;
  std::string error;
  // The font path is the same as above, so only the template directory differs, and the message
  // has to name the file.
  EXPECT_FALSE(tools::MakeGlyphResource("/nonexistent", tools::kUnifontPath, &made, &error));
  EXPECT_NE(error.find("101.txt"), std::string::npos);
}

}  // namespace
