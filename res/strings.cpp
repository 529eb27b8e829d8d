// The string table: the texts LoadStringA hands out, kept in one place beside the
// resource numbers.
#include "res/strings.h"

#include "res/resource.h"

namespace resources {
namespace {

struct Entry {
  unsigned id;
  const char* text;
};

const Entry kStrings[] = {
    {IDS_ABOUTBOX, "&About tolvanConfigInstaller..."},
};

}  // namespace

const char* FindString(unsigned id) {
  for (const Entry& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return nullptr;
}

}  // namespace resources
