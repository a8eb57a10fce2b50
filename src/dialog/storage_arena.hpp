// Where the dialogs of one file keep their texts, lines, change sets and values: arrays taken
// one after the other from large pieces of memory that live as long as the arena. A story of a
// million lines is parsed on several threads at once; each file's arena asks the system for a
// few large pieces instead of each dialog asking the allocator for small blocks, which would
// grow every thread's heap a page at a time (a system call each, all of them serialised on the
// process's memory map).
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quillon {

class StorageArena {
 public:
  // Room for `count` objects of T, not written yet: the caller writes every one of them before
  // anything reads it (which is why only trivial types are kept, and none is ever destroyed).
  template <typename T>
  std::span<T> take(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (count == 0) return {};
    // The pieces are arrays of bytes, in which objects of such types begin to exist as they
    // are written.
    return {reinterpret_cast<T*>(room(count * sizeof(T), alignof(T))), count};
  }

  // A copy of `from` in the arena.
  template <typename T>
  std::span<T> copy(std::span<const T> from) {
    const std::span<T> to = take<T>(from.size());
    if (!from.empty()) std::memcpy(to.data(), from.data(), from.size_bytes());
    return to;
  }

  // Bytes taken from the system so far (whether written or not).
  std::size_t reserved() const { return reserved_; }

 private:
  // The first piece is small, so a short file costs little; then each piece is as large as
  // all before it, up to kLargestPiece. Pages of a piece that are never written take no
  // memory, so the last piece's unused end costs nothing but address space.
  static constexpr std::size_t kFirstPiece = 64 * 1024;
  static constexpr std::size_t kLargestPiece = 16 * 1024 * 1024;
  // The pages about to be written are asked for this many bytes at a time, in one system call,
  // rather than each in a fault of its own when first written (faults that the loader threads
  // take side by side, each entering the kernel and the memory map's lock). At most this much
  // of a file's last piece is made ready and left unwritten.
  static constexpr std::size_t kReadyAhead = 128 * 1024;

  std::byte* room(std::size_t bytes, std::size_t alignment) {
    std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
    if (next_ == nullptr || skip + bytes > left_) {
      const std::size_t size = std::max(bytes, std::clamp(reserved_, kFirstPiece, kLargestPiece));
      pieces_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      next_ = pieces_.back().get();
      ready_ = next_;
      left_ = size;
      reserved_ += size;
      skip = 0;  // a new piece is aligned for any type
    }
    std::byte* at = next_ + skip;
    next_ = at + bytes;
    left_ -= skip + bytes;
    if (next_ > ready_) make_ready(next_ + std::min(left_, kReadyAhead));
    return at;
  }

  // Maps the whole pages of the piece from ready_ up to `end`, writable. Only a hint: where
  // the system cannot, the pages come as they are written.
  void make_ready(std::byte* end) {
    constexpr std::uintptr_t kPage = 4096;
    const auto from = reinterpret_cast<std::uintptr_t>(ready_) & ~(kPage - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    ready_ = end;
#ifdef MADV_POPULATE_WRITE
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)to;
#endif
  }

  std::vector<std::unique_ptr<std::byte[]>> pieces_;
  std::byte* next_ = nullptr;
  std::byte* ready_ = nullptr;  // where the pages not made ready yet begin
  std::size_t left_ = 0;
  std::size_t reserved_ = 0;
};

}  // namespace quillon
