// Older layouts of a class still load through its stored member table: members added since the
// save keep their constructor values, dropped members and members whose size changed are
// skipped by their stored size, reordered members and their links find their places, and
// fields of a newer class version are read only when the stored version has them.
#include <gtest/gtest.h>

#include <functional>

#include "SerializeFixtures.h"
#include "services/MemStream.h"

using namespace sertest;
using yarvo::services::cl_MemStream;

namespace {

using SerializeVersions = cl_NodeTest;

// A stream of one cl_TestPart whose stored member table and data are given.
struct st_PartCase {
  char const* what;
  std::vector<std::pair<char const*, int32_t>> members;  // stored name and size
  std::function<void(cl_Bytes&)> data;
  short expectedShort;
  char const* expectedLabel;
};

TEST_F(SerializeVersions, StoredMemberTableDecidesWhatLoads) {
  std::vector<st_PartCase> const cases = {
      {"as saved now",
       {{"m_Short", 2}, {"m_Label", -1}},
       [](cl_Bytes& b) { b.Short(11).Int(6).Name("ok"); },
       11,
       "ok"},
      {"member added since: keeps its constructor value",
       {{"m_Label", -1}},
       [](cl_Bytes& b) { b.Int(6).Name("ok"); },
       7,
       "ok"},
      {"members dropped since: skipped by stored size",
       {{"m_Gone", -1}, {"m_Short", 2}, {"m_Old", 4}, {"m_Label", -1}},
       [](cl_Bytes& b) {
         b.Int(3).Raw({'x', 'y', 'z'}).Short(12).Int(-1).Int(6).Name("ok");
       },
       12,
       "ok"},
      {"size changed under the same name: skipped, never read with today's size",
       {{"m_Short", 4}, {"m_Label", -1}},
       [](cl_Bytes& b) { b.Int(0x00110022).Int(6).Name("ok"); },
       7,
       "ok"},
      {"a string member now a plain one of another kind",
       {{"m_Short", -1}, {"m_Label", -1}},
       [](cl_Bytes& b) { b.Int(6).Name("ab").Int(6).Name("ok"); },
       7,
       "ok"},
      {"reordered",
       {{"m_Label", -1}, {"m_Short", 2}},
       [](cl_Bytes& b) { b.Int(6).Name("ok").Short(13); },
       13,
       "ok"},
      {"a stored size of 0 moves nothing",
       {{"m_Empty", 0}, {"m_Short", 2}},
       [](cl_Bytes& b) { b.Short(14); },
       14,
       "part"},
      {"a member reading less than its length word is put right",
       {{"m_Label", -1}, {"m_Short", 2}},
       [](cl_Bytes& b) { b.Int(8).Name("ok").Short(0).Short(15); },
       15,
       "ok"},
  };
  for (st_PartCase const& c : cases) {
    cl_Bytes bytes = build::Begin({"cl_TestPart"});
    bytes.Int(0x12345678)
        .Int(1)
        .Name("cl_TestPart")
        .Int(0)
        .Int(static_cast<int32_t>(c.members.size()));
    for (auto const& [name, size] : c.members) bytes.Name(name).Int(size);
    bytes.Int(0);
    build::Collection(bytes, {{1, 0}});
    bytes.Int(1).Int(1);
    int sizeAt = bytes.Mark();
    bytes.Int(0);
    c.data(bytes);
    bytes.PatchInt(sizeAt, bytes.Mark() - sizeAt - 4);
    build::Roots(bytes, {1});

    cl_SerializeStream in;
    EXPECT_TRUE(LoadBytes(in, bytes.Get())) << c.what;
    cl_String text;
    EXPECT_EQ(in.GetLastError(text), yarvo::kernel::EN_STREAMERR_POSITION) << c.what;
    EXPECT_EQ(text, "") << c.what << ": the record ends where its size says";
    auto* part = yarvo::DynamicCast<cl_TestPart>(in.GetSerializeable(0));
    ASSERT_NE(part, nullptr) << c.what;
    EXPECT_EQ(part->m_Short, c.expectedShort) << c.what;
    EXPECT_EQ(part->m_Label, c.expectedLabel) << c.what;
  }
}

// Nodes 2 and 3 and node 1 whose stored table is given; gives node 1 after the load.
cl_TestNode* LoadNodeWithTable(cl_SerializeStream& in,
                               std::vector<std::pair<char const*, int32_t>> const& members,
                               std::function<void(cl_Bytes&)> const& data) {
  cl_Bytes bytes = build::Begin({"cl_TestNode", "cl_TestPart"});
  bytes.Int(0x12345678).Int(2).Name("cl_TestNode").Int(0).Int(static_cast<int32_t>(members.size()));
  for (auto const& [name, size] : members) bytes.Name(name).Int(size);
  bytes.Int(0);
  bytes.Name("cl_TestPart").Int(0).Int(0).Int(0);
  build::Collection(bytes, {{1, 0}, {2, 0}, {3, 0}});
  bytes.Int(3);
  for (int32_t id : {2, 3}) {
    bytes.Int(id);
    int sizeAt = bytes.Mark();
    bytes.Int(0);
    for (auto const& [name, size] : members) {
      std::string member = name;
      if (member == "m_Value")
        bytes.Int(id * 100);
      else if (size == -1)
        bytes.Int(4).Int(0);  // null links and empty strings alike
      else
        bytes.Raw(std::vector<uint8_t>(static_cast<std::size_t>(size), 0));
    }
    bytes.PatchInt(sizeAt, bytes.Mark() - sizeAt - 4);
  }
  bytes.Int(1);
  int sizeAt = bytes.Mark();
  bytes.Int(0);
  data(bytes);
  bytes.PatchInt(sizeAt, bytes.Mark() - sizeAt - 4);
  build::Roots(bytes, {1, 2, 3});
  EXPECT_TRUE(LoadBytes(in, bytes.Get()));
  return yarvo::DynamicCast<cl_TestNode>(in.GetSerializeable(0));
}

TEST_F(SerializeVersions, LinksFollowTheStoredOrder) {
  cl_SerializeStream in;
  cl_TestNode* node =
      LoadNodeWithTable(in, {{"m_Value", 4}, {"m_spOther", -1}, {"m_spNext", -1}},
                        [](cl_Bytes& b) { b.Int(100).Int(4).Int(2).Int(4).Int(3); });
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_Value, 100);
  ASSERT_TRUE(node->m_spOther);
  ASSERT_TRUE(node->m_spNext);
  EXPECT_EQ(yarvo::DynamicCast<cl_TestNode>(node->m_spOther.Get())->m_Value, 200);
  EXPECT_EQ(node->m_spNext->m_Value, 300);
}

TEST_F(SerializeVersions, APointerAddedSinceTheSaveTakesNoOtherLink) {
  cl_SerializeStream in;
  cl_TestNode* node = LoadNodeWithTable(in, {{"m_Value", 4}, {"m_spOther", -1}},
                                        [](cl_Bytes& b) { b.Int(100).Int(4).Int(3); });
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_spNext, nullptr);
  ASSERT_TRUE(node->m_spOther);
  EXPECT_EQ(yarvo::DynamicCast<cl_TestNode>(node->m_spOther.Get())->m_Value, 300);
}

// cl_TestList gained m_Extra in class version 2; a version-1 stream does not hold it.
TEST_F(SerializeVersions, FieldOfANewerVersionIsReadOnlyWhenStored) {
  for (int32_t version : {1, 2}) {
    cl_Bytes bytes = build::Begin({"cl_TestList", "cl_TestNode", "cl_TestPart"});
    bytes.Int(0x12345678).Int(3);
    bytes.Name("cl_TestList").Int(version).Int(0).Int(version);
    cl_Bytes tables;
    build::NodeTables(tables);
    bytes.Raw({tables.Get().begin() + 8, tables.Get().end()});  // without marker and count
    build::Collection(bytes, {{1, 0}});
    bytes.Int(1).Int(1);
    int sizeAt = bytes.Mark();
    bytes.Int(0);
    build::NodeData(bytes, {1, 5, "list", 0, 0});
    bytes.Int(static_cast<int32_t>(0xCA000001u)).Int(1);  // one item: the list itself
    if (version >= 2) bytes.Int(77);
    bytes.PatchInt(sizeAt, bytes.Mark() - sizeAt - 4);
    build::Roots(bytes, {1});

    cl_SerializeStream in;
    ASSERT_TRUE(LoadBytes(in, bytes.Get())) << "version " << version;
    EXPECT_EQ(in.GetClassVersion(cl_TestList::m_cs), static_cast<unsigned>(version));
    auto* list = yarvo::DynamicCast<cl_TestList>(in.GetSerializeable(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_Extra, version >= 2 ? 77 : -1);
    ASSERT_EQ(list->m_Items.size(), 1u);
    EXPECT_EQ(list->m_Items[0].Get(), list);
    EXPECT_EQ(list->m_Value, 5);
  }
}

// A part class without saved members of its own, which counts the objects made of it.
class cl_CountedPart : public cl_TestPart {
  YARVO_DECLARE_CLASS()

 public:
  cl_CountedPart() { ++ms_Made; }
  static int ms_Made;
};
YARVO_IMPLEMENT_CLASS(cl_CountedPart, cl_TestPart, 0)
int cl_CountedPart::ms_Made = 0;

// The stored member tables name every class of an object's chain, including classes with no
// members of their own. Their descriptors are filled once; a later load makes only the objects
// it holds, never a throwaway object to fill an empty list again.
TEST_F(SerializeVersions, AClassWithoutOwnMembersIsNotMadeAgainForItsDescriptors) {
  cl_SmartPointer<cl_CountedPart> part(new cl_CountedPart());
  part->m_Short = 21;
  cl_SerializeStream out;
  out.AddSerializeable(*part);
  std::vector<uint8_t> const bytes = SaveBytes(out);
  auto load = [&bytes] {
    cl_SerializeStream in;
    EXPECT_TRUE(LoadBytes(in, bytes));
    auto* copy = yarvo::DynamicCast<cl_CountedPart>(in.GetSerializeable(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Short, 21);
    EXPECT_NE(in.GetSerializedClassMembers(cl_CountedPart::m_cs), nullptr);
  };
  load();
  cl_CountedPart::ms_Made = 0;
  load();
  load();
  EXPECT_EQ(cl_CountedPart::ms_Made, 2);
}

TEST_F(SerializeVersions, WithoutMemberTablesEveryClassIsAtItsCurrentVersion) {
  cl_SmartPointer<cl_TestList> list(new cl_TestList());
  cl_SerializeStream out;
  out.SetSerializeFlags(0x02);
  out.AddSerializeable(*list);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  cl_SerializeStream in;
  cl_MemStream source(memory.GetData(), memory.GetSize(), false);
  ASSERT_TRUE(in.Load(source));
  EXPECT_EQ(in.GetSerializedClassMembers(cl_TestList::m_cs), nullptr);
  EXPECT_EQ(in.GetClassVersion(cl_TestList::m_cs), 2u);
  EXPECT_EQ(in.GetClassVersion(0), 0u);
}

}  // namespace
