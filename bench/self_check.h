// The test of the benchmark's checks: that each one passes a right answer and rejects a
// wrong one, so that no figure of the benchmark can come from a fast wrong run.
#pragma once

#include <filesystem>

#include "bench/runners.h"

namespace bench {

// Runs every program of the benchmark on a small tree and a small payload, first as they
// are (every check must pass), then with the tree or the answer made wrong: the planted
// installation broken, a program that does nothing, a copy with one byte changed, a file
// missing or one too many, a re-run's transcript that reports a file other than the same
// (every check must fail); and that the bytes a child reads and its peak resident size are
// measured as its own. Says on stdout how each went; true when all went as they must.
bool SelfCheck(const Programs& programs, const std::filesystem::path& work);

}  // namespace bench
