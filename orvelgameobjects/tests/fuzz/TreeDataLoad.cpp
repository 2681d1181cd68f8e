// The HUD's trees as a stream holds them: roots, planes and tree nodes, each after its core
// node's record. Any bytes must load or fail without crashing, hanging or allocating what the
// bytes cannot hold; what loaded answers every read and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/TreeData.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Read(cl_TreeNode& node) {
  (void)node.GetText();
  (void)node.GetTexture();
  (void)node.GetTextPosition();
  (void)node.GetTabIndex();
  (void)node.GetGamelogicId();
  for (int i = 0; i <= node.GetNodeLinkCnt(); ++i) (void)node.GetNodeLink(i);
}

void Read(cl_PlaneNode& plane) {
  for (int i = 0; i <= plane.GetTabstopCnt(); ++i) (void)plane.GetTabstop(i);
  for (int i = 0; i <= plane.GetNodeCnt(); ++i) {
    if (cl_TreeNode* node = plane.GetNode(i)) Read(*node);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  InitTreeProperties();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
    yarvo::kernel::cl_SerializeStream in;
    // The tree classes and what their core nodes carry: property maps, names and values.
    in.LimitClasses({{&cl_TreeRoot::m_cs, false},
                     {&cl_PlaneNode::m_cs, false},
                     {&cl_TreeNode::m_cs, false},
                     {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                     {&yarvo::kernel::cl_PropertyID::m_cs, false},
                     {&yarvo::kernel::cl_Property::m_cs, true}});
    in.Load(source);
    yarvo::kernel::cl_SerializeStream out;
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      yarvo::kernel::cl_Serializeable* object = in.GetSerializeable(i);
      if (!object) continue;
      if (auto* root = yarvo::DynamicCast<cl_TreeRoot>(object)) {
        (void)root->GetOwnerID();
        (void)root->GetRunScript();
        for (int p = 0; p <= root->GetPlaneCnt(); ++p) {
          if (cl_PlaneNode* plane = root->GetPlane(p)) Read(*plane);
        }
      } else if (auto* plane = yarvo::DynamicCast<cl_PlaneNode>(object)) {
        Read(*plane);
      } else if (auto* node = yarvo::DynamicCast<cl_TreeNode>(object)) {
        Read(*node);
      }
      out.AddSerializeable(*object);
    }
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
  }
  // Links between tree nodes may close loops that counted references never free.
  yarvo::kernel::fuzzing::BreakNodeLoops(core, firstID);
  return 0;
}
