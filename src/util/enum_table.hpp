// Tables of constants indexed by an enum: entry i belongs to the enumerator of value i and the
// table has one entry per enumerator. A table states this with
//   static_assert(in_enum_order(kTable, &Entry::member));
// and its std::array size is the enum's count, so a missing entry (value-initialised) fails it.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillon {

// A fixed text for each enumerator.
template <typename Enum>
struct EnumText {
  Enum key;
  std::string_view text;
};

template <typename Table, typename Member>
constexpr bool in_enum_order(const Table& table, Member member) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].*member) != i) return false;
  }
  return true;
}

}  // namespace quillon
