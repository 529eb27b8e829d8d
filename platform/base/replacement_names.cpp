#include "platform/base/replacement_names.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

#include "platform/system.h"

namespace platform {
namespace {

// Seeded as the program starts: on Windows the system's random source is a library loaded
// when it is first asked, which by a late first name could lie on a drive that has been
// replaced since (as a test's sandbox replaces C:).
std::mt19937_64 nameGenerator{std::random_device{}()};

constexpr char kNameCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kRandomCharacters = 6;
constexpr std::size_t kCheckCharacters = 5;

// The characters that end a replacement's name, computed from its random ones (FNV-1a,
// seeded with the program's own text), so that a name of the form alone is not taken for one.
std::string CheckCharacters(std::string_view random) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : std::string_view("tolvanConfigInstaller replacement")) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
  for (const char c : random) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  std::string check;
  for (std::size_t i = 0; i < kCheckCharacters; ++i) {
    check += kNameCharacters[hash % (sizeof kNameCharacters - 1)];
    hash /= sizeof kNameCharacters - 1;
  }
  return check;
}

}  // namespace

std::string ReplacementCandidateName() {
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  std::string random;
  for (std::size_t i = 0; i < kRandomCharacters; ++i)
    random += kNameCharacters[pick(nameGenerator)];
  return kReplacementNamePrefix + random + CheckCharacters(random);
}

bool IsReplacementName(std::string_view name) {
  const std::string_view prefix = kReplacementNamePrefix;
  if (name.size() != prefix.size() + kRandomCharacters + kCheckCharacters ||
      name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  const std::string_view random = name.substr(prefix.size(), kRandomCharacters);
  if (random.find_first_not_of(kNameCharacters) != std::string_view::npos) return false;
  return name.substr(prefix.size() + kRandomCharacters) == CheckCharacters(random);
}

}  // namespace platform
