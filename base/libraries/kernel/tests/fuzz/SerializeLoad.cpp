// The serialise stream reads savegames, layouts and styles from files and clones from peers:
// loading any bytes must end in a result and a reported error, never in a crash, a hang, a huge
// allocation or a leak. The classes below cover every kind of saved member, hand-written links
// and a field read by class version.
//
// Seeds (corpus/SerializeLoad/) are saves of a small graph under the main option sets; they are
// made by this file built with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "services/MemStream.h"
#include "NodeLoops.h"

using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Serializeable;
using yarvo::kernel::cl_SerializeStream;
using yarvo::kernel::cl_String;
using yarvo::services::cl_MemStream;

namespace fuzzload {

class cl_FuzzPart : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  short m_Short = 1;
  cl_String m_Label;
};

class cl_FuzzNode : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  cl_FuzzNode() { Live().insert(this); }
  ~cl_FuzzNode() override { Live().erase(this); }

  int m_Value = 0;
  double m_Real = 0;
  bool m_Flag = false;
  cl_String m_Name;
  cl_SmartPointer<cl_FuzzNode> m_spNext;
  cl_SmartPointer<cl_Serializeable> m_spAny;
  cl_FuzzPart m_Part;
  std::vector<cl_SmartPointer<cl_Serializeable>> m_Items;  // written by hand
  int m_Extra = 0;                                         // came with class version 1

  bool CollectObjects(cl_SerializeStream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    for (auto& item : m_Items) {
      if (item) item->CollectObjects(stream);
    }
    return true;
  }
  bool Save(cl_SerializeStream& stream) override {
    cl_Serializeable::Save(stream);
    stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
    for (auto& item : m_Items) stream.WriteLinkID(item);
    stream << m_Extra;
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    cl_Serializeable::Load(stream);
    unsigned count = stream._LocalMapLoadSize();
    if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
    m_Items.assign(count, nullptr);
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    if (stream.GetClassVersion(m_cs) >= 1) stream >> m_Extra;
    return true;
  }
  bool LinkObjects(cl_SerializeStream& stream) override {
    cl_Serializeable::LinkObjects(stream);
    for (auto& item : m_Items) item = stream.LinkSerializeable();
    return true;
  }

  static std::set<cl_FuzzNode*>& Live() {
    static std::set<cl_FuzzNode*> live;
    return live;
  }
  // Loaded graphs may hold cycles: clearing every living node's links frees them all (core
  // nodes, which the stream makes as well, are emptied apart).
  static void BreakAll() {
    std::vector<cl_SmartPointer<cl_FuzzNode>> hold(Live().begin(), Live().end());
    for (cl_FuzzNode* node : hold) {
      node->m_spNext = nullptr;
      node->m_spAny = nullptr;
      node->m_Items.clear();
    }
  }
};

YARVO_IMPLEMENT_CLASS(cl_FuzzPart, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_FuzzPart, cl_Serializeable)
void cl_FuzzPart::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_Short);
  YARVO_AUTOSERIALIZE_MEMBER(m_Label);
}

YARVO_IMPLEMENT_CLASS(cl_FuzzNode, cl_Serializeable, 1)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_FuzzNode, cl_Serializeable)
void cl_FuzzNode::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_Value);
  YARVO_AUTOSERIALIZE_MEMBER(m_Real);
  YARVO_AUTOSERIALIZE_MEMBER(m_Flag);
  YARVO_AUTOSERIALIZE_MEMBER(m_Name);
  YARVO_AUTOSERIALIZE_MEMBER(m_spNext);
  YARVO_AUTOSERIALIZE_MEMBER(m_spAny);
  YARVO_AUTOSERIALIZE_MEMBER(m_Part);
}

}  // namespace fuzzload

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  static yarvo::kernel::cl_Core* core = new yarvo::kernel::cl_Core();  // numbers the core nodes
  int const firstID = core->GetNextUniqueID();
  cl_MemStream memory(data, static_cast<int>(size), false);
  {
    cl_SerializeStream stream;
    stream.Load(memory);
    for (int i = 0; i < stream.GetSerializeableCnt(); ++i) {
      if (auto* node = yarvo::DynamicCast<fuzzload::cl_FuzzNode>(stream.GetSerializeable(i))) {
        // What loaded must be whole enough to save again.
        cl_MemStream again;
        cl_SerializeStream out;
        out.AddSerializeable(*node);
        out.Save(again);
      }
    }
    memory.Seek(0);
    unsigned metaSize = 0;
    void const* meta = nullptr;
    if (stream.LoadMetaData(memory, metaSize, meta) && metaSize > size) std::abort();
  }
  yarvo::kernel::fuzzing::BreakNodeLoops(*core, firstID);
  fuzzload::cl_FuzzNode::BreakAll();
  if (!fuzzload::cl_FuzzNode::Live().empty()) std::abort();  // a load must not leave objects behind
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  using fuzzload::cl_FuzzNode;
  for (unsigned options : {0u, 3u, 8u, 0x21u, 39u}) {
    cl_SmartPointer<cl_FuzzNode> a(new cl_FuzzNode()), b(new cl_FuzzNode());
    a->m_Value = 1;
    a->m_Name = "first";
    a->m_spNext = b;
    b->m_spAny = a.Get();
    b->m_Items = {a.Get(), nullptr, b.Get()};
    b->m_Part.m_Label = "label";
    cl_SerializeStream out;
    out.SetSerializeFlags(options);
    out.SetMetaData("meta", 4);
    out.AddSerializeable(*a);
    cl_MemStream memory;
    out.Save(memory);
    std::ofstream(std::string(argv[1]) + "/options-" + std::to_string(options), std::ios::binary)
        .write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
    cl_FuzzNode::BreakAll();
  }
  return 0;
}
#endif
