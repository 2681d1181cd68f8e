// Small classes for the serialise stream's tests: a node with members of every descriptor kind,
// a list that writes its links by hand and gained a field in class version 2, and a class whose
// protocol steps fail on request. Nodes keep a list of the living ones, so that tests can break
// the cycles they build and check that nothing is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/String.h"

namespace sertest {

using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Serializeable;
using yarvo::kernel::cl_SerializeStream;
using yarvo::kernel::cl_String;

class cl_TestPart : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  short m_Short = 7;
  cl_String m_Label = "part";
};

class cl_TestNode : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  cl_TestNode();
  ~cl_TestNode() override;
  bool PostLoadObjects(cl_SerializeStream& stream) override;

  int m_Value = 0;
  float m_Weight = 0.5f;
  bool m_Flag = false;
  cl_String m_Name;
  cl_SmartPointer<cl_TestNode> m_spNext;
  cl_SmartPointer<cl_Serializeable> m_spOther;
  cl_TestPart m_Part;

  // Every node alive now, in no particular order.
  static std::set<cl_TestNode*>& Live();
  // Clears the pointers of every living node, so that cycles let go.
  static void BreakAll();
  // Post-load steps run on nodes since the count was last set.
  static int ms_PostLoads;
};

// Items are written by hand as tagged count plus link IDs; m_Extra came with class version 2.
class cl_TestList : public cl_TestNode {
  YARVO_DECLARE_CLASS()

 public:
  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;
  bool LinkObjects(cl_SerializeStream& stream) override;

  std::vector<cl_SmartPointer<cl_Serializeable>> m_Items;
  int m_Extra = -1;
};

// Fails the protocol step chosen in its members.
class cl_TestFaulty : public cl_TestNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  bool Load(cl_SerializeStream& stream) override;
  bool LinkObjects(cl_SerializeStream& stream) override;
  bool PostLoadObjects(cl_SerializeStream& stream) override;
  bool CollectObjects(cl_SerializeStream& stream) override;

  bool m_FailLoad = false;
  bool m_FailLink = false;
  bool m_FailPostLoad = false;
  bool m_WriteInCollect = false;  // not saved
};

// Reads the link IDs of its targets in Load and asks for m_LinkCalls links in LinkObjects,
// keeping what each call gave.
class cl_TestLinker : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;
  bool LinkObjects(cl_SerializeStream& stream) override;

  int m_LinkCalls = 0;
  std::vector<cl_Serializeable*> m_Targets;  // saved as links; not owned
  std::vector<cl_Serializeable*> m_Linked;
};

// A class that is not serialisable at all: a stream must never make one.
class cl_TestPlain : public yarvo::cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_TestPlain() { ++ms_Made; }
  static int ms_Made;
};

// Little-endian bytes of a stream built by hand, field by field.
class cl_Bytes {
 public:
  cl_Bytes& Int(int32_t value);
  cl_Bytes& Short(int16_t value);
  cl_Bytes& Byte(uint8_t value);
  cl_Bytes& Name(char const* text);
  cl_Bytes& Float(float value);
  cl_Bytes& Raw(std::vector<uint8_t> const& bytes);
  // The position of the next byte: for size words patched later.
  int Mark() const { return static_cast<int>(m_Bytes.size()); }
  void PatchInt(int at, int32_t value);

  std::vector<uint8_t> const& Get() const { return m_Bytes; }
  std::vector<uint8_t>& Get() { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

// A cl_TestNode as a record of a stream with member tables and sizes (options 3).
struct st_NodeSpec {
  int32_t m_ID = 0;
  int32_t m_Value = 0;
  char const* m_Name = "";
  int32_t m_Next = 0;  // link IDs
  int32_t m_Other = 0;
};

// Pieces of streams written by hand from the layout's tables.
namespace build {
// Header word 0xE0000003, version 1 and the class table of `classes` (index = position).
cl_Bytes Begin(std::vector<char const*> const& classes, uint32_t header = 0xE0000003u);
// The member tables of cl_TestNode and cl_TestPart as the current classes declare them.
void NodeTables(cl_Bytes& bytes);
// The object collection: pairs of link ID and class index.
void Collection(cl_Bytes& bytes, std::vector<std::pair<int32_t, int16_t>> const& objects);
// A node's data as DoAutoSave writes it with member tables.
void NodeData(cl_Bytes& bytes, st_NodeSpec const& node);
// Link ID, size word and the node's data.
void NodeRecord(cl_Bytes& bytes, st_NodeSpec const& node);
void Roots(cl_Bytes& bytes, std::vector<int32_t> const& ids);
}  // namespace build

// The bytes of a save into a memory stream; the save's result must be `expectOk`.
std::vector<uint8_t> SaveBytes(cl_SerializeStream& out, bool expectOk = true);
// Loads `bytes` (the stream keeps the roots); the load's result.
bool LoadBytes(cl_SerializeStream& in, std::vector<uint8_t> const& bytes);

// Tests that build graphs of nodes: cycles are broken afterwards, and no node may be left.
class cl_NodeTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

// Hex of bytes, "03 00 00 e0 ...", for readable failure messages.
std::string Hex(std::vector<uint8_t> const& bytes);

}  // namespace sertest
