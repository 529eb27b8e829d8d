// What every fuzz target shares: an invariant check that ends the run loudly, so that
// libFuzzer (or the seed replay) reports the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts with `what` when `holds` is false.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
