// Runs a fuzz target over its seeds where libFuzzer is not at hand: every file named, and
// every file of every folder named, is given to the target once. Any fault of the target
// ends the run as it would end the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

// Exits 1 when a named seed or folder does not exist or a folder holds no seed.
int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path named = argv[i];
    if (std::filesystem::is_directory(named)) {
      for (const auto& entry : std::filesystem::directory_iterator(named)) {
        if (!entry.is_regular_file()) continue;
        Replay(entry.path());
        ++replayed;
      }
    } else if (std::filesystem::is_regular_file(named)) {
      Replay(named);
      ++replayed;
    } else {
      std::fprintf(stderr, "no seed at %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("replayed %d seeds\n", replayed);
  return replayed > 0 ? 0 : 1;
}
