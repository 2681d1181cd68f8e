// The node tree browser's frame over the data pack's tiled sample world ("Worlds/SampleTiled.wld":
// 50 towns, 1,000 town buildings): every node of the world opened (4,282 of them; the frame was
// planned for 5,000, more than the world holds), with their properties
// listed, and the view rebuilt and its 44 shown lines taken as one drawn frame does. The anchor
// writes the same lines from the same open nodes with one snprintf per line into a growing
// buffer, in the same run; the counter is the median ratio of the processor time of ours over
// the anchor's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelii/TreeView.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"

using namespace yarvo;

namespace {

// At most this many are opened; the world holds fewer, so all of it opens.
constexpr int kOpenNodes = 5000;
// Fewer than this means the world did not load whole.
constexpr int kLeastNodes = 4000;
constexpr int kTreeViewFrames = 20;

kernel::cl_CoreNode* Viewed(kernel::cl_CoreNode const& view) {
  return yarvo::DynamicCast<kernel::cl_CoreNode>(view.GetLinkAt(0));
}

kernel::cl_CoreNode* OpenChild(kernel::cl_CoreNode& view, kernel::cl_CoreNode const* node) {
  for (int i = 0; i < view.GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = view.GetChildAt(i);
    if (child && Viewed(*child) == node) return child;
  }
  return nullptr;
}

// Opens the world's nodes breadth first, as Return on each would, until `count` are open; the
// number opened.
int OpenWorld(orvelii::cl_TreeView& view, kernel::cl_CoreNode& world, int count) {
  view.ExpandTo(&world);
  kernel::cl_CoreNode* root = view.GetViewRoot();
  kernel::cl_CoreNode* worldView = root ? OpenChild(*root, &world) : nullptr;
  if (!worldView) return 0;
  std::deque<kernel::cl_CoreNode*> open = {worldView};
  int opened = 1;
  while (!open.empty() && opened < count) {
    kernel::cl_CoreNode* parentView = open.front();
    open.pop_front();
    kernel::cl_CoreNode* node = Viewed(*parentView);
    for (int i = 0; node && i < node->GetChildCnt() && opened < count; ++i) {
      kernel::cl_CoreNode* child = node->GetChildAt(i);
      if (!child || OpenChild(*parentView, child)) continue;
      cl_SmartPointer<kernel::cl_CoreNode> childView = new kernel::cl_CoreNode();
      childView->SetLinkAt(0, child);
      parentView->AddChild(*childView);
      open.push_back(childView);
      ++opened;
    }
  }
  return opened;
}

// The anchor: the same walk over the open nodes, each line written by one snprintf.
void AnchorLine(std::string& out, int depth, char const* format, char const* a, char const* b) {
  char line[512];
  int const written = std::snprintf(line, sizeof(line), format, depth * 3, "", a, b);
  if (written > 0) out.append(line, static_cast<size_t>(std::min<int>(written, sizeof(line) - 1)));
}

void AnchorLines(kernel::cl_CoreNode& view, int depth, std::string& out) {
  kernel::cl_CoreNode* node = Viewed(view);
  if (!node) return;
  char const* name = node->GetName(false);
  AnchorLine(out, depth, "%*s%s%s\n", name ? name : "", "");
  for (auto it = node->PropertyMapBegin(); it != node->PropertyMapEnd(); ++it) {
    kernel::cl_Property const* property = it->second;
    if (!property) continue;
    char value[96] = "";
    float number = 0.0f;
    if (property->GetValueFloat(number)) {
      std::snprintf(value, sizeof(value), "%f", static_cast<double>(number));
    } else if (char const* text = property->GetValueString()) {
      std::snprintf(value, sizeof(value), "%s", text);
    } else if (auto const* vector = yarvo::DynamicCast<drawcore::cl_VectorProperty>(property)) {
      std::snprintf(value, sizeof(value), "%f, %f, %f", static_cast<double>(vector->GetValue().x),
                    static_cast<double>(vector->GetValue().y),
                    static_cast<double>(vector->GetValue().z));
    }
    AnchorLine(out, depth, "%*s +%s : %s\n", property->GetName(true), value);
  }
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = node->GetChildAt(i);
    if (!child) continue;
    if (kernel::cl_CoreNode* open = OpenChild(view, child)) {
      AnchorLines(*open, depth + 1, out);
    } else {
      char const* childName = child->GetName(false);
      AnchorLine(out, depth + 1, "%*s%s%s\n", childName ? childName : "", "");
    }
  }
  for (int i = 0; i < node->GetLinkCnt(); ++i) {
    auto* linked = yarvo::DynamicCast<kernel::cl_CoreNode>(node->GetLinkAt(i));
    if (!linked) continue;
    if (kernel::cl_CoreNode* open = OpenChild(view, linked)) {
      AnchorLine(out, depth, "%*s%s%s\n", " ->", "");
      AnchorLines(*open, depth + 1, out);
    } else {
      char const* linkedName = linked->GetName(false);
      AnchorLine(out, depth, "%*s ->%s%s\n", linkedName ? linkedName : "", "");
    }
  }
}

void BM_TreeViewFrame_TheWholeTiledWorldOpen(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("treeview", true);
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> world =
        ReadPackWorld("Worlds/SampleTiled.wld");
    if (world) {
      kernel::cl_Core::GetInstance()->RegisterNode(*world, "\\World");
      world->InitPhysicsData();
    }
    orvelii::cl_TreeView view;
    view.Init();
    view.SetShowProperties(true);
    int const opened = world ? OpenWorld(view, *world, kOpenNodes) : 0;
    if (opened < kLeastNodes) {
      state.SkipWithError(
          ("the tiled sample world opens only " + std::to_string(opened) + " nodes").c_str());
    } else {
      std::string lines;
      auto ours = [&] {
        return bench::CpuSecondsFor(
            [&] {
              view.Rebuild();
              view.GetLines(0, lines, orvelii::cl_TreeViewController::kShownLines);
            },
            kTreeViewFrames);
      };
      std::string anchorText;
      auto anchor = [&] {
        return bench::CpuSecondsFor(
            [&] {
              anchorText.clear();
              AnchorLines(*view.GetViewRoot(), 0, anchorText);
            },
            kTreeViewFrames);
      };
      for (auto _ : state) {
        view.Rebuild();
        view.GetLines(0, lines, orvelii::cl_TreeViewController::kShownLines);
        benchmark::DoNotOptimize(lines.data());
      }
      view.Rebuild();
      anchorText.clear();
      AnchorLines(*view.GetViewRoot(), 0, anchorText);
      state.counters["open_nodes"] = opened;
      state.counters["lines"] = view.GetLineCount();
      state.counters["text_bytes"] = static_cast<double>(view.GetText().size());
      state.counters["anchor_bytes"] = static_cast<double>(anchorText.size());
      state.counters["vs_snprintf"] = bench::MedianRatio(ours, anchor, 7);
    }
    view.Exit();
    if (world) {
      if (world->IsInitialized()) world->Exit();
      kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
}
BENCHMARK(BM_TreeViewFrame_TheWholeTiledWorldOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
