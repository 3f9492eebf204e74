// A fuzz target's entry point run over files without libFuzzer, so that the seeds and every
// finding kept in them are checked by the ordinary tests, also under the sanitizers: each file
// named, or each file directly in a folder named, is one input. An input is copied to a heap block
// of exactly its size, as libFuzzer passes it, so that a read past its end leaves the block.
// Exit code 0 when every input passed; a broken invariant aborts. No input at all fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<std::uint8_t> exact(read.begin(), read.end());  // without the spare room of `read`
  LLVMFuzzerTestOneInput(exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t inputs = 0;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path named(argv[a]);
    if (!std::filesystem::is_directory(named)) {
      Replay(named);
      ++inputs;
      continue;
    }
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(named)) {
      if (!entry.is_regular_file()) continue;
      Replay(entry.path());
      ++inputs;
    }
  }
  std::printf("%zu inputs replayed\n", inputs);
  return inputs > 0 ? 0 : 1;
}
