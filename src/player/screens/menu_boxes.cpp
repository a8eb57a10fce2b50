/*
 * Builds the title, ending and pause menus and the story's choices as boxes in view units, then
 * adjusts and hit-tests them. The builders stack boxes below the scene's list box;
 * fit_choice_entries stretches choices whose text wraps, and keep_in_view squeezes the gaps and
 * shifts the stack into a vertical range. Fitting belongs before keep_in_view, because it changes
 * the heights the squeeze is worked out from. Hit tests read the boxes as they stand, so they
 * belong after both.
 */
#include "player/screens/menu_boxes.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "layout/layout_drawing.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

// In MenuItemKind order.
constexpr std::array<std::string_view, 14> kLabels{
    "Continue", "New",        "Load",     "Exit", "Restart", "Exit",      "Resume",
    "History",  "Characters", "Settings", "Save", "Load",    "Main Menu", "Exit",
};
// menu_item_label indexes by the kind's value. This checks the length against the last kind; the
// order of the labels in between has to be kept by hand.
static_assert(static_cast<std::size_t>(MenuItemKind::exit_pause) + 1 == kLabels.size());

// Item k sits (k + 1) steps of two box heights below the box's own centre.
LayoutBox stacked_below(LayoutBox box, float ver, float height, std::size_t k) {
  // With ver 0 and height 30 the items are centred at 60, 120 and 180, leaving a gap of one box
  // height between them.
  box.ver = ver + static_cast<float>(k + 1) * 2 * height;
  return box;
}

// The kinds that are present, in kind order.
MenuList menu_of(const SceneSettings& scene, std::span<const MenuItemKind> kinds,
                 std::optional<std::size_t> selected) {
  const LayoutBox list = scene.layout_box(LayoutBoxName::list, "");
  MenuList menu;
  for (const MenuItemKind kind : kinds) {
    menu.items.push_back(
        {.box = stacked_below(list, list.ver, list.height, menu.items.size()), .kind = kind});
  }
  // A menu without items has no selection, whatever the caller asked for.
  menu.selected = menu.items.empty() ? std::nullopt : selected;
  return menu;
}

// Gives an empty name both for an event without dialog and for a first block without a speaker.
std::string_view first_speaker(const EventDialogs& dialogs, EventId event) {
  const auto found = dialogs.find(event);
  if (found == dialogs.end() || found->second.blocks.empty()) return {};
  return found->second.blocks.front().name;
}

template <typename Boxed>
std::optional<std::size_t> first_hit(std::span<const Boxed> items, Point view_point) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (hit_test(items[i].box, view_point)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string_view menu_item_label(MenuItemKind kind) {
  return kLabels[static_cast<std::size_t>(kind)];
}

MenuList title_menu(const SceneSettings& scene, bool with_continue) {
  using enum MenuItemKind;
  constexpr std::array kKinds{continue_game, new_game, load_game, exit_title};
  // Leaving out Continue skips the first kind, so index 0 selects New instead.
  return menu_of(scene, std::span(kKinds).subspan(with_continue ? 0 : 1), 0);
}

MenuList ending_menu(const SceneSettings& scene) {
  constexpr std::array kKinds{MenuItemKind::restart, MenuItemKind::exit_ending};
  // Nothing is selected at first, unlike in the title and pause menus.
  return menu_of(scene, kKinds, std::nullopt);
}

MenuList pause_menu(const SceneSettings& scene, bool has_characters, bool has_settings) {
  using enum MenuItemKind;
  const std::array<std::pair<MenuItemKind, bool>, 8> all{{{resume, true},
                                                          {history, true},
                                                          {characters, has_characters},
                                                          {settings, has_settings},
                                                          {save_game, true},
                                                          {load_from_pause, true},
                                                          {main_menu, true},
                                                          {exit_pause, true}}};
  // The present kinds are packed at the front and only that part is passed on, so a missing entry
  // leaves no gap in the stack. Without characters, Settings moves up to third place.
  std::array<MenuItemKind, 8> kinds{};
  std::size_t count = 0;
  for (const auto& [kind, present] : all) {
    if (present) kinds[count++] = kind;
  }
  return menu_of(scene, std::span(kinds).first(count), 0);
}

std::vector<ChoiceEntry> choice_entries(std::span<const EventId> candidates,
                                        const EventDialogs& dialogs, const SceneSettings& scene,
                                        const DialogLayout* layout, Diagnostics& diagnostics) {
  std::vector<ChoiceEntry> entries;
  entries.reserve(candidates.size());
  for (const EventId event : candidates) {
    const std::string_view speaker = first_speaker(dialogs, event);
    const LayoutBox list = scene.layout_box(LayoutBoxName::list, speaker);
    // Starts as the speaker's list box. A dialog layout with metrics replaces its sizes but not
    // its position, and without metrics these values stay.
    LayoutBox box = list;
    if (layout != nullptr) {
      if (const auto metrics = content_metrics(*layout, scene, speaker, "choice", diagnostics)) {
        box.width = metrics->width;
        box.height = metrics->height;
        box.corner = metrics->corner;
        box.line = metrics->line_width;
        box.text_size = metrics->text_size;
        box.name_size = metrics->name_text_size;
      }
    }
    // The step comes from the list box's height, not from the height the dialog layout gave this
    // entry.
    entries.push_back(
        {.box = stacked_below(box, list.ver, list.height, entries.size()), .event = event});
  }
  return entries;
}

std::string_view choice_text(const EventDialogs& dialogs, EventId event) {
  const auto found = dialogs.find(event);
  if (found == dialogs.end() || found->second.blocks.empty()) return {};
  const DialogBlock& block = found->second.blocks.front();
  return block.lines.empty() ? std::string_view() : std::string_view(block.lines.front().text);
}

// Growth is measured against the line count stored in the entry, so a second call with the same
// wrapping changes nothing, and text that wraps to fewer lines shrinks its box again.
void fit_choice_entries(Canvas& canvas, std::span<ChoiceEntry> entries, const EventDialogs& dialogs,
                        float unit) {
  float moved = 0;  // how far the entries above have grown
  for (ChoiceEntry& entry : entries) {
    LayoutBox& box = entry.box;
    // Counts at least one line, so a choice without text keeps the height of a single line.
    const std::size_t lines =
        std::max<std::size_t>(1, paragraph_lines(canvas, choice_text(dialogs, entry.event),
                                                 TextBox{.left = box.hor - box.width / 2,
                                                         .top = box.ver - box.height / 2,
                                                         .width = box.width,
                                                         .corner = box.corner,
                                                         .text_size = box.text_size},
                                                 unit));
    const float grown =
        (static_cast<float>(lines) - static_cast<float>(entry.lines)) * box.text_size;
    box.height += grown;
    // Half the growth moves the centre so that the top edge stays put. From one line to three at
    // text size 20, the box grows by 40, its centre drops by 20 and the entries below drop by 40.
    box.ver += moved + grown / 2;
    moved += grown;
    entry.lines = lines;
  }
}

// Expects the boxes in order from top to bottom, since the first and last stand for the ends of
// the stack. Heights are kept; only positions change.
void keep_in_view(std::span<LayoutBox* const> boxes, float top, float bottom) {
  if (boxes.empty() || !(bottom > top)) return;
  const auto top_of = [](const LayoutBox* box) { return box->ver - box->height / 2; };
  const auto bottom_of = [](const LayoutBox* box) { return box->ver + box->height / 2; };
  float heights = 0;
  for (const LayoutBox* box : boxes) heights += box->height;
  const float first = top_of(boxes.front());
  const float span = bottom_of(boxes.back()) - first;
  if (span > bottom - top && boxes.size() > 1) {
    const float gaps = span - heights;
    // The share of the gaps that still fits. Three boxes of 40 with gaps of 40 span 200; in a room
    // of 160 the ratio is 40 / 80, so the gaps become 20. Boxes too tall for the room get 0 and
    // touch.
    const float ratio = gaps > 0 ? std::max(0.0f, bottom - top - heights) / gaps : 0;
    std::vector<float> gap(boxes.size(), 0.0f);  // above each box, as stacked
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      // Read for the whole stack before the next loop moves boxes, which would change the gaps
      // still to be read.
      gap[i] = top_of(boxes[i]) - bottom_of(boxes[i - 1]);
    }
    float y = first;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      y += gap[i] * ratio;
      boxes[i]->ver = y + boxes[i]->height / 2;
      y += boxes[i]->height;
    }
  }
  float shift = 0;
  if (bottom_of(boxes.back()) > bottom) shift = bottom - bottom_of(boxes.back());
  // The top edge is tested last and wins: when the stack is taller than the range, its first box
  // stays in view and the end runs past the bottom.
  if (top_of(boxes.front()) + shift < top) shift = top - top_of(boxes.front());
  for (LayoutBox* box : boxes) box->ver += shift;
}

// The pointers refer to the menu's own items, so the shared version moves them in place.
void keep_in_view(MenuList& menu, float top, float bottom) {
  std::vector<LayoutBox*> boxes;
  for (MenuItem& item : menu.items) boxes.push_back(&item.box);
  keep_in_view(boxes, top, bottom);
}

void keep_in_view(std::span<ChoiceEntry> entries, float top, float bottom) {
  std::vector<LayoutBox*> boxes;
  for (ChoiceEntry& entry : entries) boxes.push_back(&entry.box);
  keep_in_view(boxes, top, bottom);
}

std::optional<std::size_t> item_at(const MenuList& menu, Point view_point) {
  return first_hit(std::span<const MenuItem>(menu.items), view_point);
}

std::optional<std::size_t> entry_at(std::span<const ChoiceEntry> entries, Point view_point) {
  return first_hit(entries, view_point);
}

}  // namespace quillon
