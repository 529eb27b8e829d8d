#include "folders/passed_over.h"

#include <string>

#include "folders/copy_failures.h"

// The entry's name is its real one, in UTF-8, which the system code page may not spell.
void RecordPassedOver(const char* source, const char* target, const PassedOverEntry& entry) {
  RecordCopyFailureOfUtf8(platform::SystemTextToUtf8(source) + "\\" + entry.name,
                          platform::SystemTextToUtf8(target) + "\\" + entry.name,
                          platform::PassedOverReasonText(entry.reason));
}
