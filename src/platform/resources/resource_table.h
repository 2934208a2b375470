// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of resources embedded into a program at build time (generated from its manifest by
// tools/embed), as the resource lookup reads it.
#include <cstdint>
#include <span>

namespace platform {

struct EmbeddedResource {
  const char* type;  // "BITMAP", "ICON", "MENU", "DIALOG", "WAVE", "MIDS", "GLYPHS", ...
  int32_t id;        // the number, or -1 for a named resource
  const char* name;  // the name, or nullptr for a numbered one
  const unsigned char* data;
  uint32_t size;
};

// The program's own table: the generated source a program is built with hands it over as the
// program starts; a program built without one has no resources.
void SetEmbeddedResources(std::span<const EmbeddedResource> table);
std::span<const EmbeddedResource> EmbeddedResources();

// Tests only: look resources up in another table (an empty span restores the embedded one).
void SetResourceTableForTesting(std::span<const EmbeddedResource> table);

}  // namespace platform
