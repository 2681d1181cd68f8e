// The property classes' registered names, class versions and stream bytes, written out: savegames
// and layout files depend on every one of them, so a change to how the classes are built must
// leave these bytes exactly as they are.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SerializeFixtures.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/GraphProperty.h"
#include "kernel/MemberProperty.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;
using sertest::Hex;
using yarvo::services::cl_MemStream;

namespace {

// "fe ff ff ff" with the spaces of the expected texts below taken out.
std::string Compact(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string CompactHex(std::vector<uint8_t> const& bytes) { return Compact(Hex(bytes)); }

// The body a property's Save writes, outside a whole save.
std::vector<uint8_t> Body(cl_Property& property) {
  cl_SerializeStream stream;
  cl_MemStream memory;
  stream.SetStream(&memory);
  EXPECT_TRUE(property.Save(stream)) << property.GetName(true);
  stream.SetStream(nullptr);
  return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
}

// A property made by class name, as a stream makes it, with `bytes` loaded into it.
cl_SmartPointer<cl_Property> LoadByName(char const* name, std::vector<uint8_t> const& bytes) {
  cl_SmartPointer<cl_Property> made(
      DynamicCast<cl_Property>(cl_ClassRegistrar::CreateObject(name)));
  if (!made) return nullptr;
  cl_SerializeStream stream;
  cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  stream.SetStream(&memory);
  bool const loaded = made->Load(stream);
  stream.SetStream(nullptr);
  return loaded ? made : nullptr;
}

}  // namespace

TEST(PropertyGolden, EveryClassKeepsItsNameVersionAndBody) {
  int level = 9;
  bool paused = true;
  cl_SmartPointer<cl_PropertyHolder> owner(new cl_PropertyHolder());  // owns the two strings
  cl_String title("xy");
  cl_UnicodeString wide(u"z");
  unsigned char blob[] = {0xAA, 0x00, 0x7F};

  struct st_Case {
    char const* m_Class;
    uint32_t m_Version;
    std::function<cl_Property*()> m_Make;
    char const* m_Body;
  } const cases[] = {
      {"cl_IntProperty", 0, [] { return new cl_IntProperty("i", -2); },
       "fe ff ff ff"},  // the int -2
      {"cl_FloatProperty", 0, [] { return new cl_FloatProperty("f", 0.5f); },
       "00 00 00 3f"},  // the float 0.5
      {"cl_BoolProperty", 0, [] { return new cl_BoolProperty("b", true); },
       "01"},  // one byte: true
      {"cl_StringProperty", 0, [] { return new cl_StringProperty("s", "ab"); },
       "02 00 00 00"  // length 2
       "61 62"},      // "ab", no terminator
      {"cl_UnicodeStringProperty", 0, [] { return new cl_UnicodeStringProperty("u", u"\u00e9"); },
       "01 00 00 00"  // one 16-bit unit
       "e9 00"},      // U+00E9, low byte first
      {"cl_BlobProperty", 0, [&] { return new cl_BlobProperty("x", blob, 3); },
       "03 00 00 00"  // size 3
       "aa 00 7f"},   // the bytes
      {"cl_PropMapProperty", 0, [] { return new cl_PropMapProperty("m", nullptr); },
       ""},  // a map property writes nothing
      {"cl_FloatArrayProperty", 0,
       [] {
         return new cl_FloatArrayProperty("a", {1.0f, -1.0f});
       },
       "02 00 00 00"    // element count
       "00 00 80 3f"    // 1.0
       "00 00 80 bf"},  // -1.0
      {"cl_StringArrayProperty", 0,
       [] {
         return new cl_StringArrayProperty("t", {"q", ""});
       },
       "02 00 00 00"     // element count
       "01 00 00 00 71"  // "q"
       "00 00 00 00"},   // ""
      {"cl_Int32MemberProperty", 0,
       [&] { return new cl_Int32MemberProperty("M", nullptr, &level); },
       "09 00 00 00"},  // the member's 9
      {"cl_BoolMemberProperty", 0, [&] { return new cl_BoolMemberProperty("P", nullptr, &paused); },
       "01"},  // the member's true
      {"cl_StringMemberProperty", 0,
       [&] { return new cl_StringMemberProperty("T", owner.Get(), &title); },
       "02 00 00 00"  // length 2
       "78 79"},      // "xy"
      {"cl_UnicodeStringMemberProperty", 0,
       [&] { return new cl_UnicodeStringMemberProperty("W", owner.Get(), &wide); },
       "01 00 00 00"  // one unit
       "7a 00"},      // u"z"
      {"cl_FunctionMemberProperty", 1,
       [] {
         auto* function = new cl_FunctionMemberProperty("F", cl_FunctionMemberProperty::st_Value());
         function->SetSelection(1);
         function->AddString("a");
         function->AddString("b");
         return function;
       },
       "01 00 00 00"       // the class version, 1
       "01 00 00 00"       // selection 1
       "02 00 00 00"       // two texts
       "01 00 00 00 61"    // "a"
       "01 00 00 00 62"},  // "b"
      {"cl_GraphProperty", 0,
       [] {
         auto* graph = new cl_GraphProperty("G", "g");
         graph->AddGraphY("c", {2.0f});
         graph->AddConstantY("k", 1.5f);
         return graph;
       },
       "01 00 00 00 67"  // text "g"
       "00 00 00 00"     // no update property
       "01 00 00 00"     // one curve:
       "01 00 00 00 63"  //   its name "c"
       "01 00 00 00"     //   one value
       "00 00 00 40"     //   2.0
       "01 00 00 00"     // one constant:
       "01 00 00 00 6b"  //   its name "k"
       "00 00 c0 3f"},   //   1.5
  };

  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Class);
    cl_SmartPointer<cl_Property> property(c.m_Make());
    st_ObjectCreateStruct const* registered = cl_ClassRegistrar::FindCreateStruct(c.m_Class);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(property->GetCreateStruct(), registered);
    EXPECT_EQ(registered->m_pBaseCS, &cl_Property::m_cs);
    EXPECT_EQ(registered->m_ClassVersion, c.m_Version);

    std::vector<uint8_t> const body = Body(*property);
    EXPECT_EQ(CompactHex(body), Compact(c.m_Body));
    // Made by name and loaded from those bytes, it writes them again.
    cl_SmartPointer<cl_Property> loaded = LoadByName(c.m_Class, body);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(CompactHex(Body(*loaded)), Compact(c.m_Body));
  }
}

// A whole stream without member tables or sizes: the map writes an int inline and a member
// property as an object of its class.
TEST(PropertyGolden, HolderStreamKeepsItsBytes) {
  cl_SmartPointer<cl_PropertyHolder> holder(new cl_PropertyHolder());
  holder->SetValueInt("I", -2);
  int level = 7;
  holder->AddProperty(*new cl_Int32MemberProperty("M", nullptr, &level));
  auto* function = new cl_FunctionMemberProperty("F", cl_FunctionMemberProperty::st_Value());
  function->AddString("a");
  holder->AddProperty(*function);

  cl_SerializeStream out;
  out.SetSerializeFlags(0);
  out.AddSerializeable(*holder);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::vector<uint8_t> const bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  holder->RemoveProperty("M");  // before `level` goes

  char const* const expected =
      "00 00 00 e0"  // header: a header, a version, unknown links reported
      "01 00 00 00"  // stream version 1
      "05 00"        // five classes, index and name:
      "00 00 11 00 00 00 636c5f50726f7065727479486f6c646572"  // 0 "cl_PropertyHolder"
      "01 00 0e 00 00 00 636c5f50726f70657274794d6170"        // 1 "cl_PropertyMap"
      "02 00 19 00 00 00 636c5f46756e6374696f6e4d656d62657250726f7065727479"  // 2 function
      "03 00 0d 00 00 00 636c5f50726f70657274794944"                          // 3 "cl_PropertyID"
      "04 00 16 00 00 00 636c5f496e7433324d656d62657250726f7065727479"        // 4 int member
      "07 00 00 00"                             // seven objects, link ID and class:
      "01 00 00 00 00 00"                       //   1 the holder
      "02 00 00 00 01 00"                       //   2 its map
      "03 00 00 00 02 00"                       //   3 the function property
      "04 00 00 00 03 00"                       //   4 the identifier "F"
      "05 00 00 00 03 00"                       //   5 the identifier "I"
      "06 00 00 00 04 00"                       //   6 the int member property
      "07 00 00 00 03 00"                       //   7 the identifier "M"
      "07 00 00 00"                             // seven records, the last collected first:
      "07 00 00 00 01 00 00 00 4d 4d 00 00 00"  // 7: name "M", hash key 77
      "06 00 00 00 07 00 00 00"                 // 6: the member's 7
      "05 00 00 00 01 00 00 00 49 49 00 00 00"  // 5: name "I", hash key 73
      "04 00 00 00 01 00 00 00 46 46 00 00 00"  // 4: name "F", hash key 70
      "03 00 00 00"                             // 3:
      "01 00 00 00"                             //   class version 1
      "ff ff ff ff"                             //   selection -1
      "01 00 00 00"                             //   one text
      "01 00 00 00 61"                          //   "a"
      "02 00 00 00"                             // 2: the map
      "03 00 00 00"                             //   three entries, by hash key:
      "00 03 00 00 00 04 00 00 00"              //   object kind: property 3, identifier 4
      "01 fe ff ff ff 05 00 00 00"              //   int kind: -2 inline, identifier 5
      "00 06 00 00 00 07 00 00 00"              //   object kind: property 6, identifier 7
      "01 00 00 00 02 00 00 00"                 // 1: the holder, its map 2
      "01 00"                                   // one root:
      "01 00 00 00";                            //   link 1
  EXPECT_EQ(CompactHex(bytes), Compact(expected));

  cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* copy = DynamicCast<cl_PropertyHolder>(in.GetSerializeable(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetValueInt("I"), -2);
  EXPECT_EQ(cl_Int32MemberProperty::GetValue(*copy->GetProperty("M")), 7);
  auto* loaded = DynamicCast<cl_FunctionMemberProperty>(copy->GetProperty("F"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetStringCount(), 1);
  EXPECT_STREQ(loaded->GetString(0)->GetBuffer(), "a");
}
