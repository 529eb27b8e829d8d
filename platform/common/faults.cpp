// The fault-injection seam: per-operation call counts and the faults armed on them.
#include "platform/common/faults.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform::faults {
namespace {

// Keeps one countdown per operation and makes a chosen call fail or run an action. The arming
// functions fill an operation's slot, and Check, asked at a call, counts it down and returns the
// error to fail with, or 0 to go on. armedCount must match the number of armed slots, since Check
// skips everything when it is 0.
struct ArmedFault {
  bool armed = false;
  int callsUntilFault = 0;  // the call that brings it to 0 fails
  int error = 0;
  bool persistent = false;
  void (*action)() = nullptr;  // run at the call instead of failing it
};

constexpr std::size_t kOperations = static_cast<std::size_t>(Operation::Count);

ArmedFault armedFaults[kOperations];
int armedCount = 0;
int injectedCount = 0;
int platformIdOverride = -1;

ArmedFault& FaultOf(Operation operation) {
  return armedFaults[static_cast<std::size_t>(operation)];
}

}  // namespace

void Arm(Operation operation, int nth, int error, bool persistent) {
  ArmedFault& fault = FaultOf(operation);
  // Arming a slot again replaces its fault, so it must not be counted twice.
  if (!fault.armed) ++armedCount;
  fault.armed = true;
  fault.callsUntilFault = nth < 1 ? 1 : nth;
  fault.error = error;
  fault.persistent = persistent;
}

void ArmAction(Operation operation, int nth, void (*action)()) {
  Arm(operation, nth, 0);
  FaultOf(operation).action = action;
}

bool ArmActionFromText(const char* text, void (*action)()) {
  // The order must follow Operation's enumerators, as the index is cast to one; the assertion
  // checks only the number of names.
  static constexpr const char* kNames[] = {"alloc", "open",  "read",  "write",
                                           "close", "mkdir", "rename"};
  static_assert(sizeof kNames / sizeof kNames[0] == kOperations, "one name an operation");
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  char* rest = nullptr;
  const long nth = std::strtol(colon + 1, &rest, 10);
  // "read:3" passes, while "read:", "read:3x" and "read:0" are refused.
  if (rest == colon + 1 || *rest != '\0' || nth < 1 || nth > 1000000000) return false;
  for (std::size_t index = 0; index < kOperations; ++index) {
    const std::size_t length = std::strlen(kNames[index]);
    // Comparing the lengths first keeps a mere beginning such as "re" from matching "read".
    if (static_cast<std::size_t>(colon - text) == length &&
        std::strncmp(text, kNames[index], length) == 0) {
      ArmAction(static_cast<Operation>(index), static_cast<int>(nth), action);
      return true;
    }
  }
  return false;
}

void Reset() {
  for (ArmedFault& fault : armedFaults) fault = ArmedFault{};
  armedCount = 0;
  injectedCount = 0;
  platformIdOverride = -1;
}

int Injected() { return injectedCount; }

int Check(Operation operation) {
  // Normal runs arm nothing, and this is the only test they pay for.
  if (armedCount == 0) return 0;
  ArmedFault& fault = FaultOf(operation);
  if (!fault.armed) return 0;
  // Armed with 3, the first two calls lower the count to 1 and the third fires.
  if (fault.callsUntilFault > 1) {
    --fault.callsUntilFault;
    return 0;
  }
  if (fault.action != nullptr) {
    void (*const action)() = fault.action;
    // Disarmed before the action runs, so it fires once even if the action leads back to Check.
    fault = ArmedFault{};
    --armedCount;
    action();
    return 0;
  }
  ++injectedCount;
  const int error = fault.error;
  // A persistent fault stays armed with its count at 1, so later calls fail too.
  if (!fault.persistent) {
    fault = ArmedFault{};
    --armedCount;
  }
  return error;
}

void OverridePlatformId(int platformId) { platformIdOverride = platformId < 0 ? -1 : platformId; }

int PlatformIdOverride() { return platformIdOverride; }

}  // namespace platform::faults
