// Lookups that run constantly: core paths (each smart pointer made from a path, each FindNode)
// and property access by interned identifier.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

// 10,000 nodes: 100 groups of 100 leaves below the root. Lookups address a leaf near the end
// of a group near the end, so every level searches most of its children.
struct st_Tree {
  cl_Core core;
  std::string path = "\\Group97\\Leaf98";
  st_Tree() {
    for (int g = 0; g < 100; ++g) {
      cl_CoreNode* group = new cl_CoreNode(("Group" + std::to_string(g)).c_str());
      core.GetRoot()->AddChild(*group);
      for (int l = 0; l < 99; ++l) {
        group->AddChild(*new cl_CoreNode(("Leaf" + std::to_string(l)).c_str()));
      }
    }
    core.RegisterFastPath(*core.FindNode(path.c_str()));
    // Other fast paths in the table, as the game registers its services.
    for (int g = 0; g < 100; g += 3) {
      core.RegisterFastPath(*core.FindNode(("\\Group" + std::to_string(g)).c_str()));
    }
  }
};

st_Tree& Tree() {
  static st_Tree tree;
  return tree;
}

void BM_FindNodeByFullPath(benchmark::State& state) {
  st_Tree& tree = Tree();
  std::string path = "\\group97\\LEAF98";  // the tree walk, not the fast path
  for (auto _ : state) benchmark::DoNotOptimize(tree.core.FindNode(path.c_str()));
}
BENCHMARK(BM_FindNodeByFullPath);

void BM_FindNodeByFastPath(benchmark::State& state) {
  st_Tree& tree = Tree();
  for (auto _ : state) benchmark::DoNotOptimize(tree.core.FindNode(tree.path.c_str()));
}
BENCHMARK(BM_FindNodeByFastPath);

void BM_PropertySetGetByID(benchmark::State& state) {
  cl_PropertyHolder holder;
  std::vector<cl_PropertyID const*> ids;
  for (int i = 0; i < 32; ++i) {
    ids.push_back(cl_PropertyIDFactory::Intern(("Setting" + std::to_string(i)).c_str()));
    holder.SetValueInt(ids.back(), i);
  }
  cl_PropertyID const* id = ids[17];
  int value = 0;
  for (auto _ : state) {
    holder.SetValueInt(id, ++value);
    benchmark::DoNotOptimize(holder.GetValueInt(id));
  }
}
BENCHMARK(BM_PropertySetGetByID);

void BM_PropertyGetByName(benchmark::State& state) {
  cl_PropertyHolder holder;
  for (int i = 0; i < 32; ++i) holder.SetValueInt(("Setting" + std::to_string(i)).c_str(), i);
  for (auto _ : state) benchmark::DoNotOptimize(holder.GetValueInt("Setting17"));
}
BENCHMARK(BM_PropertyGetByName);

}  // namespace
