// The family of the operating system, which decides between the wide and the narrow
// window-text and message-box calls.
#pragma once

// The platform identifier that GetVersionExA reports (platform::VER_PLATFORM_WIN32_NT,
// 2, on NT-family systems). When the query itself fails the answer is 0, so that the
// narrow calls, which every system has, are used.
int GetPlatformId();
