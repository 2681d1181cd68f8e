// Lookups that run constantly: core paths (each smart pointer made from a path, each FindNode),
// a node with very many children, and property access by interned identifier and by name. Each
// benchmark runs the anchor a user would pick instead beside our code (see AnchorRatio.h) and
// reports "vs_<anchor>": our time over the anchor's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"

using namespace yarvo;
using namespace yarvo::kernel;
using yarvo::bench::MedianRatio;
using yarvo::bench::SecondsFor;

namespace {

// ---- the anchor for paths: a trie of hash maps keyed by the lower-cased component ----

struct st_TrieNode {
  std::unordered_map<std::string, std::unique_ptr<st_TrieNode>> m_Children;
};

st_TrieNode* TrieAdd(st_TrieNode& parent, std::string const& name) {
  auto& slot = parent.m_Children[LowerAscii(name)];
  if (!slot) slot = std::make_unique<st_TrieNode>();
  return slot.get();
}

st_TrieNode* TrieFind(st_TrieNode& root, std::string_view path, std::string& key) {
  if (path.empty() || path[0] != '\\') return nullptr;
  st_TrieNode* at = &root;
  std::size_t pos = 1;
  while (pos < path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      key.assign(path.substr(pos, end - pos));
      for (char& c : key) c = AsciiLower(c);
      auto it = at->m_Children.find(key);
      if (it == at->m_Children.end()) return nullptr;
      at = it->second.get();
    }
    pos = end + 1;
  }
  return at;
}

// Below the root: "Small" with 100 groups of 100 leaves (10,000 nodes) and "Large" with 100
// groups of 1,000 leaves (100,000 nodes), the same in the trie. Lookups address a leaf near the
// end of a group near the end, so a linear search would visit most children of every level.
struct st_Tree {
  cl_Core core;
  st_TrieNode trie;
  std::unordered_map<std::string, cl_CoreNode*> fastAnchor;
  std::vector<std::string> fastPaths;

  void Build(char const* top, int leaves) {
    cl_CoreNode* base = new cl_CoreNode(top);
    core.GetRoot()->AddChild(*base);
    st_TrieNode* trieBase = TrieAdd(trie, top);
    for (int g = 0; g < 100; ++g) {
      std::string const groupName = "Group" + std::to_string(g);
      cl_CoreNode* group = new cl_CoreNode(groupName.c_str());
      base->AddChild(*group);
      st_TrieNode* trieGroup = TrieAdd(*trieBase, groupName);
      for (int l = 0; l < leaves; ++l) {
        std::string const leafName = "Leaf" + std::to_string(l);
        group->AddChild(*new cl_CoreNode(leafName.c_str()));
        TrieAdd(*trieGroup, leafName);
      }
    }
  }

  st_Tree() {
    Build("Small", 99);
    Build("Large", 999);
    // Fast paths as the game registers its services: a few dozen.
    for (int g = 0; g < 100; g += 3) fastPaths.push_back("\\Small\\Group" + std::to_string(g));
    fastPaths.push_back("\\Large\\Group97\\Leaf998");
    for (std::string const& path : fastPaths) {
      cl_CoreNode* node = core.FindNode(path.c_str());
      core.RegisterFastPath(*node);
      fastAnchor.emplace(path, node);
    }
  }
};

st_Tree& Tree() {
  static st_Tree tree;
  return tree;
}

// Argument: the nodes below the top node (10,000 or 100,000). The path differs in case from the
// stored names, so it walks the tree rather than the fast path.
void BM_FindNodeByFullPath(benchmark::State& state) {
  st_Tree& tree = Tree();
  bool const large = state.range(0) > 10000;
  std::string const path = large ? "\\large\\group97\\LEAF998" : "\\small\\group97\\LEAF98";
  for (auto _ : state) benchmark::DoNotOptimize(tree.core.FindNode(path.c_str()));
  std::string key;
  int const reps = 20000;
  state.counters["vs_trie"] = MedianRatio(
      [&] {
        return SecondsFor([&] { benchmark::DoNotOptimize(tree.core.FindNode(path.c_str())); },
                          reps);
      },
      [&] {
        return SecondsFor([&] { benchmark::DoNotOptimize(TrieFind(tree.trie, path, key)); }, reps);
      });
}
BENCHMARK(BM_FindNodeByFullPath)->Arg(10000)->Arg(100000);

void BM_FindNodeByFastPath(benchmark::State& state) {
  st_Tree& tree = Tree();
  std::string const& path = tree.fastPaths.back();
  for (auto _ : state) benchmark::DoNotOptimize(tree.core.FindNode(path.c_str()));
  int const reps = 20000;
  state.counters["vs_unordered_map"] = MedianRatio(
      [&] {
        return SecondsFor([&] { benchmark::DoNotOptimize(tree.core.FindNode(path.c_str())); },
                          reps);
      },
      [&] {
        return SecondsFor([&] { benchmark::DoNotOptimize(tree.fastAnchor.find(path)); }, reps);
      });
}
BENCHMARK(BM_FindNodeByFastPath);

// ---- one node with N children ----

// The children exist beforehand (making nodes is not what is measured); each round adds them
// all to a fresh node, untimed tear-down after.
struct st_Children {
  std::vector<cl_SmartPointer<cl_CoreNode>> nodes;
  std::vector<std::string> names;
  explicit st_Children(int count) {
    Tree();  // the core the nodes register with
    for (int i = 0; i < count; ++i) {
      names.push_back("Child" + std::to_string(i));
      nodes.emplace_back(new cl_CoreNode(names.back().c_str()));
    }
  }
};

double AddChildrenRound(st_Children& children) {
  cl_SmartPointer<cl_CoreNode> parent(new cl_CoreNode("Parent"));
  double seconds = SecondsFor(
      [&] {
        for (auto& child : children.nodes) parent->AddChild(*child);
      },
      1);
  parent->RemoveAllChilds();
  return seconds;
}

// What a user would write: the children in a vector, their names in a hash map to the index.
double AnchorChildrenRound(st_Children& children) {
  std::vector<cl_CoreNode*> slots;
  std::unordered_map<std::string, std::size_t> byName;
  return SecondsFor(
      [&] {
        for (std::size_t i = 0; i < children.nodes.size(); ++i) {
          slots.push_back(children.nodes[i]);
          byName.emplace(LowerAscii(children.names[i]), slots.size() - 1);
        }
        benchmark::DoNotOptimize(slots.data());
      },
      1);
}

void BM_AddChildren(benchmark::State& state) {
  st_Children children(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    cl_SmartPointer<cl_CoreNode> parent(new cl_CoreNode("Parent"));
    state.ResumeTiming();
    for (auto& child : children.nodes) parent->AddChild(*child);
    state.PauseTiming();
    parent->RemoveAllChilds();
    parent = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["vs_vector_map"] = MedianRatio([&] { return AddChildrenRound(children); },
                                                [&] { return AnchorChildrenRound(children); }, 5);
}
BENCHMARK(BM_AddChildren)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- properties: set then get, by interned ID and by name, beside std::unordered_map ----

std::string SettingName(int i) { return "Setting" + std::to_string(i); }

void BM_PropertySetGetByID(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  cl_PropertyHolder holder;
  std::unordered_map<cl_PropertyID const*, int> anchor;
  std::vector<cl_PropertyID const*> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back(cl_PropertyIDFactory::Intern(SettingName(i).c_str()));
    holder.SetValueInt(ids.back(), i);
    anchor[ids.back()] = i;
  }
  std::size_t const mask = 7;  // eight IDs spread over the table, one after the other
  std::vector<cl_PropertyID const*> used;
  for (std::size_t i = 0; i <= mask; ++i) used.push_back(ids[(i * 7919) % ids.size()]);
  int value = 0;
  std::size_t at = 0;
  auto ours = [&] {
    cl_PropertyID const* id = used[++at & mask];
    holder.SetValueInt(id, ++value);
    benchmark::DoNotOptimize(holder.GetValueInt(id));
  };
  auto theirs = [&] {
    cl_PropertyID const* id = used[++at & mask];
    anchor[id] = ++value;
    benchmark::DoNotOptimize(anchor.find(id)->second);
  };
  for (auto _ : state) ours();
  int const reps = 20000;
  state.counters["vs_unordered_map"] =
      MedianRatio([&] { return SecondsFor(ours, reps); }, [&] { return SecondsFor(theirs, reps); });
}
BENCHMARK(BM_PropertySetGetByID)->Arg(8)->Arg(32)->Arg(4096);

void BM_PropertySetGetByName(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  cl_PropertyHolder holder;
  std::unordered_map<std::string, int> anchor;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(SettingName(i));
    holder.SetValueInt(names.back().c_str(), i);
    anchor[names.back()] = i;
  }
  std::size_t const mask = 7;
  std::vector<char const*> used;
  for (std::size_t i = 0; i <= mask; ++i) used.push_back(names[(i * 7919) % names.size()].c_str());
  int value = 0;
  std::size_t at = 0;
  auto ours = [&] {
    char const* name = used[++at & mask];
    holder.SetValueInt(name, ++value);
    benchmark::DoNotOptimize(holder.GetValueInt(name));
  };
  // A user holding C strings: each access makes the key (short names stay in the small buffer).
  auto theirs = [&] {
    char const* name = used[++at & mask];
    anchor[name] = ++value;
    benchmark::DoNotOptimize(anchor.find(name)->second);
  };
  for (auto _ : state) ours();
  int const reps = 20000;
  state.counters["vs_unordered_map"] =
      MedianRatio([&] { return SecondsFor(ours, reps); }, [&] { return SecondsFor(theirs, reps); });
}
BENCHMARK(BM_PropertySetGetByName)->Arg(8)->Arg(32)->Arg(4096);

}  // namespace
