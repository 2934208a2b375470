// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resources/resources.h"

#include <strings.h>

#include <span>

#include "platform/resources/resource_table.h"

// The resources are byte arrays inside the program: finding one is a table search, loading and
// locking hand out its bytes, and nothing is ever freed.
struct platform::HINSTANCE__ {};

namespace platform {
namespace {

HINSTANCE__ gModule;
constinit std::span<const EmbeddedResource> gEmbedded;
std::span<const EmbeddedResource> gTestTable;

std::span<const EmbeddedResource> Table() {
  return gTestTable.empty() ? EmbeddedResources() : gTestTable;
}

const char* TypeName(LPCSTR type) {
  if (!IS_INTRESOURCE(type)) {
    return type;
  }
  switch (ResourceNumber(type)) {
    case 2:
      return "BITMAP";
    case 3:
    case 14:
      return "ICON";
    case 4:
      return "MENU";
    case 5:
      return "DIALOG";
    default:
      return nullptr;
  }
}

bool Matches(const EmbeddedResource& r, LPCSTR name, const char* type) {
  if (strcasecmp(r.type, type) != 0) {
    return false;
  }
  if (IS_INTRESOURCE(name)) {
    return r.id == ResourceNumber(name);
  }
  return r.name != nullptr && strcasecmp(r.name, name) == 0;
}

}  // namespace

void SetEmbeddedResources(std::span<const EmbeddedResource> table) {
  gEmbedded = table;
}

std::span<const EmbeddedResource> EmbeddedResources() {
  return gEmbedded;
}

void SetResourceTableForTesting(std::span<const EmbeddedResource> table) {
  gTestTable = table;
}

HMODULE GetModuleHandleA(LPCSTR) {
  return &gModule;
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
  const char* typeName = TypeName(type);
  if (typeName == nullptr || name == nullptr) {
    return nullptr;
  }
  // A resource handle is the table entry itself; like the original's, it stays valid for the
  // whole run.
  for (const EmbeddedResource& r : Table()) {
    if (Matches(r, name, typeName)) {
      return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(&r));
    }
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL loaded) {
  if (loaded == nullptr) {
    return nullptr;
  }
  return const_cast<unsigned char*>(reinterpret_cast<const EmbeddedResource*>(loaded)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource == nullptr ? 0 : reinterpret_cast<const EmbeddedResource*>(resource)->size;
}

BOOL FreeResource(HGLOBAL) {
  return FALSE;
}

}  // namespace platform
