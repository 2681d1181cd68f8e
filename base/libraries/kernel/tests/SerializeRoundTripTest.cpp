// Graphs with cycles, shared references and several roots go through the serialise stream
// under every combination of save options and come back equal, member by member.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "SerializeFixtures.h"
#include "kernel/ClassRegistrar.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

using namespace sertest;
using yarvo::services::cl_MemStream;

namespace {

struct st_Graph {
  cl_SmartPointer<cl_TestNode> a, d;
};

// Roots A and D. A -> B -> C -> A is a cycle; A and the list both refer to D, which is also a
// root; the list L refers to itself and holds a null item; B's other is L.
st_Graph BuildGraph() {
  st_Graph g;
  g.a = new cl_TestNode();
  cl_SmartPointer<cl_TestNode> b(new cl_TestNode()), c(new cl_TestNode());
  g.d = new cl_TestNode();
  cl_SmartPointer<cl_TestList> list(new cl_TestList());
  g.a->m_Value = -17;
  g.a->m_Name = "first";
  g.a->m_Flag = true;
  b->m_Value = 2;
  b->m_Weight = -0.0f;
  c->m_Value = 0x7FFFFFFF;
  c->m_Name = "a name longer than the thirty-one bytes kept inline";
  g.d->m_Value = 4;
  g.d->m_Part.m_Short = -32768;
  g.d->m_Part.m_Label = "";
  list->m_Value = 5;
  list->m_Extra = 99;
  g.a->m_spNext = b;
  b->m_spNext = c;
  c->m_spNext = g.a;
  g.a->m_spOther = g.d.Get();
  b->m_spOther = list.Get();
  list->m_spNext = list.Get();
  list->m_Items = {c, g.d, nullptr, g.a};
  return g;
}

// Walks both graphs together; `seen` maps each original object to its copy, so that sharing and
// cycles must have the same shape on both sides.
void ExpectSame(cl_Serializeable* original, cl_Serializeable* copy,
                std::map<cl_Serializeable*, cl_Serializeable*>& seen) {
  if (!original || !copy) {
    EXPECT_EQ(original == nullptr, copy == nullptr);
    return;
  }
  auto [it, fresh] = seen.emplace(original, copy);
  if (!fresh) {
    EXPECT_EQ(it->second, copy) << "sharing differs";
    return;
  }
  ASSERT_EQ(original->GetCreateStruct(), copy->GetCreateStruct());
  auto* a = yarvo::DynamicCast<cl_TestNode>(original);
  auto* b = yarvo::DynamicCast<cl_TestNode>(copy);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->m_Value, b->m_Value);
  EXPECT_EQ(std::memcmp(&a->m_Weight, &b->m_Weight, sizeof(float)), 0);
  EXPECT_EQ(a->m_Flag, b->m_Flag);
  EXPECT_EQ(a->m_Name, b->m_Name);
  EXPECT_EQ(a->m_Part.m_Short, b->m_Part.m_Short);
  EXPECT_EQ(a->m_Part.m_Label, b->m_Part.m_Label);
  ExpectSame(a->m_spNext, b->m_spNext, seen);
  ExpectSame(a->m_spOther, b->m_spOther, seen);
  auto* listA = yarvo::DynamicCast<cl_TestList>(original);
  auto* listB = yarvo::DynamicCast<cl_TestList>(copy);
  if (listA) {
    ASSERT_TRUE(listB);
    EXPECT_EQ(listA->m_Extra, listB->m_Extra);
    ASSERT_EQ(listA->m_Items.size(), listB->m_Items.size());
    for (std::size_t i = 0; i < listA->m_Items.size(); ++i) {
      ExpectSame(listA->m_Items[i], listB->m_Items[i], seen);
    }
  }
}

class SerializeRoundTrip : public ::testing::TestWithParam<unsigned> {
 protected:
  void TearDown() override {
    cl_TestNode::BreakAll();
    EXPECT_TRUE(cl_TestNode::Live().empty()) << "objects left behind";
  }
};

TEST_P(SerializeRoundTrip, MemoryStreamGivesAnEqualGraph) {
  unsigned const options = GetParam();
  std::string const meta = "savegame header";
  std::vector<uint8_t> bytes;
  {
    st_Graph g = BuildGraph();
    cl_SerializeStream out;
    out.SetSerializeFlags(options);
    if (options & 0x04) out.SetMetaData(meta.data(), static_cast<unsigned>(meta.size()));
    out.AddSerializeable(*g.a);
    out.AddSerializeable(*g.d);
    cl_MemStream memory;
    ASSERT_TRUE(out.Save(memory));
    bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());

    cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    ASSERT_TRUE(in.Load(source)) << Hex(bytes);
    cl_String text;
    EXPECT_EQ(in.GetLastError(text), yarvo::kernel::EN_STREAMERR_POSITION);
    EXPECT_EQ(text, "");
    ASSERT_EQ(in.GetSerializeableCnt(), 2);
    std::map<cl_Serializeable*, cl_Serializeable*> seen;
    ExpectSame(g.a, in.GetSerializeable(0), seen);
    ExpectSame(g.d, in.GetSerializeable(1), seen);
    EXPECT_EQ(seen.size(), 5u);  // A, B, C, D and the list, each once
    if (options & 0x04) {
      ASSERT_EQ(in.GetMetaDataSize(), meta.size());
      EXPECT_EQ(std::memcmp(in.GetMetaData(), meta.data(), meta.size()), 0);
    }
    cl_TestNode::BreakAll();
  }
}

// Options: plain, member tables, sizes, end position, class indices (alone and overruled by
// member tables), compression, the defaults 3, the clone form 8 and the savegame form 39.
INSTANTIATE_TEST_SUITE_P(Options, SerializeRoundTrip,
                         ::testing::Values(0x00u, 0x01u, 0x02u, 0x03u, 0x06u, 0x07u, 0x08u, 0x09u,
                                           0x0Au, 0x20u, 0x21u, 0x22u, 0x23u, 0x28u, 0x27u, 0x2Fu),
                         [](auto const& info) { return "options_" + std::to_string(info.param); });

class SerializeFiles : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    m_Dir = std::filesystem::temp_directory_path() /
            ("orvelii-serialize-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    std::filesystem::create_directories(m_Dir);
    auto* files = yarvo::services::cl_FileSystem::GetInstance();
    ASSERT_TRUE(files->Init(m_Dir.c_str(), m_Dir.c_str(), m_Dir.c_str()));
  }
  void TearDown() override {
    cl_TestNode::BreakAll();
    EXPECT_TRUE(cl_TestNode::Live().empty());
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Dir);
  }
  std::filesystem::path m_Dir;
};

TEST_P(SerializeFiles, FileGivesAnEqualGraphAndItsMetadataAlone) {
  std::string const meta = "Tuesday, spring 1402";
  st_Graph g = BuildGraph();
  {
    yarvo::services::cl_FileSerializeStream out;
    out.SetMetaData(meta.data(), static_cast<unsigned>(meta.size()));
    out.AddSerializeable(*g.a);
    out.AddSerializeable(*g.d);
    ASSERT_TRUE(out.Save("Savegames\\..\\x.wld") == false);  // refused name, nothing written
    std::filesystem::create_directories(m_Dir / "Savegames");
    ASSERT_TRUE(out.Save("Savegames\\Game.wld", static_cast<int>(GetParam())));
    EXPECT_STREQ(out.GetLastError(), "");
  }
  yarvo::services::cl_FileSerializeStream in;
  ASSERT_TRUE(in.Load("savegames/GAME.WLD"));
  ASSERT_EQ(in.GetSerializeableCnt(), 2);
  EXPECT_EQ(in.GetSerializeable(0, &cl_TestList::m_cs), nullptr);
  std::map<cl_Serializeable*, cl_Serializeable*> seen;
  ExpectSame(g.a, in.GetSerializeable(0, &cl_TestNode::m_cs), seen);
  ExpectSame(g.d, in.GetSerializeable(1), seen);

  yarvo::services::cl_FileSerializeStream header;
  int size = 0;
  unsigned char const* bytes = nullptr;
  ASSERT_TRUE(header.LoadMetaData("/Savegames/Game.wld", size, bytes));
  ASSERT_EQ(size, static_cast<int>(meta.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes), meta.size()), meta);
  EXPECT_EQ(header.GetSerializeableCnt(), 0);
  cl_TestNode::BreakAll();
}

INSTANTIATE_TEST_SUITE_P(Options, SerializeFiles, ::testing::Values(3u, 8u, 39u),
                         [](auto const& info) { return "options_" + std::to_string(info.param); });

TEST(SerializeFilesMissing, LoadOfAMissingFileFailsWithItsName) {
  auto dir =
      std::filesystem::temp_directory_path() / ("orvelii-missing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(
      yarvo::services::cl_FileSystem::GetInstance()->Init(dir.c_str(), dir.c_str(), dir.c_str()));
  yarvo::services::cl_FileSerializeStream in;
  EXPECT_FALSE(in.Load("Savegames/None.wld"));
  EXPECT_STREQ(in.GetLastError(), "Load: file 'Savegames/None.wld' cannot be read");
  yarvo::services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(dir);
}

}  // namespace

// The registry's clean-up frees every class's saved-member list. A registry filled again (a
// library loaded again, a test fixture restarting the game) must fill the lists again, or every
// later save would write objects without their members.
TEST(SerializeAfterRegistryCleanUp, MembersAreSavedAgain) {
  auto saveGraph = [] {
    st_Graph g = BuildGraph();
    cl_SerializeStream out;
    out.AddSerializeable(*g.a);
    out.AddSerializeable(*g.d);
    cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    std::vector<uint8_t> bytes(memory.GetData(), memory.GetData() + memory.GetSize());
    cl_TestNode::BreakAll();
    return bytes;
  };
  std::vector<uint8_t> const before = saveGraph();
  ASSERT_FALSE(cl_TestNode::m_cs.m_AutoSerialize.empty());

  // Filled again in the order the program registered them, which decides among subclasses.
  std::vector<yarvo::st_ObjectCreateStruct*> registered;
  for (unsigned id = 0;
       yarvo::st_ObjectCreateStruct* cs = yarvo::cl_ClassRegistrar::GetCreateStructByID(id); ++id)
    registered.push_back(cs);
  yarvo::cl_ClassRegistrar::CleanUp();
  EXPECT_TRUE(cl_TestNode::m_cs.m_AutoSerialize.empty());
  for (yarvo::st_ObjectCreateStruct* cs : registered) cs->Register();

  EXPECT_EQ(saveGraph(), before);
  EXPECT_TRUE(cl_TestNode::Live().empty());
}
