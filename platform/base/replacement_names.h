// The names of replacement files, which the backends give them and the leftovers' removal
// knows them by (IsReplacementName, system.h).
#pragma once

#include <string>

namespace platform {

// A name for a replacement file to take in its target's folder: kReplacementNamePrefix, a
// few random characters and the check that IsReplacementName knows it by; short, so that
// it fits wherever the target's own name does, and hard to guess, so that nobody can keep
// the names the next run will take.
std::string ReplacementCandidateName();
// How many such names a backend tries before it takes the folder to hold no free one.
constexpr int kReplacementNameAttempts = 100;

}  // namespace platform
