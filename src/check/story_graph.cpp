#include "check/story_graph.hpp"

#include <fmt/core.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <map>
#include <memory>
#include <set>

#include "check/startup_adapter.hpp"
#include "story/state_search.hpp"
#include "check/story_facts.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon::check {
namespace {

// Past these many dialogs the boxes are grouped by file, and past the second they show their
// names alone: a picture of thousands of boxes stays readable and is laid out in seconds.
constexpr std::size_t kGroupedDialogs = 150;
constexpr std::size_t kNamesOnlyDialogs = 600;
// The first line of a dialog is cut to about this many characters.
constexpr std::size_t kFirstLineLength = 40;

// Graphviz prints its warnings on standard error unless told otherwise; the checker's
// standard error holds only quillon's own lines.
int keep_quiet(char*) {
  return 0;
}

// A label: Graphviz reads a backslash as the start of an escape ("\n" a line break).
std::string label_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string shortened(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = decode_utf8(text, at).second;
    if (++characters > kFirstLineLength) return out + "…";
    out += text.substr(at, length);
    at += length;
  }
  return out;
}

void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
            const_cast<char*>(""));
}

struct GraphDeleter {
  void operator()(Agraph_t* graph) const { agclose(graph); }
};
// One layout context for the whole run, never freed. The text layout plugin keeps the name of
// the last font it measured as a pointer into the context's font table: a second context would
// have it compare against freed memory. (A run of the checker draws once; the tests draw many.)
GVC_t* layout_context() {
  static GVC_t* const context = gvContext();
  return context;
}

template <SearchableStory E>
std::expected<StoryGraph, std::string> draw(const EngineView<E>& view, const LaunchRecord& launch,
                                            const StartedStory& story, std::size_t max_states) {
  const StoryFacts facts = story_facts(view.engine, view.event_dialogs, launch, story);
  const SearchResult search =
      search_states(view.engine, view.event_dialogs,
                    {.max_states = max_states, .progress = {}, .note_follows = true});

  StoryGraph result;
  std::vector<EventId> dialogs;
  for (const auto& [event, script] : view.event_dialogs) {
    if (!script.blocks.empty()) dialogs.push_back(event);
  }
  result.grouped = dialogs.size() > kGroupedDialogs;
  std::set<EventId> red;
  for (const EventId event : dialogs) {
    if (!search.ever_callable(event)) red.insert(event);
  }
  for (const SearchResult::Loop& loop : search.closed_loops)
    red.insert(loop.events.begin(), loop.events.end());
  std::set<EventId> endings(search.ending_events.begin(), search.ending_events.end());
  // kStartEvent: the story can end at once.
  if (!search.endings.empty() && search.endings.front() == 0) endings.insert(kStartEvent);

  agseterr(AGMAX);
  agseterrf(keep_quiet);
  GVC_t* context = layout_context();
  std::unique_ptr<Agraph_t, GraphDeleter> graph(
      agopen(const_cast<char*>("story"), Agdirected, nullptr));
  Agraph_t* g = graph.get();
  set(g, "rankdir", "TB");
  set(g, "fontname", "DejaVu Sans");
  agattr(g, AGNODE, const_cast<char*>("fontname"), const_cast<char*>("DejaVu Sans"));
  agattr(g, AGNODE, const_cast<char*>("fontsize"), const_cast<char*>("11"));
  agattr(g, AGNODE, const_cast<char*>("shape"), const_cast<char*>("box"));
  agattr(g, AGNODE, const_cast<char*>("style"), const_cast<char*>("rounded"));
  agattr(g, AGEDGE, const_cast<char*>("arrowsize"), const_cast<char*>("0.7"));
  if (dialogs.size() > kNamesOnlyDialogs) {
    // Bounded work for the ordering passes of a very large graph.
    set(g, "mclimit", "0.2");
    set(g, "nslimit", "2");
  }

  const auto node = [&](Agraph_t* in, const std::string& name) {
    return agnode(in, const_cast<char*>(name.c_str()), 1);
  };
  Agnode_t* start = node(g, "start");
  set(start, "shape", "circle");
  set(start, "label", "start");
  set(start, "style", "solid");

  std::map<std::string, Agraph_t*> clusters;
  std::map<EventId, Agnode_t*> nodes;
  for (const EventId event : dialogs) {
    const EventInfo* info = event < facts.events.size() ? &facts.events[event] : nullptr;
    Agraph_t* in = g;
    if (result.grouped && info != nullptr) {
      Agraph_t*& cluster = clusters[info->dialog_file];
      if (cluster == nullptr) {
        const std::string name = fmt::format("cluster_{}", clusters.size());
        cluster = agsubg(g, const_cast<char*>(name.c_str()), 1);
        set(cluster, "label", label_text(info->dialog_file));
        set(cluster, "color", "gray60");
      }
      in = cluster;
    }
    Agnode_t* n = node(in, fmt::format("e{}", event));
    std::string label = label_text(info ? info->name : fmt::format("event {}", event));
    const DialogScript& script = view.event_dialogs.at(event);
    if (dialogs.size() <= kNamesOnlyDialogs && !script.blocks.front().lines.empty()) {
      const DialogBlock& block = script.blocks.front();
      std::string first(block.lines.front().text);
      if (!block.name.empty()) first = fmt::format("{}: {}", block.name, first);
      label += "\\n" + label_text(shortened(first));
    }
    set(n, "label", label);
    if (red.contains(event)) {
      set(n, "color", "red");
      set(n, "fontcolor", "red");
    }
    if (endings.contains(event)) set(n, "peripheries", "2");
    nodes.emplace(event, n);
    ++result.dialog_nodes;
  }

  const auto edge = [&](Agnode_t* from, Agnode_t* to) {
    agedge(g, from, to, nullptr, 1);
    ++result.edges;
  };
  const auto node_of = [&](EventId event) {
    return event == kStartEvent ? start : nodes.at(event);
  };
  std::map<EventId, std::vector<EventId>> next;
  for (const auto& [previous, event] : search.follows) next[previous].push_back(event);
  for (const auto& [previous, events] : next) {
    Agnode_t* from = node_of(previous);
    if (events.size() > 1) {
      // The reader chooses here: a fork.
      Agnode_t* fork =
          node(g, fmt::format("c{}", previous == kStartEvent ? std::string("start")
                                                             : std::to_string(previous)));
      set(fork, "shape", "diamond");
      set(fork, "label", "");
      set(fork, "width", "0.3");
      set(fork, "height", "0.3");
      set(fork, "style", "solid");
      ++result.choice_nodes;
      edge(from, fork);
      from = fork;
    }
    for (const EventId event : events) edge(from, node_of(event));
  }
  if (!endings.empty()) {
    Agnode_t* end = node(g, "end");
    set(end, "shape", "doublecircle");
    set(end, "label", "end");
    set(end, "style", "solid");
    for (const EventId event : endings) edge(node_of(event), end);
  }

  if (gvLayout(context, g, "dot") != 0) {
    return std::unexpected(std::string("the layout of the story's graph failed"));
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(context, g, "svg", &data, &length);
  if (rendered == 0 && data != nullptr) result.svg.assign(data, length);
  gvFreeRenderData(data);
  gvFreeLayout(context, g);
  if (rendered != 0 || result.svg.empty()) {
    return std::unexpected(std::string("drawing the story's graph as SVG failed"));
  }
  return result;
}

}  // namespace

std::expected<StoryGraph, std::string> draw_story(const LaunchRecord& launch,
                                                  const StartedStory& story,
                                                  std::size_t max_states) {
  return std::visit(
      [&](const auto& started) { return draw(engine_view(started), launch, story, max_states); },
      story.story);
}

}  // namespace quillon::check
