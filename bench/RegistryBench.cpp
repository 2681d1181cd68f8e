// The class registry under a load like the full game's: about 2,000 registered classes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"

using namespace yarvo;

namespace {

// A chain of six bases below cl_RootRef, so casts walk the full depth.
class cl_Level1 : public cl_RootRef {
  YARVO_DECLARE_CLASS()
};
class cl_Level2 : public cl_Level1 {
  YARVO_DECLARE_CLASS()
};
class cl_Level3 : public cl_Level2 {
  YARVO_DECLARE_CLASS()
};
class cl_Level4 : public cl_Level3 {
  YARVO_DECLARE_CLASS()
};
class cl_Level5 : public cl_Level4 {
  YARVO_DECLARE_CLASS()
};
class cl_Level6 : public cl_Level5 {
  YARVO_DECLARE_CLASS()
};
YARVO_IMPLEMENT_CLASS(cl_Level1, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_Level2, cl_Level1, 0)
YARVO_IMPLEMENT_CLASS(cl_Level3, cl_Level2, 0)
YARVO_IMPLEMENT_CLASS(cl_Level4, cl_Level3, 0)
YARVO_IMPLEMENT_CLASS(cl_Level5, cl_Level4, 0)
YARVO_IMPLEMENT_CLASS(cl_Level6, cl_Level5, 0)

cl_Root* MakeRootRef() { return new cl_RootRef(); }

// Names in the shape of the game's ("cl_SheetInventory123"), registered once. The structs
// live until the process exits, like a library's static create structs.
struct st_ManyClasses {
  std::vector<std::string> names;
  std::vector<std::unique_ptr<st_ObjectCreateStruct>> structs;
  st_ManyClasses() {
    names.reserve(2000);
    for (int i = 0; i < 2000; ++i) names.push_back("cl_GeneratedClass" + std::to_string(i * 7919));
    for (std::string const& name : names) {
      structs.push_back(std::make_unique<st_ObjectCreateStruct>(name.c_str(), &MakeRootRef,
                                                                &cl_RootRef::m_cs, 0));
    }
  }
};
st_ManyClasses& ManyClasses() {
  static st_ManyClasses classes;
  return classes;
}

void BM_FindCreateStruct(benchmark::State& state) {
  auto& names = ManyClasses().names;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cl_ClassRegistrar::FindCreateStruct(names[i].c_str()));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_FindCreateStruct);

void BM_CreateByName(benchmark::State& state) {
  auto& names = ManyClasses().names;
  std::size_t i = 0;
  for (auto _ : state) {
    cl_Root* object = cl_ClassRegistrar::CreateObject(names[i].c_str());
    // Passed as a value: g++ 12 miscompiles the by-reference form under ASan and UBSan together.
    benchmark::DoNotOptimize(static_cast<cl_Root const*>(object));
    delete object;
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_CreateByName);

void BM_DynamicCastSixLevels(benchmark::State& state) {
  ManyClasses();
  cl_Level6 object;
  cl_Root* root = &object;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cl_Root::DynamicCast(root, &cl_RootRef::m_cs));
    benchmark::DoNotOptimize(cl_Root::DynamicCast(root, &cl_Root::m_cs));
  }
}
BENCHMARK(BM_DynamicCastSixLevels);

void BM_SmartPointerCopy(benchmark::State& state) {
  cl_SmartPointer<cl_RootRef> source(new cl_RootRef());
  for (auto _ : state) {
    cl_SmartPointer<cl_RootRef> copy(source);
    benchmark::DoNotOptimize(copy.Get());
  }
}
BENCHMARK(BM_SmartPointerCopy);

}  // namespace
