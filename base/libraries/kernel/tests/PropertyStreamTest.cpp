// The stream forms of properties, maps and holders, byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SerializeFixtures.h"
#include "kernel/GraphProperty.h"
#include "kernel/MemberProperty.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;
using sertest::cl_Bytes;
using sertest::Hex;
using yarvo::services::cl_MemStream;

namespace {

// A serialise stream writing straight into memory, outside a whole save: objects are collected
// by hand and written one by one.
struct st_Writer {
  cl_SerializeStream stream;
  cl_MemStream memory;
  st_Writer() { stream.SetStream(&memory); }
  std::vector<uint8_t> Bytes() {
    return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
  }
};

std::vector<uint8_t> SaveWhole(cl_Serializeable& root, unsigned options) {
  cl_SerializeStream out;
  out.SetSerializeFlags(options);
  out.AddSerializeable(root);
  cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
}

cl_SmartPointer<cl_PropertyHolder> LoadHolder(std::vector<uint8_t> const& bytes) {
  cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SerializeStream in;
  EXPECT_TRUE(in.Load(memory)) << Hex(bytes);
  if (in.GetSerializeableCnt() != 1) return nullptr;
  return ::yarvo::DynamicCast<cl_PropertyHolder>(in.GetSerializeable(0));
}

}  // namespace

TEST(PropertyStream, ValueBodiesAreTheValueAlone) {
  unsigned char bytes[] = {0xAA, 0x00, 0x7F};
  cl_Property* cases[] = {
      new cl_IntProperty("i", -2),
      new cl_FloatProperty("f", 0.5f),
      new cl_BoolProperty("b", true),
      new cl_StringProperty("s", "ab"),
      new cl_UnicodeStringProperty("u", u"\u00e9"),
      new cl_BlobProperty("x", bytes, 3),
      new cl_FloatArrayProperty("a", {1.0f, -1.0f}),
      new cl_StringArrayProperty("t", {"q", ""}),
      new cl_PropMapProperty("m", nullptr),
  };
  st_Writer writer;
  for (cl_Property* property : cases) {
    cl_SmartPointer<cl_Property> hold(property);
    EXPECT_TRUE(property->Save(writer.stream));
  }
  cl_Bytes expected;
  expected.Int(-2).Float(0.5f).Byte(1).Name("ab");
  expected.Int(1).Byte(0xE9).Byte(0x00);                // one UTF-16 unit
  expected.Int(3).Raw({0xAA, 0x00, 0x7F});              // blob: size, bytes
  expected.Int(2).Float(1.0f).Float(-1.0f);             // float array: count, floats
  expected.Int(2).Name("q").Name("");                   // string array: count, strings
  EXPECT_EQ(Hex(writer.Bytes()), Hex(expected.Get()));  // map property: nothing
}

TEST(PropertyStream, MemberFunctionAndGraphBodies) {
  int level = 7;
  cl_Int32MemberProperty member("Level", nullptr, &level);
  level = 9;  // the member's value at the time of saving
  cl_FunctionMemberProperty function("Calc", cl_FunctionMemberProperty::st_Value());
  function.SetSelection(1);
  function.AddString("a");
  function.AddString("b");
  cl_GraphProperty graph("Graph", "Costs");
  graph.AddGraphY("open", {1.0f, 2.0f, 3.0f});
  st_Writer writer;
  member.Save(writer.stream);
  function.Save(writer.stream);
  graph.Save(writer.stream);
  cl_Bytes expected;
  expected.Int(9);
  expected.Int(1).Int(1).Int(2).Name("a").Name("b");  // version, selection, count, texts
  expected.Name("Costs").Name("").Int(1).Name("open").Int(3);
  expected.Float(1.0f).Float(2.0f).Float(3.0f).Int(0);
  EXPECT_EQ(Hex(writer.Bytes()), Hex(expected.Get()));
}

TEST(PropertyStream, MapWritesInlineKindsAndLinks) {
  cl_SmartPointer<cl_PropertyMap> map(new cl_PropertyMap());
  map->AddProperty(*new cl_IntProperty("A", 5));
  map->AddProperty(*new cl_FloatArrayProperty("B", {1.0f}));
  st_Writer writer;
  ASSERT_TRUE(map->CollectObjects(writer.stream));  // link IDs: map 1, A 2, array 3, B 4
  ASSERT_TRUE(map->Save(writer.stream));
  cl_Bytes expected;
  expected.Int(2);
  expected.Byte(1).Int(5).Int(2);  // A: kind 1, the int, the identifier's link
  expected.Byte(0).Int(3).Int(4);  // B: kind 0, the array's link, the identifier's link
  EXPECT_EQ(Hex(writer.Bytes()), Hex(expected.Get()));
}

TEST(PropertyStream, HoldersRoundTripEveryKind) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  unsigned char bytes[] = {1, 2, 3};
  holder->SetValueInt("Int", -5);
  holder->SetValueFloat("Float", 2.25f);
  holder->SetValueString("String", "text");
  holder->SetValueUnicodeString("Wide", u"Stra\u00dfe");
  holder->SetValueBLOB("Blob", bytes, 3);
  holder->ChangeProperty(cl_BoolProperty("Bool", true));
  holder->AddProperty(*new cl_StringArrayProperty("Names", {"x", "y"}));
  cl_GraphProperty* graph = new cl_GraphProperty("Graph", "g");
  graph->AddConstantY("c", 1.5f);
  holder->AddProperty(*graph);

  for (unsigned options : {0u, 3u, 8u, 39u}) {
    cl_SmartPointer<cl_PropertyHolder> copy = LoadHolder(SaveWhole(*holder, options));
    ASSERT_TRUE(copy) << options;
    EXPECT_EQ(copy->GetPropertyCount(), 8) << options;
    EXPECT_EQ(copy->GetValueInt("Int"), -5);
    EXPECT_EQ(copy->GetValueFloat("Float"), 2.25f);
    EXPECT_STREQ(copy->GetValueString("String"), "text");
    EXPECT_EQ(std::u16string(copy->GetValueUnicodeString("Wide")), u"Stra\u00dfe");
    EXPECT_TRUE(cl_BoolProperty::GetValue(*copy->GetProperty("Bool")));
    auto* blob = static_cast<cl_BlobProperty*>(copy->GetProperty("Blob"));
    ASSERT_EQ(blob->GetDataSize(), 3);
    EXPECT_EQ(std::memcmp(blob->GetData(), bytes, 3), 0);
    EXPECT_TRUE(*copy->GetProperty("Names") == holder->GetProperty("Names"));
    EXPECT_TRUE(*copy->GetProperty("Graph") == graph);
    // Loaded properties carry the interned identifiers.
    EXPECT_EQ(copy->GetProperty("Graph")->GetPropertyID(), cl_PropertyIDFactory::Intern("Graph"));
  }

  cl_SmartPointer<cl_PropertyHolder> empty(new cl_PropertyHolder());
  cl_SmartPointer<cl_PropertyHolder> loaded = LoadHolder(SaveWhole(*empty, 3));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetPropertyMap(), nullptr);
}

// A loaded map keeps what its load needs (the entries read, the holder's map before the load) and
// a large map its index by address apart from the map object: a map loaded with more entries than
// that index starts from finds each of them by its interned identifier after the load's last
// step, as one loaded with fewer does, and keeps finding them as entries leave.
TEST(PropertyStream, LoadedMapsOfEverySizeFindTheirEntries) {
  for (int count : {1, 8, 9, 12, 40}) {
    cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
    auto name = [](int i) { return "Loaded" + std::to_string(i); };
    for (int i = 0; i < count; ++i) holder->SetValueInt(name(i).c_str(), i * 7);
    cl_SmartPointer<cl_PropertyHolder> copy = LoadHolder(SaveWhole(*holder, 3));
    ASSERT_TRUE(copy) << count;
    ASSERT_EQ(copy->GetPropertyCount(), count);
    for (int i = 0; i < count; ++i) {
      int value = -1;
      EXPECT_TRUE(copy->GetValueInt(name(i).c_str(), value)) << count << " " << i;
      EXPECT_EQ(value, i * 7) << count << " " << i;
    }
    for (int i = 0; i < count; i += 2) copy->RemoveProperty(name(i).c_str());
    for (int i = 0; i < count; ++i) {
      int value = -1;
      EXPECT_EQ(copy->GetValueInt(name(i).c_str(), value), i % 2 == 1) << count << " " << i;
    }
  }
}

// A process-local value (a render node's ID) is saved as the empty value of its kind, whatever
// it holds: the same holder saves the same bytes in a process that shows it and in one that does
// not. Its entry stays; other values are untouched.
TEST(PropertyStream, ProcessLocalValuesSaveAsEmpty) {
  cl_PropertyID const* local = cl_PropertyIDFactory::InternProcessLocal("StreamTestNodeID");
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->IsProcessLocal());
  EXPECT_FALSE(cl_PropertyIDFactory::Intern("Int")->IsProcessLocal());
  auto holderWith = [](int node, char const* label) {
    cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
    holder->SetValueInt("StreamTestNodeID", node);
    holder->SetValueString("StreamTestLabel", label);
    return holder;
  };
  cl_SmartPointer<cl_PropertyHolder> shown = holderWith(4711, "a");
  std::vector<uint8_t> const bytes = SaveWhole(*shown, 3);
  EXPECT_EQ(Hex(bytes), Hex(SaveWhole(*holderWith(0, "a"), 3)));
  EXPECT_NE(Hex(bytes), Hex(SaveWhole(*holderWith(0, "b"), 3)));
  EXPECT_EQ(shown->GetValueInt("StreamTestNodeID"), 4711);  // the live value stays
  cl_SmartPointer<cl_PropertyHolder> copy = LoadHolder(bytes);
  ASSERT_TRUE(copy);
  int node = -1;
  EXPECT_TRUE(copy->GetValueInt("StreamTestNodeID", node));
  EXPECT_EQ(node, 0);
  EXPECT_STREQ(copy->GetValueString("StreamTestLabel"), "a");
}

TEST(PropertyStream, UnknownKindCodesReadAsLinks) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  holder->AddProperty(*new cl_FloatArrayProperty("B", {4.0f}));
  std::vector<uint8_t> bytes = SaveWhole(*holder, 0);
  // The map's data: count 1, kind 0, the array's link (3), the identifier's link (4).
  cl_Bytes entry;
  entry.Int(1).Byte(0).Int(3).Int(4);
  auto at = std::search(bytes.begin(), bytes.end(), entry.Get().begin(), entry.Get().end());
  ASSERT_NE(at, bytes.end()) << Hex(bytes);
  at[4] = 9;
  cl_SmartPointer<cl_PropertyHolder> copy = LoadHolder(bytes);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(*copy->GetProperty("B") == holder->GetProperty("B"));
}

TEST(PropertyStream, CountsBeyondTheStreamAreRefused) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  holder->AddProperty(*new cl_FloatArrayProperty("B", {4.0f}));
  unsigned char blobBytes[] = {1, 2};
  holder->SetValueBLOB("Blob", blobBytes, 2);
  // With object sizes, the reader skips the record it cannot load.
  std::vector<uint8_t> bytes = SaveWhole(*holder, 2);

  // The float array's count claims far more than the stream holds.
  cl_Bytes array;
  array.Int(1).Float(4.0f);
  auto at = std::search(bytes.begin(), bytes.end(), array.Get().begin(), array.Get().end());
  ASSERT_NE(at, bytes.end());
  std::vector<uint8_t> hostile(bytes);
  hostile[static_cast<size_t>(at - bytes.begin()) + 3] = 0x40;  // 0x40000001 elements
  cl_MemStream memory(hostile.data(), static_cast<int>(hostile.size()), false);
  cl_SerializeStream in;
  EXPECT_FALSE(in.Load(memory));
  cl_String text;
  EXPECT_EQ(in.GetLastError(text), EN_STREAMERR_OBJECT);
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* copy = ::yarvo::DynamicCast<cl_PropertyHolder>(in.GetSerializeable(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetProperty("B"), nullptr);  // the broken entry is dropped
  EXPECT_NE(copy->GetProperty("Blob"), nullptr);
}

TEST(PropertyStream, AnEntryWhoseObjectIsNoPropertyIsDroppedAlone) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  holder->AddProperty(*new cl_FloatArrayProperty("B", {1.0f}));
  holder->AddProperty(*new cl_FloatArrayProperty("C", {2.0f}));
  std::vector<uint8_t> bytes = SaveWhole(*holder, 0);
  // Link IDs: holder 1, map 2, then per entry the array and its identifier (B 3 4, C 5 6).
  cl_Bytes entries;
  entries.Int(2).Byte(0).Int(3).Int(4).Byte(0).Int(5).Int(6);
  auto at = std::search(bytes.begin(), bytes.end(), entries.Get().begin(), entries.Get().end());
  ASSERT_NE(at, bytes.end()) << Hex(bytes);
  at[5] = 2;  // B's property link now names the map itself
  cl_SmartPointer<cl_PropertyHolder> copy = LoadHolder(bytes);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetProperty("B"), nullptr);
  EXPECT_TRUE(*copy->GetProperty("C") == holder->GetProperty("C"));
  EXPECT_EQ(copy->GetPropertyCount(), 1);
}
