// What the harness's files share among themselves; scenarios include scenario_harness.h.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace scenario {

namespace fs = std::filesystem;

// On the network drive L:, which the search for installations passes over.
inline constexpr char kAnswersFile[] = "L:\\answers.txt";

// The complete lines of a file that may still be growing.
std::vector<std::string> CompleteLines(const fs::path& file);

// FNV-1a over `size` more bytes, continuing from `hash`.
inline constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t Hash(std::uint64_t hash, const char* bytes, std::size_t size);
std::uint64_t HashFile(const fs::path& file);

// The launcher's file, looked up on PATH before any process is started.
std::string FindOnPath(const std::string& name);
// This process's environment without the variables named in `replaced`, then `added`
// ("NAME=value").
std::vector<std::string> Environment(const std::set<std::string>& replaced,
                                     const std::vector<std::string>& added);
// Runs a helper `command` (its file looked up on PATH) to its end in `folder`, or this
// process's current folder when empty, with this process's standard files; returns its
// wait status, or -1 when it could not start.
int RunTool(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& folder = {});
// Starts `file` with `arguments` (the first being what the program sees as its own
// name) in `folder`, standard input from /dev/null and its output into two files; with
// `terminalColumns` above 0, standard error is a terminal that wide, whose other side
// `terminal` receives (else -1).
pid_t Spawn(const std::string& file, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const fs::path& folder,
            const fs::path& output, const fs::path& errors, int terminalColumns, int* terminal);

}  // namespace scenario
