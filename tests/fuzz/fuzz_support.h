// What the fuzz targets share: an invariant check that ends the run loudly, so that
// libFuzzer (or the seed replay) reports the input that broke it, and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// Aborts with `what` when `holds` is false.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The input's bytes up to its first NUL, as a C string would hold them.
inline std::string InputText(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size));
}

// `text` with a native absolute path moved inside `sandbox`, so that a target that looks
// paths up never looks outside it.
inline std::string InsideSandbox(std::string text, const std::filesystem::path& sandbox) {
  if (!text.empty() && text[0] == '/') text = sandbox.string() + text;
  return text;
}
