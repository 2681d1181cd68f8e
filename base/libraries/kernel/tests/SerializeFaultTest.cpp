// Faults never stop a load: each is reported with its code and text, the rest loads, and
// GetLastError gives the first fault that makes the load fail. Bad bytes of every kind end in a
// reported error, never in a crash, a hang or a huge allocation.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>

#include "SerializeFixtures.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/LineGate.h"
#include "os/Testing.h"
#include "services/MemStream.h"

using namespace sertest;
using yarvo::kernel::en_StreamingError;
using yarvo::services::cl_MemStream;

namespace {

// Short names for the codes the tables below compare against. kPosition differs from the rest as
// used here: the tests that end with it expect the load to succeed, because a wrong position is
// corrected and only noted, while the others come with a load, save or link call that failed.
constexpr en_StreamingError kPosition = yarvo::kernel::EN_STREAMERR_POSITION;
constexpr en_StreamingError kNoStream = yarvo::kernel::EN_STREAMERR_NOSTREAM;
constexpr en_StreamingError kLink = yarvo::kernel::EN_STREAMERR_LINK;
constexpr en_StreamingError kClass = yarvo::kernel::EN_STREAMERR_CLASS;
constexpr en_StreamingError kObject = yarvo::kernel::EN_STREAMERR_OBJECT;
constexpr en_StreamingError kLinkObjects = yarvo::kernel::EN_STREAMERR_LINKOBJECTS;
constexpr en_StreamingError kPhase = yarvo::kernel::EN_STREAMERR_PHASE;

// Gives the text as the return value and the code through the reference. Callers pass a `code`
// they have not set, so it may be read only after this call; that is why the tests compare the
// text first and the code on a later line.
std::string LastError(cl_SerializeStream const& stream, en_StreamingError& code) {
  cl_String text;
  code = stream.GetLastError(text);
  return std::string(text);
}

// Roots are numbered in the order in which they were added to the saving stream or listed in the
// root table. The result is null for an entry that is null or is not a cl_TestNode, so callers
// assert on it before using members where that can happen.
cl_TestNode* Root(cl_SerializeStream& in, int i) {
  return yarvo::DynamicCast<cl_TestNode>(in.GetSerializeable(i));
}

using SerializeFaults = cl_NodeTest;

// Root A (value 1) -> next F (a cl_TestFaulty) ; A.other = B (value 3); roots A, F, B.
std::vector<uint8_t> SaveWithFaulty(std::function<void(cl_TestFaulty&)> const& setup,
                                    unsigned options = 3) {
  // The values 1, 2 and 3 tell the three objects apart after a load. A holds one link to the
  // object that misbehaves and one to an object that does not, so a test can see that losing F
  // costs A only m_spNext. B is a root as well, to show whether roots behind F keep their places.
  cl_SmartPointer<cl_TestNode> a(new cl_TestNode()), b(new cl_TestNode());
  cl_SmartPointer<cl_TestFaulty> f(new cl_TestFaulty());
  a->m_Value = 1;
  f->m_Value = 2;
  b->m_Value = 3;
  a->m_spNext = f.Get();
  a->m_spOther = b.Get();
  // The settings have to be made before the save: the load builds a new object, and what makes
  // that one fail can reach it only through the bytes.
  setup(*f);
  cl_SerializeStream out;
  out.SetSerializeFlags(options);
  out.AddSerializeable(*a);
  out.AddSerializeable(*f);
  out.AddSerializeable(*b);
  std::vector<uint8_t> bytes = SaveBytes(out);
  a->m_spNext = nullptr;
  return bytes;
}

// Overwrites each occurrence, wherever in the stream the name stands. Both texts must have the
// same length, since names are stored behind a length and records may carry sizes; a longer or
// shorter name would shift what follows and cause other faults than the one wanted. The ASSERT
// leaves only this helper, not the calling test.
void Replace(std::vector<uint8_t>& bytes, std::string const& from, std::string const& to) {
  ASSERT_EQ(from.size(), to.size());
  // Adding on the left instead of subtracting on the right keeps the unsigned arithmetic from
  // wrapping when the stream is shorter than the text sought.
  for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], from.data(), from.size()) == 0)
      std::memcpy(&bytes[i], to.data(), to.size());
  }
}

// A load that has failed by the post-load phase runs no object's post-load step: those steps act
// on the running process, and the caller drops what a failed load made.
TEST_F(SerializeFaults, ObjectFaultsAreReportedAndTheRestLoads) {
  // One row per fault. `setup` changes the object before it is saved and `damage` changes the
  // finished bytes, so a row uses one or the other. `postLoads` has a default because it is other
  // than 0 only in the row where the fault comes up in the post-load phase itself.
  struct st_Case {
    char const* what;
    std::function<void(cl_TestFaulty&)> setup;
    std::function<void(std::vector<uint8_t>&)> damage;
    en_StreamingError code;
    char const* text;
    bool faultyLoads;   // whether F is still there after the load
    int postLoads = 0;  // post-load steps run
  };
  auto none = [](std::vector<uint8_t>&) {};
  // The rows follow the phases of a load. A fault in linking or post-load comes after F was made
  // and read, so F stays; a fault in its class or in Load loses it. In the PostLoadObjects row the
  // count is 3: the steps of A, F and B run although F's returns false. The \x01 brings the 12
  // characters of cl_TestPlain to the 13 of cl_TestFaulty, as Replace demands, and it shows up in
  // the expected text.
  std::vector<st_Case> const cases = {
      {"Load fails", [](cl_TestFaulty& f) { f.m_FailLoad = true; }, none, kObject,
       "Unable to load object in LoadObjectData. cl_TestFaulty", false},
      {"LinkObjects fails", [](cl_TestFaulty& f) { f.m_FailLink = true; }, none, kLinkObjects,
       "cl_TestFaulty::LinkObjects returns false", true},
      {"PostLoadObjects fails", [](cl_TestFaulty& f) { f.m_FailPostLoad = true; }, none, kPhase,
       "cl_TestFaulty::PostLoadObjects returns false", true, 3},
      {"class unknown to this build", [](cl_TestFaulty&) {},
       [](std::vector<uint8_t>& b) { Replace(b, "cl_TestFaulty", "cl_TestFaultz"); }, kClass,
       "Createstruct for object 'cl_TestFaultz' not found", false},
      {"class that is not serialisable", [](cl_TestFaulty&) {},
       [](std::vector<uint8_t>& b) { Replace(b, "cl_TestFaulty", "cl_TestPlain\x01"); }, kClass,
       "Createstruct for object 'cl_TestPlain\x01' not found", false},
  };
  for (st_Case const& c : cases) {
    std::vector<uint8_t> bytes = SaveWithFaulty(c.setup);
    c.damage(bytes);
    cl_SerializeStream in;
    // The counter is static and shared by the rows, so it is cleared right before the load it is
    // to measure.
    cl_TestNode::ms_PostLoads = 0;
    EXPECT_FALSE(LoadBytes(in, bytes)) << c.what;
    EXPECT_EQ(cl_TestNode::ms_PostLoads, c.postLoads) << c.what;
    en_StreamingError code;
    EXPECT_EQ(LastError(in, code), c.text) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    // Two ways of losing F give different root counts. When its Load fails, the entry stays and is
    // null: 2 + 1 = 3. When its class cannot be made, the root is dropped: 2 + 0 = 2. A is first
    // in either case, so index 0 can be used below.
    ASSERT_EQ(in.GetSerializeableCnt(), c.faultyLoads ? 3 : 2 + (c.code == kObject ? 1 : 0))
        << c.what;
    cl_TestNode* a = Root(in, 0);
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(a->m_Value, 1) << c.what;
    EXPECT_EQ(a->m_spNext != nullptr, c.faultyLoads)
        << c.what << ": links to a lost object are null";
    ASSERT_NE(a->m_spOther, nullptr) << c.what;
    EXPECT_EQ(yarvo::DynamicCast<cl_TestNode>(a->m_spOther.Get())->m_Value, 3) << c.what;
    cl_TestNode::BreakAll();
  }
}

// A root whose Load failed stays among the roots as a null entry, so later roots keep their
// places.
TEST_F(SerializeFaults, ARootThatFailedToLoadStaysANullEntry) {
  std::vector<uint8_t> bytes = SaveWithFaulty([](cl_TestFaulty& f) { f.m_FailLoad = true; });
  cl_SerializeStream in;
  EXPECT_FALSE(LoadBytes(in, bytes));
  // The order of the save was A, F, B. With F's entry kept as null, B is still found at index 2
  // with its value 3; if the entry were removed, B would move to index 1.
  ASSERT_EQ(in.GetSerializeableCnt(), 3);
  EXPECT_EQ(in.GetSerializeable(1), nullptr);
  EXPECT_EQ(Root(in, 2)->m_Value, 3);
}

// The class table holds cl_TestPlain as index 2, and the collection pairs link IDs with such
// indices, so ID 30 asks for an object of that class. The refusal must come before construction,
// which ms_Made shows, and not after a cast of a finished object. Node 10 still loads, with its
// link to 30 read as null.
TEST_F(SerializeFaults, AStreamNeverMakesAnObjectThatIsNotSerialisable) {
  cl_Bytes bytes = build::Begin({"cl_TestNode", "cl_TestPart", "cl_TestPlain"});
  build::NodeTables(bytes);
  build::Collection(bytes, {{10, 0}, {30, 2}});
  bytes.Int(2).Int(30).Int(4).Int(0);  // a record for the plain object: skipped by its size
  build::NodeRecord(bytes, {10, 1, "A", 30, 0});
  build::Roots(bytes, {10, 30});
  // Cleared here so that the count covers the load alone.
  cl_TestPlain::ms_Made = 0;
  cl_SerializeStream in;
  EXPECT_FALSE(LoadBytes(in, bytes.Get()));
  en_StreamingError code;
  EXPECT_EQ(LastError(in, code), "class 'cl_TestPlain' is not subclass of cl_Serializeable!");
  EXPECT_EQ(code, kClass);
  EXPECT_EQ(cl_TestPlain::ms_Made, 0);
  ASSERT_EQ(in.GetSerializeableCnt(), 1) << "root 30 is not there";
  EXPECT_EQ(Root(in, 0)->m_spNext, nullptr);
}

// Hand-built streams of nodes 10 and 20 with one fault each.
TEST_F(SerializeFaults, LinkAndRecordFaults) {
  // `build` writes the whole stream for a row. A null `text` marks the row whose message is
  // compared by its beginning only.
  struct st_Case {
    char const* what;
    std::function<void(cl_Bytes&)> build;
    bool loads;
    en_StreamingError code;
    char const* text;
  };
  auto begin = [] {
    cl_Bytes b = build::Begin({"cl_TestNode", "cl_TestPart"});
    build::NodeTables(b);
    return b;
  };
  // In each row node 10 has a sound link to 20 in its last field, and its next link is 0 or the
  // faulty one; this is what lets one set of checks after the load serve all rows. Records put 20
  // before 10, as the writer puts an object before the one that refers to it.
  std::vector<st_Case> const cases = {
      {"a link ID that names no object",
       [&](cl_Bytes& b) {
         b = begin();
         build::Collection(b, {{10, 0}, {20, 0}});
         b.Int(2);
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         build::NodeRecord(b, {10, 1, "A", 99, 20});
         build::Roots(b, {10});
       },
       false, kLink, "ReadLinkID: link id 99 not found in Loadcollected map."},
      {"two objects with one ID",
       [&](cl_Bytes& b) {
         b = begin();
         // ID 20 is listed first as a cl_TestNode and then as a cl_TestPart. The first entry wins:
         // the error names the second class, and the checks below still find a node with value 2
         // behind ID 20.
         build::Collection(b, {{10, 0}, {20, 0}, {20, 1}});
         b.Int(2);
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         build::NodeRecord(b, {10, 1, "A", 0, 20});
         build::Roots(b, {10});
       },
       false, kObject, "Class with same id inserted twice cl_TestPart"},
      {"a root that is not in the stream",
       [&](cl_Bytes& b) {
         b = begin();
         build::Collection(b, {{10, 0}, {20, 0}});
         b.Int(2);
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         build::NodeRecord(b, {10, 1, "A", 0, 20});
         build::Roots(b, {10, 77, 20});
       },
       false, kLink, "Link Top Level Objects: Object '77' not found!"},
      {"a size word that is wrong: corrected, the load does not fail",
       [&](cl_Bytes& b) {
         b = begin();
         build::Collection(b, {{10, 0}, {20, 0}});
         b.Int(2);
         // A record starts with its 4-byte ID, so the size word lies 4 bytes after the record's
         // start. The place is noted before NodeRecord writes there and patched afterwards.
         int at = b.Mark() + 4;
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         // Mark() - at - 4 is the number of bytes behind the size word, and 3 more are claimed. If
         // the node's data took 40 bytes, the word would say 43. The three filler bytes make this
         // the true distance to the next record, so the object stops 3 bytes short and the stream
         // has to move on by the size word to find node 10.
         b.PatchInt(at, b.Mark() - at - 4 + 3);
         b.Raw({0xAA, 0xBB, 0xCC});
         build::NodeRecord(b, {10, 1, "A", 0, 20});
         build::Roots(b, {10});
       },
       true, kPosition, nullptr},
      {"a corrected position, then an object fault: the fault is what GetLastError gives",
       [&](cl_Bytes& b) {
         b = begin();
         build::Collection(b, {{10, 0}, {20, 0}});
         b.Int(3);
         int at = b.Mark() + 4;
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         // The same trick with one filler byte, to put a position error ahead of the object error.
         // GetLastError must pass over the earlier one, since it did not make the load fail.
         b.PatchInt(at, b.Mark() - at - 4 + 1);
         b.Byte(0xAA);
         b.Int(55).Int(0);  // a record of an object that is not in the collection
         build::NodeRecord(b, {10, 1, "A", 0, 20});
         build::Roots(b, {10});
       },
       false, kObject, "Unable to find object ID in object collection in LoadObjectData."},
      {"a link to an object of another class than the pointer's",
       [&](cl_Bytes& b) {
         b = begin();
         build::Collection(b, {{10, 0}, {20, 0}, {40, 1}});
         b.Int(3);
         // The size 14 is the sum of a 2-byte short, a 4-byte int and a name of 4 length bytes and
         // 4 characters. Object 40 itself is in order and loads; only the use of it as m_spNext,
         // which points to cl_TestNode, is refused.
         b.Int(40).Int(2 + 4 + 8).Short(1).Int(8).Name("part");
         build::NodeRecord(b, {20, 2, "B", 0, 0});
         build::NodeRecord(b, {10, 1, "A", 40, 20});
         build::Roots(b, {10});
       },
       false, kLink,
       "Link to class 'cl_TestPart' refused: member m_spNext points to class cl_TestNode"},
  };
  for (st_Case const& c : cases) {
    cl_Bytes bytes;
    c.build(bytes);
    cl_SerializeStream in;
    EXPECT_EQ(LoadBytes(in, bytes.Get()), c.loads) << c.what;
    en_StreamingError code;
    std::string text = LastError(in, code);
    EXPECT_EQ(code, c.code) << c.what;
    if (c.text) {
      EXPECT_EQ(text, c.text) << c.what;
    } else {
      // rfind with start position 0 can match only at the beginning, so this is a starts-with
      // test. The rest of the message is left open.
      EXPECT_EQ(text.rfind("Wrong stream position after load object 'cl_TestNode'", 0), 0u) << text;
    }
    cl_TestNode* a = Root(in, 0);
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(a->m_Value, 1) << c.what;
    EXPECT_EQ(a->m_spNext, nullptr) << c.what;
    ASSERT_NE(a->m_spOther, nullptr) << c.what;
    EXPECT_EQ(yarvo::DynamicCast<cl_TestNode>(a->m_spOther.Get())->m_Value, 2) << c.what;
    cl_TestNode::BreakAll();
  }
}

// Three separate situations, each with its own stream: a link target that collecting did not
// reach, a write during the collect phase, and link and read calls on a stream that is neither
// saving nor loading.
TEST_F(SerializeFaults, SaveFaults) {
  {
    // A link to an object that the collection never reached is written as 0.
    cl_SmartPointer<cl_TestList> list(new cl_TestList());
    cl_SmartPointer<cl_TestNode> stray(new cl_TestNode());
    // The list refers to `stray`, but its own collecting does not pass that object on. The save
    // reports it, yet the bytes remain loadable: the slot is written as link 0, so the loaded list
    // still has one item, and that item is null.
    list->m_Items = {stray.Get()};
    cl_SerializeStream out;
    out.AddSerializeable(*list);
    std::vector<uint8_t> bytes = SaveBytes(out, false);
    en_StreamingError code;
    EXPECT_EQ(LastError(out, code), "WriteLinkID: Object 'cl_TestNode' not correctly collected!");
    EXPECT_EQ(code, kLink);
    cl_SerializeStream in;
    EXPECT_TRUE(LoadBytes(in, bytes));
    auto* loaded = yarvo::DynamicCast<cl_TestList>(in.GetSerializeable(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_Items.size(), 1u);
    EXPECT_EQ(loaded->m_Items[0], nullptr);
  }
  {
    cl_SmartPointer<cl_TestFaulty> f(new cl_TestFaulty());
    f->m_WriteInCollect = true;
    cl_SerializeStream out;
    out.AddSerializeable(*f);
    SaveBytes(out, false);
    en_StreamingError code;
    EXPECT_EQ(LastError(out, code), "Stream write within collect objects occured!");
    EXPECT_EQ(code, kPhase);
  }
  {
    cl_SerializeStream loose;
    EXPECT_FALSE(loose.WriteLinkID(nullptr));
    en_StreamingError code;
    EXPECT_EQ(LastError(loose, code), "WriteLinkID is called outside from save/load");
    EXPECT_EQ(code, kNoStream);
    EXPECT_EQ(loose.ReadLinkID(), nullptr);
    EXPECT_EQ(loose.LinkSerializeable(), nullptr);
    // Starts at 5 so that the 0 checked below shows that the read wrote to the variable, rather
    // than leaving it untouched.
    int value = 5;
    loose >> value;
    EXPECT_EQ(value, 0) << "no stream: reads give 0";
    EXPECT_EQ(loose.Tell(), 0);
    EXPECT_FALSE(loose.Seek(0));
  }
}

// Each object links exactly the IDs its own Load read: a surplus LinkSerializeable gives null,
// a missing one does not shift the next object's links.
TEST_F(SerializeFaults, LinkCountsThatDifferFromLoad) {
  // `greedy` reads one ID and asks three times, `lazy` reads two and asks for none, `exact` asks
  // for as many as it read. The targets of `exact` are those of `lazy` in reverse order: if the
  // IDs left over by `lazy` were handed to `exact`, it would get n1, n2 instead of n2, n1.
  cl_SmartPointer<cl_TestNode> n1(new cl_TestNode()), n2(new cl_TestNode());
  cl_SmartPointer<cl_TestLinker> greedy(new cl_TestLinker()), lazy(new cl_TestLinker()),
      exact(new cl_TestLinker());
  greedy->m_Targets = {n1.Get()};
  greedy->m_LinkCalls = 3;
  lazy->m_Targets = {n1.Get(), n2.Get()};
  lazy->m_LinkCalls = 0;
  exact->m_Targets = {n2.Get(), n1.Get()};
  exact->m_LinkCalls = 2;
  cl_SerializeStream out;
  // The casts give the list one element type, which a braced list in a range-for needs. The order
  // fixes the root indices used after the load: 0 and 1 for the nodes, 2 for `greedy`, 3 for
  // `lazy`, 4 for `exact`.
  for (cl_Serializeable* root :
       {static_cast<cl_Serializeable*>(n1.Get()), static_cast<cl_Serializeable*>(n2.Get()),
        static_cast<cl_Serializeable*>(greedy.Get()), static_cast<cl_Serializeable*>(lazy.Get()),
        static_cast<cl_Serializeable*>(exact.Get())}) {
    out.AddSerializeable(*root);
  }
  std::vector<uint8_t> bytes = SaveBytes(out);
  cl_SerializeStream in;
  ASSERT_TRUE(LoadBytes(in, bytes));
  auto* n1Back = in.GetSerializeable(0);
  auto* n2Back = in.GetSerializeable(1);
  auto* greedyBack = yarvo::DynamicCast<cl_TestLinker>(in.GetSerializeable(2));
  auto* exactBack = yarvo::DynamicCast<cl_TestLinker>(in.GetSerializeable(4));
  ASSERT_TRUE(greedyBack && exactBack);
  EXPECT_EQ(greedyBack->m_Linked, (std::vector<cl_Serializeable*>{n1Back, nullptr, nullptr}));
  EXPECT_EQ(exactBack->m_Linked, (std::vector<cl_Serializeable*>{n2Back, n1Back}));
}

// In the legacy layout a different number of links is also reported (and corrected).
TEST_F(SerializeFaults, LegacyLinkMismatchIsReportedAndCorrected) {
  // The legacy layout begins with the class count, without header word or version. The one object
  // has ID 5 and its single link names 5 again, so it points to itself. It asks for three links
  // but read one, hence "(3 / 1)" in the message; the two surplus calls give null, and since the
  // position is put right the load succeeds.
  cl_Bytes bytes;
  bytes.Short(1).Short(0).Name("cl_TestLinker");
  bytes.Int(1);
  bytes.Int(5).Short(0).Int(3).Int(static_cast<int32_t>(0xCA000001u)).Int(5).Short(0);
  bytes.Int(0);
  cl_SerializeStream in;
  EXPECT_TRUE(LoadBytes(in, bytes.Get()));
  en_StreamingError code;
  EXPECT_EQ(LastError(in, code), "Wrong link position after cl_TestLinker::LinkObjects (3 / 1)");
  EXPECT_EQ(code, kPosition);
  auto* linker = yarvo::DynamicCast<cl_TestLinker>(in.GetSerializeable(0));
  ASSERT_NE(linker, nullptr);
  EXPECT_EQ(linker->m_Linked, (std::vector<cl_Serializeable*>{linker, nullptr, nullptr}));
}

// A legacy stream that promises two roots but holds one: the load fails, the root that is
// there is loaded and linked.
TEST_F(SerializeFaults, LegacyStreamEndingEarlyFailsButKeepsWhatLoaded) {
  // The count says two top level objects, but the bytes end after the first, so 2 - 1 = 1 is
  // reported as missing. The object that is there names its own ID 5 as next, which shows that
  // linking still runs for what was read before the end.
  cl_Bytes bytes;
  bytes.Short(1).Short(0).Name("cl_TestNode");
  bytes.Int(2);
  bytes.Int(5).Short(0).Int(50).Float(0).Byte(0).Name("").Int(5).Int(0).Short(0).Name("").Short(0);
  cl_SerializeStream in;
  EXPECT_FALSE(LoadBytes(in, bytes.Get()));
  en_StreamingError code;
  EXPECT_EQ(LastError(in, code), "Legacy object part ends early: 1 top level objects missing");
  EXPECT_EQ(code, kObject);
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  EXPECT_EQ(Root(in, 0)->m_Value, 50);
  EXPECT_EQ(Root(in, 0)->m_spNext.Get(), Root(in, 0));
}

// Only the first node is added as a root; the others get into the stream through m_spNext. The
// metadata is the 4 letters without the closing zero, which the offsets computed by the callers
// rely on.
std::vector<uint8_t> SaveChain(unsigned options, int length) {
  std::vector<cl_SmartPointer<cl_TestNode>> nodes;
  for (int i = 0; i < length; ++i) {
    nodes.emplace_back(new cl_TestNode());
    nodes.back()->m_Value = i;
    nodes.back()->m_Name = "node name number";
    if (i > 0) nodes[static_cast<std::size_t>(i - 1)]->m_spNext = nodes.back();
  }
  cl_SerializeStream out;
  out.SetSerializeFlags(options);
  char const meta[] = "meta";
  out.SetMetaData(meta, 4);
  out.AddSerializeable(*nodes.front());
  std::vector<uint8_t> bytes = SaveBytes(out);
  // With the links cut, each node is held by the vector alone, so they go one at a time and not
  // down the chain.
  for (auto& node : nodes) node->m_spNext = nullptr;
  return bytes;
}

TEST_F(SerializeFaults, DamagedCompressedPartFailsTheLoad) {
  std::vector<uint8_t> const good = SaveChain(0x23, 300);
  std::size_t const zipAt = 4 + 4 + 4 + 4;  // header, version, metadata size and bytes
  // Confirms the computed offset 16 before anything is damaged: 0x78 is the usual first byte of a
  // zlib stream. If the layout in front of the compressed part changes, this stops the test here,
  // instead of letting the header row below damage some other byte.
  ASSERT_EQ(good[zipAt], 0x78);
  struct st_Case {
    char const* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Three ways for inflating to fail. A cut stream ends before its end mark; a changed byte in the
  // middle breaks the coding or the checksum at the end; and zlib wants the first two bytes, read
  // as one number, to be a multiple of 31. For example 0x789C is 996 times 31, while the flipped
  // 0x7863 leaves a remainder of 5.
  std::vector<st_Case> const cases = {
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() * 2 / 3); }},
      {"a damaged byte", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x5A; }},
      {"the zlib header broken", [&](std::vector<uint8_t>& b) { b[zipAt + 1] ^= 0xFF; }},
  };
  for (st_Case const& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    cl_SerializeStream in;
    EXPECT_FALSE(LoadBytes(in, bytes)) << c.what;
    en_StreamingError code;
    std::string text = LastError(in, code);
    EXPECT_EQ(code, kPhase) << c.what;
    EXPECT_EQ(text.rfind("Compressed part is damaged or cut short", 0), 0u)
        << c.what << ": " << text;
    // The metadata lies uncompressed in front of the damaged part, so it is read even though the
    // load fails.
    EXPECT_EQ(in.GetMetaDataSize(), 4u) << c.what;
    cl_TestNode::BreakAll();
  }
}

// Options 39 are 0x27, one bit more than the 0x23 used above, and the layout has an end word
// between header and version. Cutting to 20 bytes leaves nothing but the metadata and what
// precedes it, so a LoadMetaData that tried to go on to the classes would fail here.
TEST_F(SerializeFaults, MetadataAloneAndLegacyHasNone) {
  std::vector<uint8_t> bytes = SaveChain(39, 3);
  bytes.resize(4 + 4 + 4 + 4 + 4);  // header, end word, version, metadata: nothing after
  cl_SerializeStream in;
  cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  unsigned size = 0;
  void const* data = nullptr;
  ASSERT_TRUE(in.LoadMetaData(memory, size, data));
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(data, "meta", 4), 0);
  EXPECT_EQ(in.GetSerializeableCnt(), 0);

  cl_Bytes legacy;
  legacy.Short(0).Int(0).Int(0);
  cl_MemStream old(legacy.Get().data(), static_cast<int>(legacy.Get().size()), false);
  EXPECT_TRUE(in.LoadMetaData(old, size, data));
  // Having no metadata is a success, not an error. `size` and `data` still hold the 4 and the
  // pointer of the first call, so these checks also show that both are overwritten.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(data, nullptr);

  cl_Bytes lying;
  // Claims 2147483647 bytes of metadata with only four behind the size word. The call must fail
  // and give 0, not the claimed size.
  lying.Int(static_cast<int32_t>(0xD0000000u)).Int(1).Int(0x7FFFFFFF).Int(0);
  cl_MemStream liar(lying.Get().data(), static_cast<int>(lying.Get().size()), false);
  EXPECT_FALSE(in.LoadMetaData(liar, size, data));
  EXPECT_EQ(size, 0u);
}

// Counts, sizes and lengths that lie: each is bounded by what the stream holds and reported.
TEST_F(SerializeFaults, CountsThatLieEndInAReportedError) {
  struct st_Case {
    char const* what;
    std::function<void(cl_Bytes&)> build;
    char const* text;  // start of the first error
  };
  // The low bits of the header word choose the parts: with 1 set, member tables follow the
  // classes; with 2 set, records carry a size word; 0xE0000000 has neither. Each row writes sound
  // parts up to the number under test, so that this is the first thing to go wrong. For the class
  // name, 4 bytes of header, 4 of version, 2 of count and 2 of index put it at byte 12.
  std::vector<st_Case> const cases = {
      {"class count",
       [](cl_Bytes& b) { b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(0x7FFF); },
       "Count of classes (32767)"},
      {"class name length",
       [](cl_Bytes& b) {
         b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(1).Short(0).Int(0x7FFFFFF0).Int(0);
       },
       "Stream cut or damaged: the class name at byte 12 cannot be read"},
      {"member table count",
       [](cl_Bytes& b) {
         b.Int(static_cast<int32_t>(0xE0000001u)).Int(1).Short(0).Int(0x12345678).Int(0x7FFFFFFF);
       },
       "Count of member tables (2147483647)"},
      {"member count",
       [](cl_Bytes& b) {
         b.Int(static_cast<int32_t>(0xE0000001u)).Int(1).Short(0).Int(0x12345678).Int(1);
         b.Name("cl_TestNode").Int(0).Int(0x7FFFFFFF).Raw(std::vector<uint8_t>(20, 0));
       },
       "Count of members (2147483647)"},
      {"object count",
       [](cl_Bytes& b) {
         b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(0).Int(0x7FFFFFFF);
       },
       "Count of objects (2147483647)"},
      {"record count",
       [](cl_Bytes& b) {
         b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(0).Int(0).Int(0x7FFFFFFF);
       },
       "Count of object records (2147483647)"},
      {"root count",
       [](cl_Bytes& b) {
         // The short -1 has all 16 bits set, and the root count is read as unsigned, hence 65535
         // in the message and not a negative number.
         b.Int(static_cast<int32_t>(0xE0000000u)).Int(1).Short(0).Int(0).Int(0).Short(-1);
       },
       "Count of roots (65535)"},
      {"metadata size",
       [](cl_Bytes& b) { b.Int(static_cast<int32_t>(0xF0000000u)).Int(1).Int(0x7FFFFFFF); },
       "Metadata block of 2147483647 bytes"},
      {"record size",
       [](cl_Bytes& b) {
         b = build::Begin({"cl_TestNode", "cl_TestPart"}, 0xE0000002u);
         build::Collection(b, {{1, 0}});
         // The record claims far more than the 4 bytes that follow. The expected error is about
         // the root count, the next thing to be read once the record has used up the stream.
         b.Int(1).Int(1).Int(0x7FFFFFFF).Int(5);
       },
       "Stream cut or damaged: the root count"},
  };
  for (st_Case const& c : cases) {
    cl_Bytes bytes;
    c.build(bytes);
    cl_SerializeStream in;
    LoadBytes(in, bytes.Get());
    en_StreamingError code;
    std::string text = LastError(in, code);
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.what << ": " << text;
  }
}

// Every cut of a saved stream and many damaged copies load without a crash, a hang or a leak.
TEST_F(SerializeFaults, TruncatedAndDamagedBytesNeverCrash) {
  // The three option sets give different layouts, with 39 also being compressed and carrying
  // metadata and an end word. The cuts run from 0 bytes to one byte less than the whole, and each
  // of them must fail, since no proper part of a stream counts as complete.
  for (unsigned options : {3u, 8u, 39u}) {
    std::vector<uint8_t> const good = SaveChain(options, 4);
    for (std::size_t length = 0; length < good.size(); ++length) {
      std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
      cl_SerializeStream in;
      EXPECT_FALSE(LoadBytes(in, cut)) << "options " << options << ", cut at " << length;
      cl_TestNode::BreakAll();
    }
    // A fixed seed per option set makes a failing round come back on the next run, since the
    // sequence of mt19937 is laid down by the standard.
    std::mt19937 random(1234 + options);
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> bytes = good;
      // One to four bytes are changed. The XOR value lies in 1 to 255 and is not 0, so each flip
      // alters the byte it hits. The result of the load is not checked, because a changed value
      // inside an object can still be a valid stream.
      int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f)
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      cl_SerializeStream in;
      LoadBytes(in, bytes);
      cl_TestNode::BreakAll();
    }
  }
}

// The lines the stream wrote to the debugger output while `run` ran.
std::vector<std::string> ReportLines(std::function<void()> const& run) {
  // Collects what follows the mark on each reported line and ignores other output. googletest
  // allows one stderr capture at a time, so `run` must not start another, which also means that
  // calls of this helper cannot be nested.
  testing::internal::CaptureStderr();
  run();
  std::string const output = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::string const mark = "cl_SerializeStream Error: ";
  for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at)) {
    at += mark.size();
    // If the last line has no newline, find gives npos, the difference is a very large length, and
    // substr cuts it at the end of the output.
    lines.push_back(output.substr(at, output.find('\n', at) - at));
  }
  return lines;
}

// Header with the compression bit, the version, then `plain` deflated.
std::vector<uint8_t> Compressed(std::vector<uint8_t> const& plain) {
  cl_Bytes bytes;
  bytes.Int(static_cast<int32_t>(0xE0000010u)).Int(1);
  // `size` goes in as the room available, the worst case from compressBound, and comes back as the
  // length used. The buffer is then shortened, so that no unused zeros follow the compressed part.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<uint8_t> zipped(size);
  EXPECT_EQ(compress(zipped.data(), &size, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
  zipped.resize(size);
  bytes.Raw(zipped);
  return bytes.Get();
}

// Zeros read as an empty object part; deflated, a few kilobytes of them claim megabytes.
TEST_F(SerializeFaults, ACompressedPartInflatesOnlyWithinItsBound) {
  struct st_Case {
    int megabytes;
    bool loads;
  };
  // At 128 bytes for each stored byte, the 32 KiB part would be allowed about 4 MiB, but the
  // expected message names 8388608 bytes, 8 MiB: small parts get that much whatever their ratio.
  // So the 4 MiB row passes and the 32 MiB row is stopped at 8 MiB.
  st_Case const cases[] = {
      {4, true},    // a small part may compress very well
      {32, false},  // 32 KiB stored: far past 128 bytes for each
  };
  for (st_Case const& c : cases) {
    std::vector<uint8_t> const bytes = Compressed(std::vector<uint8_t>(c.megabytes << 20, 0));
    cl_SerializeStream in;
    EXPECT_EQ(LoadBytes(in, bytes), c.loads) << c.megabytes << " MiB";
    if (c.loads) continue;
    en_StreamingError code;
    std::string text = LastError(in, code);
    EXPECT_EQ(code, kPhase);
    // The 8 bytes taken off are header and version, which lie in front of the compressed part.
    EXPECT_EQ(text.rfind("Compressed part of " + std::to_string(bytes.size() - 8) +
                             " bytes inflates beyond 8388608 bytes",
                         0),
              0u)
        << text;
  }
}

// One ID given to many objects of the collection: one object is made, one error reported.
TEST_F(SerializeFaults, ARepeatedLinkIDMakesOneObjectAndOneReport) {
  // Large enough to show if work or output grew with the repeats. Each entry is the same pair of
  // ID 7 and class 0, followed by a single data record.
  constexpr int kRepeats = 100000;
  cl_Bytes b = build::Begin({"cl_CoreNode"}, 0xE0000000u);
  b.Int(kRepeats);
  for (int i = 0; i < kRepeats; ++i) b.Int(7).Short(0);
  b.Int(1).Int(7).Int(0).Name("Town").Int(0).Int(0);  // its record: map, name, no slots
  build::Roots(b, {7});

  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  int const before = core->GetNextUniqueID();
  cl_SerializeStream in;
  // Starts as true, so the EXPECT_FALSE below also shows that the load inside the lambda really
  // ran and set it.
  bool loaded = true;
  std::vector<std::string> lines = ReportLines([&] { loaded = LoadBytes(in, b.Get()); });
  // The expected step does not depend on kRepeats: an object made for each entry and then thrown
  // away would have moved the counter by about 100000.
  EXPECT_EQ(core->GetNextUniqueID(), before + 2) << "core nodes made by the load";
  EXPECT_FALSE(loaded);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Class with same id inserted twice cl_CoreNode");
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* town = yarvo::DynamicCast<yarvo::kernel::cl_CoreNode>(in.GetSerializeable(0));
  ASSERT_NE(town, nullptr);
  EXPECT_STREQ(town->GetName(), "Town");
}

// A second data record of one object fails the load: loaded and linked twice, an object could
// keep what its first links made and build a loop that nothing frees.
TEST_F(SerializeFaults, ASecondRecordOfOneObjectIsRefused) {
  // The collection lists object 7 once, so the repeated ID is not caught there; it comes up only
  // when the second record is read. The two names differ, so a second record that was accepted
  // would have changed the object.
  cl_Bytes b = build::Begin({"cl_CoreNode"}, 0xE0000000u);
  b.Int(1).Int(7).Short(0);
  b.Int(2);
  b.Int(7).Int(0).Name("Town").Int(0).Int(0);
  b.Int(7).Int(0).Name("Else").Int(0).Int(0);
  build::Roots(b, {7});

  cl_SerializeStream in;
  bool loaded = true;
  std::vector<std::string> lines = ReportLines([&] { loaded = LoadBytes(in, b.Get()); });
  EXPECT_FALSE(loaded);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Object ID 7 has a second data record");
}

// Each entry of a damaged collection is its own error; the debugger output shows the first of
// them and counts the rest.
TEST_F(SerializeFaults, DebugLinesAreBoundedAndTheRestCounted) {
  // The class table has one entry, index 0, and each collection entry asks for index 9, which
  // gives 10000 separate errors. The first 100 are shown and one closing line counts the other
  // 9900, which makes 101. The error kept for GetLastError is not affected by this limit.
  constexpr int kEntries = 10000;
  cl_Bytes b = build::Begin({"cl_TestNode"}, 0xE0000000u);
  b.Int(kEntries);
  for (int i = 0; i < kEntries; ++i) b.Int(i + 1).Short(9);
  b.Int(0);
  build::Roots(b, {});
  cl_SerializeStream in;
  std::vector<std::string> lines = ReportLines([&] { EXPECT_FALSE(LoadBytes(in, b.Get())); });
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "class '9' not found in class collected map!");
  EXPECT_EQ(lines[99], "class '9' not found in class collected map!");
  EXPECT_EQ(lines[100], std::to_string(kEntries - 100) + " more errors not shown");
  en_StreamingError code;
  EXPECT_EQ(LastError(in, code), "class '9' not found in class collected map!");
  EXPECT_EQ(code, kClass);

  // The bound is per load: the next one shows its lines again.
  lines = ReportLines([&] { LoadBytes(in, b.Get()); });
  EXPECT_EQ(lines.size(), 101u);
}

}  // namespace

// Streams read for a peer report through the peer's gate: stream after bad stream writes no more
// lines than the gate lets through, and the gate counts the rest.
TEST_F(SerializeFaults, APeersBadStreamsWriteOnlyWhatItsGateLetsThrough) {
  std::vector<uint8_t> const bytes =
      SaveWithFaulty([](cl_TestFaulty&) {}, yarvo::kernel::EN_SERIALIZE_CLONE);
  // The gate lives outside the loop while each round has a new stream. The limit within one load
  // starts afresh with each stream and would let all 1000 lines through, so only what the gate
  // remembers between loads can hold them back.
  yarvo::kernel::cl_LineGate gate;
  yarvo::platform::os::testing::SetClock(1000ll * 1000000000);
  std::vector<std::string> const lines = ReportLines([&] {
    for (int i = 0; i < 1000; ++i) {
      cl_SerializeStream in;
      in.SetPeerStream(1 << 20);
      // The scope is made before the load and ends with the round, so the stream's report falls
      // inside it.
      yarvo::kernel::cl_LineGate::cl_Scope scope(gate, 7);
      EXPECT_FALSE(LoadBytes(in, bytes));
    }
  });
  // Put back before the first ASSERT, which would leave the test on failure and pass the set clock
  // on to later tests.
  yarvo::platform::os::testing::UseRealClock();
  ASSERT_EQ(lines.size(), static_cast<size_t>(yarvo::kernel::cl_LineGate::kLinesPerKind));
  EXPECT_EQ(lines[0],
            "A stream from another process names its classes by registration index; refused");
  // Each load reports one line, so lines shown and lines held back must add up to 1000; a line
  // lost without being counted would show here.
  EXPECT_EQ(gate.GetHeldBack(), 1000 - yarvo::kernel::cl_LineGate::kLinesPerKind);
}

// A stream from another process: classes by handle load, classes by this process's registration
// index are refused, and a class table naming a class outside the set, or a compressed part
// past the inflate limit, refuses the whole stream before any object is made.
TEST_F(SerializeFaults, APeerStreamLoadsWholeOrMakesNothing) {
  using st_Allowed = cl_SerializeStream::st_AllowedClass;
  // The flag says whether classes derived from the named one pass too. With true, cl_TestNode lets
  // cl_TestFaulty in; with false it is refused. cl_TestPart has to be listed because the nodes
  // hold such objects.
  std::vector<st_Allowed> const all = {{&cl_TestNode::m_cs, true}, {&cl_TestPart::m_cs, false}};
  std::vector<st_Allowed> const nodesOnly = {{&cl_TestNode::m_cs, false},
                                             {&cl_TestPart::m_cs, false}};
  unsigned const wire = yarvo::kernel::EN_SERIALIZE_WIRE;
  unsigned const zipped = wire | yarvo::kernel::EN_SERIALIZE_COMPRESS;
  struct st_Case {
    char const* what;
    unsigned flags;
    std::vector<st_Allowed> allowed;
    long long inflateLimit;
    char const* error;  // null: loads whole
  };
  // The same graph in each row, so only the flags, the allowed set and the limit decide the
  // outcome. The last row shares its flags with the row that loads and differs only in allowing 16
  // inflated bytes, less than the object part needs.
  std::vector<st_Case> const cases = {
      {"by class handle", wire, all, 1 << 20, nullptr},
      {"by name", yarvo::kernel::EN_SERIALIZE_DEFAULT, all, 1 << 20, nullptr},
      {"compressed within the limit", zipped, all, 1 << 20, nullptr},
      {"by registration index", yarvo::kernel::EN_SERIALIZE_CLONE, all, 1 << 20,
       "A stream from another process names its classes by registration index; refused"},
      {"a class outside the set", wire, nodesOnly, 1 << 20,
       "class 'cl_TestFaulty' is not allowed in this stream"},
      {"compressed past the limit", zipped, all, 16, nullptr},
  };
  for (st_Case const& c : cases) {
    std::vector<uint8_t> bytes = SaveWithFaulty([](cl_TestFaulty&) {}, c.flags);
    std::size_t const before = cl_TestNode::Live().size();
    // A null `error` alone does not mean success: the row with limit 16 has none either, since its
    // message is not compared, and it is told apart by its limit.
    bool const whole = c.error == nullptr && c.inflateLimit > 16;
    {
      cl_SerializeStream in;
      in.LimitClasses(c.allowed);
      in.SetPeerStream(c.inflateLimit);
      EXPECT_EQ(LoadBytes(in, bytes), whole) << c.what;
      if (whole) {
        ASSERT_EQ(in.GetSerializeableCnt(), 3) << c.what;
        EXPECT_EQ(Root(in, 0)->m_Value, 1) << c.what;
        cl_TestNode::BreakAll();
        continue;
      }
      en_StreamingError code;
      std::string const error = LastError(in, code);
      if (c.error) {
        EXPECT_EQ(error, c.error) << c.what;
      }
      // Stricter than for a stream that is merely limited to some classes, where the other objects
      // still load: here there is not even a root, and the number of living nodes is what it was
      // before the load.
      EXPECT_EQ(in.GetSerializeableCnt(), 0) << c.what;
      EXPECT_EQ(cl_TestNode::Live().size(), before) << c.what << ": nothing was made";
    }
  }
}

// The build check: one value for one class table, another once a class is added.
TEST(ClassTableHash, FollowsTheRegisteredClasses) {
  uint64_t const before = yarvo::cl_ClassRegistrar::GetClassTableHash();
  EXPECT_EQ(yarvo::cl_ClassRegistrar::GetClassTableHash(), before);
  // A static inside a function is constructed when control first reaches it, so `before` was taken
  // without this class. It then lives until the program ends, beyond the body of this test.
  static yarvo::st_ObjectCreateStruct const extra("cl_OnlyInAnotherBuild", nullptr, nullptr, 1);
  EXPECT_NE(yarvo::cl_ClassRegistrar::GetClassTableHash(), before);
}

// A stream limited to some classes refuses records of every other class before making them;
// links to a refused object read as null and the rest loads. Derived classes pass only where
// the limit says so.
TEST_F(SerializeFaults, ALimitedStreamMakesOnlyItsAllowedClasses) {
  using st_Allowed = cl_SerializeStream::st_AllowedClass;
  st_Allowed const kPart = {&cl_TestPart::m_cs, false};  // the member objects every node holds
  struct st_Case {
    char const* what;
    std::vector<st_Allowed> allowed;
    bool faultyLoads;
  };
  // An empty set means no limit, not that nothing is allowed. The second and third rows differ
  // only in the flag for derived classes, and the last reaches the same result as the third by
  // naming cl_TestFaulty itself.
  std::vector<st_Case> const cases = {
      {"no limit", {}, true},
      {"the class alone", {{&cl_TestNode::m_cs, false}, kPart}, false},
      {"the class and its derived ones", {{&cl_TestNode::m_cs, true}, kPart}, true},
      {"both named", {{&cl_TestNode::m_cs, false}, {&cl_TestFaulty::m_cs, false}, kPart}, true},
  };
  for (st_Case const& c : cases) {
    std::vector<uint8_t> bytes = SaveWithFaulty([](cl_TestFaulty&) {});
    std::size_t before = cl_TestNode::Live().size();
    {
      cl_SerializeStream in;
      in.LimitClasses(c.allowed);
      EXPECT_EQ(LoadBytes(in, bytes), c.faultyLoads) << c.what;
      if (!c.faultyLoads) {
        en_StreamingError code;
        EXPECT_EQ(LastError(in, code), "class 'cl_TestFaulty' is not allowed in this stream")
            << c.what;
        EXPECT_EQ(code, kClass) << c.what;
        // A and B were made and F was not, hence 2 more than before. An F that was made first and
        // then dropped from the links could still be among the living nodes and give 3.
        EXPECT_EQ(cl_TestNode::Live().size(), before + 2)
            << c.what << ": the refused record made nothing";
      }
      cl_TestNode* a = Root(in, 0);
      ASSERT_NE(a, nullptr) << c.what;
      EXPECT_EQ(a->m_spNext != nullptr, c.faultyLoads) << c.what;
      ASSERT_NE(a->m_spOther, nullptr) << c.what;
      cl_TestNode::BreakAll();
    }
  }
}
