// The serialise stream's byte layout: the bytes a save writes, streams built byte by byte from
// the layout's tables (current and legacy), header words and the link ID counter.
#include <gtest/gtest.h>

#include "SerializeFixtures.h"
#include "services/MemStream.h"

using namespace sertest;
using yarvo::services::cl_MemStream;

namespace {

// Writes part of its record straight to the data stream, between values written through the
// serialise stream, as objects with data of their own (a random generator, vectors) do; its
// block of bytes is larger than a save keeps in memory before handing it on.
class cl_TestBlob : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  bool Save(cl_SerializeStream& stream) override {
    yarvo::kernel::i_DataStream* data = stream.GetStream();
    if (!data) return false;
    stream << m_Lead;
    data->WriteBuffer(m_Bytes.data(), static_cast<int>(m_Bytes.size()));
    *data << m_Lead + 1;
    stream << static_cast<short>(m_Lead + 2);
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    short last = 0;
    stream >> m_Lead;
    m_Bytes.resize(kSize);
    if (stream.ReadBuffer(m_Bytes.data(), kSize) != kSize) return false;
    stream >> m_Second >> last;
    return m_Second == m_Lead + 1 && last == m_Lead + 2;
  }

  static constexpr int kSize = 100000;
  int m_Lead = 0;
  int m_Second = 0;
  std::vector<uint8_t> m_Bytes;
};

YARVO_IMPLEMENT_CLASS(cl_TestBlob, cl_Serializeable, 0)

// Reads part of its record straight from the data stream while it loads (when it was saved
// with m_Direct), between values read through the serialise stream, and links to the next one
// of a chain.
class cl_TestDirect : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  bool CollectObjects(cl_SerializeStream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    if (m_spNext) m_spNext->CollectObjects(stream);
    return true;
  }
  bool Save(cl_SerializeStream& stream) override {
    stream << m_Direct << m_Value;
    if (m_Direct) {
      *stream.GetStream() << m_Value + 1;
    } else {
      stream << m_Value + 1;
    }
    stream << m_Name;
    return stream.WriteLinkID(m_spNext.Get());
  }
  bool Load(cl_SerializeStream& stream) override {
    stream >> m_Direct >> m_Value;
    if (m_Direct) {
      *stream.GetStream() >> m_Second;
    } else {
      stream >> m_Second;
    }
    stream >> m_Name;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(cl_SerializeStream& stream) override {
    m_spNext = yarvo::DynamicCast<cl_TestDirect>(stream.LinkSerializeable());
    return true;
  }

  bool m_Direct = false;
  int m_Value = 0;
  int m_Second = 0;
  cl_String m_Name;
  cl_SmartPointer<cl_TestDirect> m_spNext;
};

YARVO_IMPLEMENT_CLASS(cl_TestDirect, cl_Serializeable, 0)

using SerializeFormat = cl_NodeTest;

// Sizes written in place and bytes written straight to the data stream keep their places in a
// save whose records are larger than the block it hands on at once.
TEST_F(SerializeFormat, LargeRecordsWrittenInPartsKeepTheirBytesAndSizes) {
  cl_SmartPointer<cl_TestBlob> blob(new cl_TestBlob());
  blob->m_Lead = 40;
  for (int i = 0; i < cl_TestBlob::kSize; ++i) blob->m_Bytes.push_back(static_cast<uint8_t>(i * 7));
  cl_SerializeStream out;
  out.SetSerializeFlags(2);
  out.AddSerializeable(*blob);

  cl_Bytes expected;
  expected
      .Int(static_cast<int32_t>(0xE0000002u))  // header: marker, version, links, sizes
      .Int(1)                                  // version
      .Short(1)
      .Short(0)
      .Name("cl_TestBlob")  // class table
      .Int(1)
      .Int(1)
      .Short(0)  // collection: link ID 1, class 0
      .Int(1)
      .Int(1)       // records: one, link ID 1
      .Int(100010)  //   its size
      .Int(40)      //   through the serialise stream
      .Raw(blob->m_Bytes)
      .Int(41)    //   straight to the data stream
      .Short(42)  //   through the serialise stream again
      .Short(1)
      .Int(1);  // roots
  std::vector<uint8_t> bytes = SaveBytes(out);
  ASSERT_EQ(bytes.size(), expected.Get().size());
  EXPECT_TRUE(bytes == expected.Get());

  cl_SerializeStream in;
  ASSERT_TRUE(LoadBytes(in, bytes));
  auto* loaded = yarvo::DynamicCast<cl_TestBlob>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_Lead, 40);
  EXPECT_TRUE(loaded->m_Bytes == blob->m_Bytes);
}

// A load reads the records of a stream held in memory from memory; an object that reads the
// data stream itself (here the middle one of a chain) finds it where the load stands, and the
// data stream ends where the load ended, in every option set.
TEST_F(SerializeFormat, ObjectsReadingTheDataStreamThemselvesFindItInPlace) {
  for (auto [options, direct] : {std::pair{0u, false},
                                 {0u, true},
                                 {3u, false},
                                 {3u, true},
                                 {8u, false},
                                 {8u, true},
                                 {39u, false},
                                 {39u, true}}) {
    SCOPED_TRACE(testing::Message() << options << (direct ? " direct" : ""));
    std::vector<cl_SmartPointer<cl_TestDirect>> chain;
    for (int i = 0; i < 3; ++i) {
      chain.emplace_back(new cl_TestDirect());
      chain.back()->m_Direct = direct && i == 1;
      chain.back()->m_Value = 10 * i;
      chain.back()->m_Name = i == 1 ? "" : "name";
      if (i > 0) chain[static_cast<std::size_t>(i) - 1]->m_spNext = chain.back();
    }
    cl_SerializeStream out;
    out.SetSerializeFlags(options);
    out.AddSerializeable(*chain.front());
    std::vector<uint8_t> bytes = SaveBytes(out);

    cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    ASSERT_TRUE(in.Load(memory));
    EXPECT_EQ(memory.Tell(), memory.GetSize());
    auto* loaded = yarvo::DynamicCast<cl_TestDirect>(in.GetSerializeable(0));
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->m_Value, 10 * i);
      EXPECT_EQ(loaded->m_Second, 10 * i + 1);
      EXPECT_STREQ(static_cast<char const*>(loaded->m_Name), i == 1 ? "" : "name");
      loaded = loaded->m_spNext.Get();
    }
    EXPECT_EQ(loaded, nullptr);
  }
}

TEST_F(SerializeFormat, DefaultSaveWritesTablesSizesAndRoots) {
  cl_SmartPointer<cl_TestPart> part(new cl_TestPart());
  part->m_Short = 0x1234;
  part->m_Label = "ab";
  cl_SerializeStream out;
  out.AddSerializeable(*part);

  cl_Bytes expected;
  expected
      .Int(static_cast<int32_t>(0xE0000003u))  // header: marker, version, links, tables, sizes
      .Int(1)                                  // version
      .Short(1)                                // class count
      .Short(0)
      .Name("cl_TestPart")  // class 0 by name
      .Int(0x12345678)
      .Int(4)  // member tables: the class and its bases
      .Name("cl_TestPart")
      .Int(0)
      .Int(2)  //   name, version, member count
      .Name("m_Short")
      .Int(2)  //   a plain member and its size
      .Name("m_Label")
      .Int(-1)  //   a string: variable length
      .Int(0)   //   the version again
      .Name("cl_Serializeable")
      .Int(0)
      .Int(0)
      .Int(0)
      .Name("cl_RootRef")
      .Int(0)
      .Int(0)
      .Int(0)
      .Name("cl_Root")
      .Int(0)
      .Int(0)
      .Int(0)
      .Int(1)
      .Int(1)
      .Short(0)  // collection: one object, link ID 1, class 0
      .Int(1)
      .Int(1)         // records: one, link ID 1
      .Int(12)        //   size of the data below
      .Short(0x1234)  //   m_Short's bytes
      .Int(6)
      .Name("ab")  //   m_Label: its length word, then the string
      .Short(1)
      .Int(1);  // roots: one, link ID 1
  EXPECT_EQ(Hex(SaveBytes(out)), Hex(expected.Get()));
}

TEST_F(SerializeFormat, CloneSaveWritesRegistrationIndicesAndNoTables) {
  cl_SmartPointer<cl_TestPart> part(new cl_TestPart());
  part->m_Label = "x";
  cl_SerializeStream out;
  out.SetSerializeFlags(8);
  out.AddSerializeable(*part);

  cl_Bytes expected;
  expected
      .Int(static_cast<int32_t>(0xE0000008u))  // classes by index
      .Int(1)
      .Short(1)
      .Short(0)
      .Int(static_cast<int32_t>(cl_TestPart::m_cs.m_RegIndex))
      .Int(1)
      .Int(1)
      .Short(0)
      .Int(1)
      .Int(1)
      .Short(7)
      .Name("x")  // no size, no length
      .Short(1)
      .Int(1);
  EXPECT_EQ(Hex(SaveBytes(out)), Hex(expected.Get()));
}

TEST_F(SerializeFormat, SavingNoRootsWritesEmptyTables) {
  cl_SerializeStream out;
  out.SetSerializeFlags(0);
  cl_Bytes expected;
  expected.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(0).Int(0).Int(0).Short(0);
  EXPECT_EQ(Hex(SaveBytes(out)), Hex(expected.Get()));
}

// Header words per option set, and where the end-position word stands.
TEST_F(SerializeFormat, HeaderWordFollowsTheOptions) {
  struct st_Case {
    unsigned options;
    bool metadata;
    uint32_t header;
  };
  st_Case const cases[] = {
      {3, false, 0xE0000003u},    {8, false, 0xE0000008u},    {9, false, 0xE0000001u},
      {0x04, false, 0xE0000000u}, {0x06, false, 0xE8000002u}, {0x21, false, 0xE0000011u},
      {39, true, 0xF8000013u},    {39, false, 0xE8000013u},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_TestPart> part(new cl_TestPart());
    cl_SerializeStream out;
    out.SetSerializeFlags(c.options);
    char const meta[] = "m";
    if (c.metadata) out.SetMetaData(meta, 1);
    out.AddSerializeable(*part);
    std::vector<uint8_t> bytes = SaveBytes(out);
    cl_Bytes head;
    head.Int(static_cast<int32_t>(c.header));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 4}), Hex(head.Get())) << "options " << c.options;
    std::size_t versionAt = 4;
    if (c.header & 0x08000000u) {
      cl_Bytes end;
      end.Int(static_cast<int32_t>(bytes.size()));
      EXPECT_EQ(Hex({bytes.begin() + 4, bytes.begin() + 8}), Hex(end.Get()));
      versionAt = 8;
    }
    EXPECT_EQ(bytes[versionAt], 1) << "options " << c.options;
    if (c.header & 0x10u) {
      std::size_t zipAt = versionAt + 4 + (c.metadata ? 5 : 0);
      EXPECT_EQ(bytes[zipAt], 0x78) << "a zlib stream follows";
    }
  }
}

TEST_F(SerializeFormat, MetadataOfNullOrZeroSizeIsNone) {
  cl_SerializeStream out;
  char const meta[] = "abc";
  out.SetMetaData(meta, 3);
  EXPECT_EQ(out.GetMetaDataSize(), 3u);
  out.SetMetaData(nullptr, 3);
  EXPECT_EQ(out.GetMetaData(), nullptr);
  out.SetMetaData(meta, 0);
  EXPECT_EQ(out.GetMetaDataSize(), 0u);
  out.SetSerializeFlags(39);
  std::vector<uint8_t> bytes = SaveBytes(out);
  EXPECT_EQ(bytes[3], 0xE8) << "no metadata bit";
}

// Link IDs come from a counter of the save: 1, 2, 3 in collection order, whatever the objects'
// addresses, so two saves of one graph are byte for byte the same.
TEST_F(SerializeFormat, LinkIDsCountFromOneAndSavesRepeatExactly) {
  cl_SmartPointer<cl_TestNode> a(new cl_TestNode()), b(new cl_TestNode()), c(new cl_TestNode());
  a->m_spNext = b;
  b->m_spNext = c;
  cl_SerializeStream out;
  out.SetSerializeFlags(0);
  out.AddSerializeable(*a);
  std::vector<uint8_t> first = SaveBytes(out);
  EXPECT_EQ(Hex(first), Hex(SaveBytes(out)));

  cl_SerializeStream in;
  in.SetSerializeFlags(0);
  cl_MemStream memory(first.data(), static_cast<int>(first.size()), false);
  // Past header, version and the class table "cl_TestNode", "cl_TestPart".
  std::size_t at = 4 + 4 + 2 + (2 + 4 + 11) * 2;
  cl_Bytes collection;
  // Depth first: A, B, C, then each embedded part as its owner's members finish.
  build::Collection(collection, {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}});
  EXPECT_EQ(Hex({first.begin() + static_cast<long>(at),
                 first.begin() + static_cast<long>(at + collection.Get().size())}),
            Hex(collection.Get()))
      << "IDs in collection order";
  a->m_spNext = nullptr;
}

// Two nodes, A (ID 10) and B (ID 20), B's other pointing back at A, built from the tables.
TEST_F(SerializeFormat, HandBuiltStreamLoadsAndLinks) {
  cl_Bytes bytes = build::Begin({"cl_TestNode", "cl_TestPart"});
  build::NodeTables(bytes);
  build::Collection(bytes, {{10, 0}, {20, 0}});
  bytes.Int(2);
  build::NodeRecord(bytes, {20, 2, "B", 0, 10});
  build::NodeRecord(bytes, {10, 1, "A", 20, 0});
  build::Roots(bytes, {10});

  cl_SerializeStream in;
  ASSERT_TRUE(LoadBytes(in, bytes.Get()));
  EXPECT_EQ(in.GetSerializeFlags(), 3u);
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* a = yarvo::DynamicCast<cl_TestNode>(in.GetSerializeable(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_Value, 1);
  EXPECT_EQ(a->m_Name, "A");
  EXPECT_EQ(a->m_Part.m_Label, "part");
  ASSERT_NE(a->m_spNext, nullptr);
  EXPECT_EQ(a->m_spNext->m_Value, 2);
  EXPECT_EQ(a->m_spNext->m_spOther.Get(), a);
  EXPECT_EQ(a->m_spOther, nullptr);
}

// Legacy layout: no header; the class table, the root count, root records each followed by the
// 0x5F41 marker while another record follows, an unused int, then the other records. A refers
// to B, which comes later and is found only when linking.
TEST_F(SerializeFormat, LegacyStreamLoads) {
  auto node = [](cl_Bytes& b, int32_t id, int32_t value, int32_t next, int32_t other,
                 int16_t marker) {
    b.Int(id).Short(0);                             // link ID, class index
    b.Int(value).Float(0.25f).Byte(1).Name("old");  // plain members and the name
    b.Int(next).Int(other);                         // the two pointers
    b.Short(3).Name("legacy");                      // the embedded part
    b.Short(marker);
  };
  cl_Bytes bytes;
  bytes.Short(1).Short(0).Name("cl_TestNode");
  bytes.Int(1);  // one root
  node(bytes, 5, 50, 6, 0, 0x5F41);
  bytes.Int(0);  // unused
  node(bytes, 6, 60, 0, 5, 0);

  cl_SerializeStream in;
  ASSERT_TRUE(LoadBytes(in, bytes.Get())) << Hex(bytes.Get());
  EXPECT_EQ(in.GetVersion(), 0);
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* a = yarvo::DynamicCast<cl_TestNode>(in.GetSerializeable(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_Value, 50);
  EXPECT_TRUE(a->m_Flag);
  EXPECT_EQ(a->m_Part.m_Short, 3);
  EXPECT_EQ(a->m_Part.m_Label, "legacy");
  ASSERT_NE(a->m_spNext, nullptr);
  EXPECT_EQ(a->m_spNext->m_Value, 60);
  EXPECT_EQ(a->m_spNext->m_spOther.Get(), a);
}

TEST_F(SerializeFormat, TaggedCountsRoundTrip) {
  cl_SerializeStream stream;
  cl_MemStream memory;
  stream.SetStream(&memory);
  stream._LocalMapSaveSize(0);
  stream._LocalMapSaveSize(16777215);
  stream._LocalMapSaveSize(16777216 + 5);  // only the low 24 bits fit
  stream << 12345;                         // an untagged word: an older layout
  memory.Seek(0);
  memory.SetMode(yarvo::kernel::EN_STREAM_READ);
  EXPECT_EQ(stream._LocalMapLoadSize(), 0u);
  EXPECT_EQ(stream._LocalMapLoadSize(), 16777215u);
  EXPECT_EQ(stream._LocalMapLoadSize(), 5u);
  EXPECT_EQ(stream._LocalMapLoadSize(), 0xFFFFFFFFu);
  stream.SetStream(nullptr);
}

TEST_F(SerializeFormat, RemovingARootMovesTheLastIntoItsPlace) {
  cl_SmartPointer<cl_TestPart> a(new cl_TestPart()), b(new cl_TestPart()), c(new cl_TestPart());
  cl_SerializeStream stream;
  stream.AddSerializeable(*a);
  stream.AddSerializeable(*b);
  stream.AddSerializeable(*c);
  EXPECT_TRUE(stream.RemoveSerializeable(*a));
  EXPECT_FALSE(stream.RemoveSerializeable(*a));
  ASSERT_EQ(stream.GetSerializeableCnt(), 2);
  EXPECT_EQ(stream.GetSerializeable(0), c.Get());
  EXPECT_EQ(stream.GetSerializeable(1), b.Get());
  EXPECT_EQ(stream.GetSerializeable(2), nullptr);
  EXPECT_EQ(stream.GetSerializeable(-1), nullptr);
}

}  // namespace
