// Loads outside bytes as a serialise stream holding core nodes and property maps: the readers of
// node slots, map entries and property values must never crash, hang or allocate what the bytes
// cannot hold.
#include <cstdint>
#include <set>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;

namespace {

// Nodes may link each other in loops: every node reached is emptied, so that all of it goes.
void BreakLoops(cl_SerializeStream& stream) {
  std::vector<cl_SmartPointer<cl_CoreNode>> nodes;
  std::set<cl_CoreNode*> seen;
  auto visit = [&](cl_RootRef* object) {
    auto* node = ::yarvo::DynamicCast<cl_CoreNode>(object);
    if (node && seen.insert(node).second) nodes.emplace_back(node);
  };
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i) visit(stream.GetSerializeable(i));
  for (size_t i = 0; i < nodes.size(); ++i) {
    cl_CoreNode* node = nodes[i];
    for (int c = 0; c < node->GetChildCnt(); ++c) visit(node->GetChildAt(c));
    for (int l = 0; l < node->GetLinkCnt(); ++l) visit(node->GetLinkAt(l));
  }
  for (cl_SmartPointer<cl_CoreNode>& node : nodes) {
    node->RemoveAllLinks();
    node->RemoveAllChilds();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_Core* core = new cl_Core();  // the nodes a load makes take their IDs from it
  (void)core;
  services::cl_MemStream memory(data, static_cast<int>(size), false);
  cl_SerializeStream in;
  in.Load(memory);
  BreakLoops(in);
  return 0;
}
