// Whole-file reading and writing for the build-time tools.
#include "res/tools/file_io.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>

namespace rc {

// Only a regular file is read: a folder opens but fails its first read, and a FIFO or a
// device may never end. A failed read throws from the stream buffer itself.
bool ReadWholeFile(const std::string& path, std::string* content) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !in.bad();
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace rc
