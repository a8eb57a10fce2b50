// Where the dialogs of one file keep their texts, lines, change sets and values: arrays taken
// one after the other from large pieces of memory that live as long as the arena. A story of a
// million lines is parsed on several threads at once; each file's arena asks the system for a
// few large pieces instead of each dialog asking the allocator for small blocks, which would
// grow every thread's heap a page at a time (a system call each, all of them serialised on the
// process's memory map).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace quillon {

class StorageArena {
 public:
  // Room for `count` objects of T, value-initialised. T is never destroyed: only trivially
  // destructible types are kept.
  template <typename T>
  std::span<T> take(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (count == 0) return {};
    std::byte* at = room(count * sizeof(T), alignof(T));
    T* first = new (at) T[count]();
    return {first, count};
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

  std::byte* room(std::size_t bytes, std::size_t alignment) {
    std::size_t skip =
        (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
    if (next_ == nullptr || skip + bytes > left_) {
      const std::size_t size = std::max(bytes, std::clamp(reserved_, kFirstPiece, kLargestPiece));
      pieces_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      next_ = pieces_.back().get();
      left_ = size;
      reserved_ += size;
      skip = 0;  // a new piece is aligned for any type
    }
    std::byte* at = next_ + skip;
    next_ = at + bytes;
    left_ -= skip + bytes;
    return at;
  }

  std::vector<std::unique_ptr<std::byte[]>> pieces_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t reserved_ = 0;
};

}  // namespace quillon
