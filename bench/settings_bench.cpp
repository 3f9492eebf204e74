// The settings store against inih on the same bytes: load, compose, one store, a whole
// WriteSettings in memory and with the disk, and how WriteSettings grows with the file's size.
#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hand_edited_file.h"
#include "launch/ini_store.h"
#include "launch/settings.h"
#include "launch/settings_ini.h"
#include "launch/text_encoding.h"
#include "system/files.h"
#include "ui/settings_io.h"
#include "ui/system_host.h"
#include "ui/view.h"

namespace {

using bench::FileEncoding;

// The files the figures are given for.
enum class Sample { FirstRun, Hand64KiBUtf8, Hand64KiBUtf16, Hand8MiBUtf8, Hand8MiBUtf16 };

struct SampleFile {
  std::string bytes;      // the file
  std::string utf8_text;  // the same text in UTF-8: what inih, which reads no UTF-16, gets
};

// A file of about `file_bytes` bytes in `encoding`, made once per run.
const SampleFile& HandEdited(std::size_t file_bytes, FileEncoding encoding) {
  static std::map<std::pair<std::size_t, FileEncoding>, SampleFile> cache;
  auto [it, fresh] = cache.try_emplace({file_bytes, encoding});
  if (fresh) {
    it->second.utf8_text =
        bench::HandEditedText(encoding == FileEncoding::Utf16Le ? file_bytes / 2 : file_bytes);
    it->second.bytes = bench::FileBytes(it->second.utf8_text, encoding);
  }
  return it->second;
}

const SampleFile& Get(Sample sample) {
  switch (sample) {
    case Sample::FirstRun: {
      static const SampleFile first_run{bench::FirstRunFile(), bench::FirstRunFile()};
      return first_run;
    }
    case Sample::Hand64KiBUtf8:
      return HandEdited(64 << 10, FileEncoding::Utf8);
    case Sample::Hand64KiBUtf16:
      return HandEdited(64 << 10, FileEncoding::Utf16Le);
    case Sample::Hand8MiBUtf8:
      return HandEdited(8 << 20, FileEncoding::Utf8);
    case Sample::Hand8MiBUtf16:
      return HandEdited(8 << 20, FileEncoding::Utf16Le);
  }
  throw std::invalid_argument("no such sample");
}

// ---- the nine settings ----

// The designed defaults with every flag flipped, so each write changes a value.
launch::LaunchSettings FlippedDefaults() {
  launch::LaunchSettings settings = launch::DesignedDefaults();
  for (bool& flag : settings.flags) flag = !flag;
  return settings;
}

// What ui::WriteSettings does between reading the file and replacing it, the program's own nine
// writes (launch::WriteSettings), each a whole store.
const std::string& WriteNine(launch::IniStore& store, const launch::LaunchSettings& values) {
  launch::WriteSettings(store, values);
  return store.StoredBytes();
}

// ---- IniStore ----

void IniStoreLoad(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  for (auto _ : state) {
    launch::IniStore store = launch::IniStore::Load(std::string_view(bytes));
    benchmark::DoNotOptimize(store.Sections().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// The file's lines from the model and their bytes in the file's encoding, as every store makes them.
void IniStoreCompose(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  const launch::IniStore store = launch::IniStore::Load(std::string_view(bytes));
  for (auto _ : state) {
    std::string text;
    for (const std::string& line : launch::ComposeLines(store.Sections())) text.append(line).append("\r\n");
    if (store.Encoding() == launch::IniEncoding::Utf16Le) text = launch::EncodeUtf16(text, false);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// One write: find, set, compose, rebuild the model.
void IniStoreWriteText(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  launch::IniStore store = launch::IniStore::Load(std::string_view(bytes));
  bool on = false;
  for (auto _ : state) {
    store.WriteFlag(launch::kSettingsSection, "Windowed", on = !on);
    benchmark::DoNotOptimize(store.StoredBytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// A whole WriteSettings without the disk: load the bytes, nine writes.
void WriteSettingsInMemory(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  const launch::LaunchSettings values = FlippedDefaults();
  for (auto _ : state) {
    launch::IniStore store = launch::IniStore::Load(std::string_view(bytes));
    benchmark::DoNotOptimize(WriteNine(store, values).data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The same over file sizes from 4 KiB to 8 MiB; the fit tells whether the cost is linear.
void WriteSettingsScaling(benchmark::State& state, FileEncoding encoding) {
  const std::string& bytes = HandEdited(static_cast<std::size_t>(state.range(0)), encoding).bytes;
  const launch::LaunchSettings values = FlippedDefaults();
  for (auto _ : state) {
    launch::IniStore store = launch::IniStore::Load(std::string_view(bytes));
    benchmark::DoNotOptimize(WriteNine(store, values).data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// ---- inih, the peer ----

int CountPairs(void* user, const char*, const char*, const char*) {
  ++*static_cast<std::size_t*>(user);
  return 1;
}

// Builds the same kind of model IniStore keeps: sections in file order, each with its pairs.
int CollectPairs(void* user, const char* section, const char* name, const char* value) {
  auto& model = *static_cast<std::vector<launch::IniSection>*>(user);
  if (model.empty() || model.back().name != section) model.push_back({section, {}});
  model.back().entries.push_back({name, value});
  return 1;
}

// inih parses the UTF-8 text of the sample; for a UTF-16 sample that is the text IniStore decodes.
void InihModel(benchmark::State& state, Sample sample) {
  const SampleFile& file = Get(sample);
  for (auto _ : state) {
    std::vector<launch::IniSection> model;
    benchmark::DoNotOptimize(ini_parse_string(file.utf8_text.c_str(), CollectPairs, &model));
    benchmark::DoNotOptimize(model.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.utf8_text.size()));
}

void InihCount(benchmark::State& state, Sample sample) {
  const SampleFile& file = Get(sample);
  for (auto _ : state) {
    std::size_t pairs = 0;
    benchmark::DoNotOptimize(ini_parse_string(file.utf8_text.c_str(), CountPairs, &pairs));
    benchmark::DoNotOptimize(pairs);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.utf8_text.size()));
}

// ---- the disk ----

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("vorna-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The crash-safe replace alone: temporary file, flush to disk, rename.
void ReplaceFileOnDisk(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  const TempFolder folder;
  const std::string path = folder.File("launcher.ini");
  for (auto _ : state) sys::ReplaceFile(path, bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// ui::WriteSettings as the close runs it: read the file, nine writes, replace. The hand-edited
// file is put back, untimed, before each run.
void WriteSettingsOnDisk(benchmark::State& state, Sample sample) {
  const std::string& bytes = Get(sample).bytes;
  const TempFolder folder;
  const std::string path = folder.File("launcher.ini");
  const ui::ValuesView view(FlippedDefaults());
  ui::SystemDisk disk;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ui::SettingsFile file(disk, path, "");
    state.ResumeTiming();
    ui::WriteSettings(view, file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

// Each sample file, timed in microseconds; `...` adds settings (the disk ones count wall time, since
// waiting for the disk takes no processor time).
#define VORNA_FOR_EACH_SAMPLE(function, ...)                                                                \
  BENCHMARK_CAPTURE(function, first_run_134B, Sample::FirstRun)->Unit(benchmark::kMicrosecond) __VA_ARGS__; \
  BENCHMARK_CAPTURE(function, hand_64KiB_utf8, Sample::Hand64KiBUtf8)                                       \
      ->Unit(benchmark::kMicrosecond) __VA_ARGS__;                                                          \
  BENCHMARK_CAPTURE(function, hand_64KiB_utf16, Sample::Hand64KiBUtf16)                                     \
      ->Unit(benchmark::kMicrosecond) __VA_ARGS__;                                                          \
  BENCHMARK_CAPTURE(function, hand_8MiB_utf8, Sample::Hand8MiBUtf8)                                         \
      ->Unit(benchmark::kMicrosecond) __VA_ARGS__;                                                          \
  BENCHMARK_CAPTURE(function, hand_8MiB_utf16, Sample::Hand8MiBUtf16)                                       \
      ->Unit(benchmark::kMicrosecond) __VA_ARGS__

VORNA_FOR_EACH_SAMPLE(IniStoreLoad);
VORNA_FOR_EACH_SAMPLE(InihModel);
VORNA_FOR_EACH_SAMPLE(InihCount);
VORNA_FOR_EACH_SAMPLE(IniStoreCompose);
VORNA_FOR_EACH_SAMPLE(IniStoreWriteText);
VORNA_FOR_EACH_SAMPLE(WriteSettingsInMemory);
VORNA_FOR_EACH_SAMPLE(ReplaceFileOnDisk, ->UseRealTime());
VORNA_FOR_EACH_SAMPLE(WriteSettingsOnDisk, ->UseRealTime());

BENCHMARK_CAPTURE(WriteSettingsScaling, utf8, FileEncoding::Utf8)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(WriteSettingsScaling, utf16, FileEncoding::Utf16Le)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
