/*
 * Packs an optional setting value into a few plain fields and rebuilds it from them. The variant
 * index goes into alternative_ and the payload into the 64 bits of bits_, with size_ and present_
 * filling in what those bits cannot say. Text is held as a pointer to characters kept elsewhere,
 * so they must still be there when value() copies them out.
 */
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "dialog/dialog_script.hpp"

namespace quillon {

StoredValue StoredValue::of(const std::optional<SettingData>& value, const char* text) {
  StoredValue stored;
  if (!value) return stored;
  stored.alternative_ = static_cast<std::uint8_t>(value->index());
  std::visit(
      [&](const auto& data) {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, std::string>) {
          // The length comes from the value but the pointer from `text`, which must lead to at
          // least that many characters.
          stored.size_ = static_cast<std::uint32_t>(data.size());
          std::memcpy(&stored.bits_, &text, sizeof text);
        } else if constexpr (std::is_same_v<T, std::optional<GroupIndex>> ||
                             std::is_same_v<T, std::optional<AnchorIndex>>) {
          // Keeps an absent index apart from a present one whatever bits_ holds: index 7 gives
          // true and 7.
          stored.present_ = data.has_value();
          if (data) stored.bits_ = static_cast<std::uint32_t>(*data);
        } else {
          static_assert(sizeof(T) <= sizeof stored.bits_ && std::is_trivially_copyable_v<T>);
          std::memcpy(&stored.bits_, &data, sizeof data);
        }
      },
      *value);
  return stored;
}

// Swaps the pointer but keeps size_, so the new text must be as long as the old.
void StoredValue::set_text(const char* text) {
  static_assert(std::is_same_v<std::variant_alternative_t<kText, SettingData>, std::string>);
  if (holds_text()) std::memcpy(&bits_, &text, sizeof text);
}

namespace {

template <std::size_t I>
using Alternative = std::variant_alternative_t<I, SettingData>;

template <std::size_t I>
SettingData decode(bool present, std::uint32_t size, std::uint64_t bits) {
  using T = Alternative<I>;
  if constexpr (std::is_same_v<T, std::string>) {
    const char* text;
    std::memcpy(&text, &bits, sizeof text);
    // Builds the string from pointer and length, so zero bytes inside it survive.
    return SettingData{std::in_place_index<I>, text, size};
  } else if constexpr (std::is_same_v<T, std::optional<GroupIndex>> ||
                       std::is_same_v<T, std::optional<AnchorIndex>>) {
    using Index = typename T::value_type;
    return SettingData{std::in_place_index<I>, present ? T{static_cast<Index>(bits)} : T{}};
  } else {
    std::array<unsigned char, sizeof(T)> raw;
    std::memcpy(raw.data(), &bits, sizeof(T));
    return SettingData{std::in_place_index<I>, std::bit_cast<T>(raw)};
  }
}

template <std::size_t... I>
SettingData decode_any(std::size_t alternative, bool present, std::uint32_t size,
                       std::uint64_t bits, std::index_sequence<I...>) {
  using Decoder = SettingData (*)(bool, std::uint32_t, std::uint64_t);
  static constexpr Decoder kDecoders[] = {&decode<I>...};
  // Unchecked lookup: `alternative` must be a real variant index, which is why value() turns kNone
  // away first.
  return kDecoders[alternative](present, size, bits);
}

}  // namespace

std::optional<SettingData> StoredValue::value() const {
  if (alternative_ == kNone) return std::nullopt;
  return decode_any(alternative_, present_, size_, bits_,
                    std::make_index_sequence<std::variant_size_v<SettingData>>{});
}

}  // namespace quillon
