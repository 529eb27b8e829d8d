// Linked with the system backend of the build and base/ alone, never the common layer: it
// builds only while the backend takes nothing from the layer above it, so that the
// libraries go on linking one way. Run, it checks that the table names the build's paths.
#include "platform/base/system_backend.h"

int main() {
#ifdef _WIN32
  const platform::PathStyle expected = platform::PathStyle::Windows;
#else
  const platform::PathStyle expected = platform::PathStyle::WindowsOverPosix;
#endif
  return platform::BuildSystemBackend().pathStyle == expected ? 0 : 1;
}
