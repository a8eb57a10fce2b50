// Reading a whole file from a pipe beside reading the same bytes from a regular file: both must
// cost time linear in the size (a pipe hands over a few KiB per read, and a reader that cleared
// its spare room before each read once made a 256 MB stream take twenty times a plain file).
// The argument is the size in MiB.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

std::size_t bytes_of(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) << 20;
}

void BM_ReadFileFromPipe(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::size_t size = bytes_of(state);
  const std::string piece(1 << 16, 'x');
  for (auto _ : state) {
    int ends[2];
    if (::pipe(ends) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    std::thread writer([&] {
      for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(ends[1], piece.data(), std::min(piece.size(), size - done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    const auto bytes = read_file("/dev/fd/" + std::to_string(ends[0]));
    writer.join();
    ::close(ends[0]);
    if (!bytes || bytes->size() != size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadFileFromPipe)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_ReadFileRegular(benchmark::State& state) {
  const std::size_t size = bytes_of(state);
  test_support::TempDir dir;
  const std::string path = dir.write("story.pk", std::string(size, 'x'));
  for (auto _ : state) {
    const auto bytes = read_file(path);
    if (!bytes || bytes->size() != size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadFileRegular)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// A stream that never ends, as a story may name one in place of a file: it is read up to the
// general bound and refused there (the settings file's reader stops far earlier).
void BM_ReadEndlessPipe(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string piece(1 << 16, 'x');
  const ReadLimit limit{.max_bytes = bytes_of(state)};
  for (auto _ : state) {
    int ends[2];
    if (::pipe(ends) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    std::thread writer([&] {
      while (::write(ends[1], piece.data(), piece.size()) > 0) {
      }
      ::close(ends[1]);
    });
    const auto bytes = read_file("/dev/fd/" + std::to_string(ends[0]), limit);
    ::close(ends[0]);
    writer.join();
    if (bytes) state.SkipWithError("an endless stream was read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * limit.max_bytes));
}
BENCHMARK(BM_ReadEndlessPipe)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
