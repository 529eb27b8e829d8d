// How the program ends on its refusal and fatal paths, and the exit statuses that
// unattended runs report to the tool that started them.
#pragma once

// The exit statuses of runs with --silent or --answers.
enum class ExitStatus : int {
  Installed = 0,                  // every file copied
  BadCommandLine = 1,             // the options could not be understood
  Cancelled = 2,                  // cancelled, declined or refused before copying
  FatalError = 3,                 // memory ran out, or the Wine prefix is missing
  InstalledWithCopyFailures = 4,  // installed, but some files could not be copied
  // Another run holds the destination's folder tree; nothing was copied, and a later try
  // may succeed, so that a retry loop can tell it from a refusal.
  InstallationUnderWay = 5,
};

// Says whether the run is unattended (its interface answers for the user), which main
// says once, when it has picked the interface: only then do the statuses above reach the
// tool that started the program. Until then a run is unattended, as the scripted interface
// is the one in use.
void SetUnattendedRun(bool unattended);
bool IsUnattendedRun();

// Ends the process at once through platform::exit, so that the transcript gets its exit
// event: with `status` when the run is unattended, and with 0 otherwise, as interactive
// runs always end on these paths.
[[noreturn]] void EndProcess(ExitStatus status);
