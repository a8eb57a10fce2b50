/*
 * Builds the value-less form of a change and hashes a SettingKey for unordered containers. The
 * hash starts from the kind of target, mixes in that target's fields through the matching
 * target_hash overload, then the character if there is one. The overloads cover the same fields
 * that equality compares, so equal keys hash alike.
 */
#include "scene/setting_key.hpp"

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillon {

SettingChange unset(SettingKey key) {
  // No value at all differs from a value holding an empty optional, which sets "no image" or "no
  // anchor".
  return SettingChange{std::move(key), std::nullopt};
}

namespace {

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <typename E>
requires std::is_enum_v<E> std::size_t field_hash(E value) {
  return static_cast<std::size_t>(std::to_underlying(value));
}
std::size_t field_hash(const std::string& text) {
  return std::hash<std::string_view>{}(text);
}
std::size_t field_hash(const ColorSlot& slot) {
  // State and part stay below 8, so slots never collide: menu, select, name_fill gives 5 * 64 + 8
  // + 3 = 331.
  return field_hash(slot.area) * 64 + field_hash(slot.state) * 8 + field_hash(slot.part);
}

std::size_t target_hash(const ColorKey& k) {
  return field_hash(k.slot);
}
std::size_t target_hash(const TimingKey& k) {
  return field_hash(k.timing);
}
std::size_t target_hash(const ImageKey& k) {
  return field_hash(k.group) * 1000003 + field_hash(k.variant);
}
std::size_t target_hash(const AnchorKey& k) {
  return field_hash(k.group) * 1000003 + field_hash(k.anchor);
}
std::size_t target_hash(const GroupScaleKey& k) {
  return field_hash(k.group);
}
std::size_t target_hash(const ObjectImageKey& k) {
  return field_hash(k.object);
}
std::size_t target_hash(const ObjectLayoutKey& k) {
  return field_hash(k.object) * 8 + field_hash(k.field);
}
std::size_t target_hash(const ObjectAnchorKey& k) {
  return field_hash(k.object);
}
std::size_t target_hash(const LayoutKey& k) {
  return field_hash(k.box) * 16 + field_hash(k.field);
}
std::size_t target_hash(const CustomColorKey& k) {
  return field_hash(k.name);
}
std::size_t target_hash(const CustomNumberKey& k) {
  return field_hash(k.name);
}
std::size_t target_hash(const DisplayNameKey&) {
  return 0;
}

}  // namespace

}  // namespace quillon

std::size_t std::hash<quillon::SettingKey>::operator()(
    const quillon::SettingKey& key) const noexcept {
  // The variant index separates kinds with equal field numbers: timing 0 starts from 1, group
  // scale 0 from 4.
  std::size_t seed = key.target.index();
  quillon::mix(seed, std::visit([](const auto& t) { return quillon::target_hash(t); }, key.target));
  if (key.character) quillon::mix(seed, std::hash<std::string_view>{}(*key.character));
  return seed;
}
