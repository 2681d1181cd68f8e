/*
 * Supplies the objects and bytes with which tests exercise a serialise stream. The registered
 * classes go through its steps of collecting, saving, loading, linking and post-load; some let the
 * stream handle their members, others write counts and links by hand or fail on demand. The build
 * functions compose the same kind of data byte by byte through cl_Bytes, without a save. Nodes
 * share one static set of living instances, which the fixture's teardown uses to break cycles and
 * then to detect leftovers.
 */
#include "SerializeFixtures.h"

#include <cstdio>
#include <cstring>

#include "os/ByteOrder.h"
#include "services/MemStream.h"

namespace sertest {

YARVO_IMPLEMENT_CLASS(cl_TestPart, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_TestPart, cl_Serializeable)

void cl_TestPart::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_Short);
  YARVO_AUTOSERIALIZE_MEMBER(m_Label);
}

YARVO_IMPLEMENT_CLASS(cl_TestNode, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_TestNode, cl_Serializeable)

void cl_TestNode::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  // NodeTables and NodeData repeat these members by hand, in this order and with these sizes. A
  // member added, moved or retyped here, or in cl_TestPart, must be changed there too.
  YARVO_AUTOSERIALIZE_MEMBER(m_Value);
  YARVO_AUTOSERIALIZE_MEMBER(m_Weight);
  YARVO_AUTOSERIALIZE_MEMBER(m_Flag);
  YARVO_AUTOSERIALIZE_MEMBER(m_Name);
  YARVO_AUTOSERIALIZE_MEMBER(m_spNext);
  YARVO_AUTOSERIALIZE_MEMBER(m_spOther);
  YARVO_AUTOSERIALIZE_MEMBER(m_Part);
}

cl_TestNode::cl_TestNode() { Live().insert(this); }

cl_TestNode::~cl_TestNode() { Live().erase(this); }

int cl_TestNode::ms_PostLoads = 0;

bool cl_TestNode::PostLoadObjects(cl_SerializeStream& stream) {
  // Counted before the base step runs, so a step that fails counts as well. The counter is static
  // and carries over between tests unless they set it.
  ++ms_PostLoads;
  return cl_Serializeable::PostLoadObjects(stream);
}

std::set<cl_TestNode*>& cl_TestNode::Live() {
  // Built on the first call, so a node constructed during static initialisation finds the set
  // ready.
  static std::set<cl_TestNode*> live;
  return live;
}

void cl_TestNode::BreakAll() {
  // Clearing a pointer may destroy nodes: work on references held for the while.
  std::vector<cl_SmartPointer<cl_TestNode>> hold(Live().begin(), Live().end());
  // Walks the held copies, not Live(): a destroyed node erases itself from that set, which would
  // invalidate an iterator on it. The last references go when hold does, after the loop.
  for (cl_TestNode* node : hold) {
    node->m_spNext = nullptr;
    node->m_spOther = nullptr;
    if (auto* list = yarvo::DynamicCast<cl_TestList>(node)) list->m_Items.clear();
  }
}

// The 2 is the class version that Load tests before it reads m_Extra; for older data the member
// keeps its value, -1 in a new object.
YARVO_IMPLEMENT_CLASS(cl_TestList, cl_TestNode, 2)

bool cl_TestList::Save(cl_SerializeStream& stream) {
  cl_TestNode::Save(stream);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
  for (auto& item : m_Items) stream.WriteLinkID(item);
  stream << m_Extra;
  return true;
}

bool cl_TestList::Load(cl_SerializeStream& stream) {
  cl_TestNode::Load(stream);
  unsigned count = stream._LocalMapLoadSize();
  // A count read from the stream is bounded by what the stream holds.
  if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
  // The null entries record how many links were read, because LinkObjects makes one
  // LinkSerializeable call per entry. Both methods run the base first, so links are fetched in the
  // order they were read.
  m_Items.assign(count, nullptr);
  for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
  // Version 1 saves end with the items.
  if (stream.GetClassVersion(m_cs) >= 2) stream >> m_Extra;
  return true;
}

bool cl_TestList::LinkObjects(cl_SerializeStream& stream) {
  cl_TestNode::LinkObjects(stream);
  for (auto& item : m_Items) item = stream.LinkSerializeable();
  return true;
}

YARVO_IMPLEMENT_CLASS(cl_TestFaulty, cl_TestNode, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_TestFaulty, cl_TestNode)

void cl_TestFaulty::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_TestNode);
  YARVO_AUTOSERIALIZE_MEMBER(m_FailLoad);
  YARVO_AUTOSERIALIZE_MEMBER(m_FailLink);
  YARVO_AUTOSERIALIZE_MEMBER(m_FailPostLoad);
}

bool cl_TestFaulty::Load(cl_SerializeStream& stream) {
  cl_TestNode::Load(stream);
  // Tested after the base load because the flag is itself a registered member: a fault set before
  // saving travels with the object.
  return !m_FailLoad;
}

bool cl_TestFaulty::LinkObjects(cl_SerializeStream& stream) {
  cl_TestNode::LinkObjects(stream);
  return !m_FailLink;
}

bool cl_TestFaulty::PostLoadObjects(cl_SerializeStream& stream) {
  cl_TestNode::PostLoadObjects(stream);
  return !m_FailPostLoad;
}

bool cl_TestFaulty::CollectObjects(cl_SerializeStream& stream) {
  // Writes an int while objects are still being collected, ahead of the object's own collection.
  if (m_WriteInCollect) stream << 1;
  return cl_TestNode::CollectObjects(stream);
}

YARVO_IMPLEMENT_CLASS(cl_TestLinker, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_TestLinker, cl_Serializeable)

void cl_TestLinker::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_LinkCalls);
}

bool cl_TestLinker::Save(cl_SerializeStream& stream) {
  cl_Serializeable::Save(stream);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Targets.size()));
  for (cl_Serializeable* target : m_Targets) stream.WriteLinkID(target);
  return true;
}

bool cl_TestLinker::Load(cl_SerializeStream& stream) {
  cl_Serializeable::Load(stream);
  unsigned count = stream._LocalMapLoadSize();
  if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
  // The IDs are read but their count is not kept: LinkObjects goes by m_LinkCalls, so a test can
  // ask for fewer or more links than were read, say 3 calls for 2 targets.
  for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
  return true;
}

bool cl_TestLinker::LinkObjects(cl_SerializeStream& stream) {
  cl_Serializeable::LinkObjects(stream);
  m_Linked.clear();
  // The cap bounds a count that comes from the stream: 100 gives 64 calls, and zero or a negative
  // value gives none.
  for (int i = 0; i < m_LinkCalls && i < 64; ++i) m_Linked.push_back(stream.LinkSerializeable());
  return true;
}

// Construction raises ms_Made, so an unchanged count after a load shows that the stream made no
// such object.
YARVO_IMPLEMENT_CLASS(cl_TestPlain, cl_RootRef, 0)
int cl_TestPlain::ms_Made = 0;

// ---- cl_Bytes ----

cl_Bytes& cl_Bytes::Int(int32_t value) {
  yarvo::platform::os::AppendLE32(m_Bytes, static_cast<uint32_t>(value));
  return *this;
}

cl_Bytes& cl_Bytes::Short(int16_t value) {
  yarvo::platform::os::AppendLE16(m_Bytes, static_cast<uint16_t>(value));
  return *this;
}

cl_Bytes& cl_Bytes::Byte(uint8_t value) {
  m_Bytes.push_back(value);
  return *this;
}

cl_Bytes& cl_Bytes::Name(char const* text) {
  // The length counts characters without a terminator, and none is written: "part" becomes 04 00
  // 00 00 70 61 72 74.
  int32_t length = static_cast<int32_t>(std::strlen(text));
  Int(length);
  m_Bytes.insert(m_Bytes.end(), text, text + length);
  return *this;
}

cl_Bytes& cl_Bytes::Float(float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the value, so 0.5f goes out as 00 00 00 3f.
  std::memcpy(&bits, &value, 4);
  return Int(static_cast<int32_t>(bits));
}

cl_Bytes& cl_Bytes::Raw(std::vector<uint8_t> const& bytes) {
  m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

void cl_Bytes::PatchInt(int at, int32_t value) {
  // Overwrites four bytes already present, so at + 4 must not exceed Mark().
  yarvo::platform::os::PutLE32(&m_Bytes[static_cast<std::size_t>(at)],
                               static_cast<uint32_t>(value));
}

namespace build {

cl_Bytes Begin(std::vector<char const*> const& classes, uint32_t header) {
  cl_Bytes bytes;
  bytes.Int(static_cast<int32_t>(header)).Int(1).Short(static_cast<int16_t>(classes.size()));
  for (std::size_t i = 0; i < classes.size(); ++i) {
    bytes.Short(static_cast<int16_t>(i)).Name(classes[i]);
  }
  return bytes;
}

void NodeTables(cl_Bytes& bytes) {
  bytes.Int(0x12345678).Int(2);
  bytes.Name("cl_TestNode").Int(0).Int(7);
  // Sizes 4, 4 and 1 match what NodeData writes bare; members marked -1 get a size word before
  // their data there.
  bytes.Name("m_Value").Int(4).Name("m_Weight").Int(4).Name("m_Flag").Int(1).Name("m_Name").Int(-1);
  bytes.Name("m_spNext").Int(-1).Name("m_spOther").Int(-1).Name("m_Part").Int(-1);
  bytes.Int(0);
  bytes.Name("cl_TestPart").Int(0).Int(2).Name("m_Short").Int(2).Name("m_Label").Int(-1).Int(0);
}

void Collection(cl_Bytes& bytes, std::vector<std::pair<int32_t, int16_t>> const& objects) {
  bytes.Int(static_cast<int32_t>(objects.size()));
  for (auto const& [id, index] : objects) bytes.Int(id).Short(index);
}

void NodeData(cl_Bytes& bytes, st_NodeSpec const& node) {
  int32_t nameLength = static_cast<int32_t>(std::strlen(node.m_Name));
  bytes.Int(node.m_Value).Float(0.5f).Byte(0);
  // The size covers the length word and the characters: "ab" gives size 6, then length 2, then two
  // bytes.
  bytes.Int(4 + nameLength).Name(node.m_Name);
  bytes.Int(4).Int(node.m_Next);
  bytes.Int(4).Int(node.m_Other);
  // 14 bytes: 2 for the short, 4 for the label's size word, 8 for the label as length word plus
  // four characters.
  bytes.Int(2 + 4 + 8).Short(7).Int(8).Name("part");  // the embedded part: short, then label
}

void NodeRecord(cl_Bytes& bytes, st_NodeSpec const& node) {
  bytes.Int(node.m_ID);
  int sizeAt = bytes.Mark();
  bytes.Int(0);
  NodeData(bytes, node);
  // The size is known only once the data is written, and leaves out its own word. With an empty
  // name at offset 0, sizeAt is 4 and Mark() 59, giving 51.
  bytes.PatchInt(sizeAt, bytes.Mark() - sizeAt - 4);
}

void Roots(cl_Bytes& bytes, std::vector<int32_t> const& ids) {
  bytes.Short(static_cast<int16_t>(ids.size()));
  for (int32_t id : ids) bytes.Int(id);
}

}  // namespace build

std::vector<uint8_t> SaveBytes(cl_SerializeStream& out, bool expectOk) {
  yarvo::services::cl_MemStream memory;
  // A mismatch is reported without stopping, and whatever was written is still returned, also
  // after an expected failure.
  EXPECT_EQ(out.Save(memory), expectOk);
  return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
}

bool LoadBytes(cl_SerializeStream& in, std::vector<uint8_t> const& bytes) {
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  return in.Load(memory);
}

void cl_NodeTest::TearDown() {
  // Must precede the check, as nodes in a cycle keep each other alive. A node still referenced by
  // a fixture member fails the check, since members outlive TearDown.
  cl_TestNode::BreakAll();
  EXPECT_TRUE(cl_TestNode::Live().empty()) << "objects left behind";
}

std::string Hex(std::vector<uint8_t> const& bytes) {
  std::string out;
  // Room for two digits, the space and the terminator.
  char cell[4];
  for (uint8_t byte : bytes) {
    std::snprintf(cell, sizeof cell, "%02x ", byte);
    out += cell;
  }
  return out;
}

}  // namespace sertest
