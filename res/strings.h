// The string table of the program's resources, looked up by number.
#pragma once

namespace resources {

// The UTF-8 text of string `id`, or null when the table has no such string.
const char* FindString(unsigned id);

}  // namespace resources
