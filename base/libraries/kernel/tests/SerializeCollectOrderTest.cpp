// The order in which a save collects a graph decides the object table and the records, so it is
// part of the bytes: an object is collected when first met and moves behind the others each time
// it is met again (records are written from the end of that order, so what an object refers to
// loads before it).
#include <gtest/gtest.h>

#include <cstring>

#include "SerializeFixtures.h"

using namespace sertest;

namespace {

// The link IDs of the object table of a save with options 8 (classes by registration index).
std::vector<int32_t> CollectionIDs(std::vector<uint8_t> const& bytes) {
  auto intAt = [&](std::size_t at) {
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  int16_t classes;
  std::memcpy(&classes, bytes.data() + 8, 2);
  std::size_t at = 8 + 2 + static_cast<std::size_t>(classes) * 6;
  int32_t count = intAt(at);
  at += 4;
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < count; ++i, at += 6) ids.push_back(intAt(at));
  return ids;
}

using SerializeCollectOrder = cl_NodeTest;

TEST_F(SerializeCollectOrder, ObjectsMetAgainMoveBehindTheOthers) {
  cl_SmartPointer<cl_TestNode> a(new cl_TestNode()), b(new cl_TestNode()), c(new cl_TestNode()),
      d(new cl_TestNode());
  a->m_spNext = b;
  a->m_spOther = c.Get();
  b->m_spNext = c;
  c->m_spOther = a.Get();  // a cycle back to the first root
  c->m_spNext = d;
  cl_SerializeStream out;
  out.SetSerializeFlags(8);
  out.AddSerializeable(*a);
  out.AddSerializeable(*d);  // a root that the first root's graph reached already
  std::vector<uint8_t> bytes = SaveBytes(out);
  // IDs count up as objects are first met; the order is not theirs, since objects met again
  // (through two paths, through the cycle, as the second root) moved behind the others.
  EXPECT_EQ(CollectionIDs(bytes), (std::vector<int32_t>{2, 5, 1, 6, 7, 3, 8, 4}));
}

// Each root collects again what earlier roots collected: a long save of a few objects met over
// and over keeps the order as short ones do.
TEST_F(SerializeCollectOrder, ObjectsMetOverAndOverKeepTheirOrder) {
  cl_SmartPointer<cl_TestNode> a(new cl_TestNode()), b(new cl_TestNode()), c(new cl_TestNode());
  a->m_spNext = c;
  cl_SerializeStream out;
  out.SetSerializeFlags(8);
  for (int i = 0; i < 100; ++i) {
    out.AddSerializeable(*a);
    out.AddSerializeable(*b);
    if (i % 3 == 0) out.AddSerializeable(*c);
  }
  std::vector<uint8_t> bytes = SaveBytes(out);
  EXPECT_EQ(CollectionIDs(bytes), (std::vector<int32_t>{3, 4, 6, 1, 5, 2}));
  std::vector<uint8_t> again = SaveBytes(out);
  EXPECT_EQ(Hex(bytes), Hex(again));
}

}  // namespace
