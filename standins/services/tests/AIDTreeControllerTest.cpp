// The channel "Tree": a tool reads core nodes by path; answers are bounded, a bad or missing path
// is answered, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIDTestClient.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "services/AIDTreeController.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::services;

namespace {

using yarvo::services::testing::ReadStreamText;

// The answer read back the way a tool reads it.
struct st_Answer {
  struct st_Child {
    std::string name, className;
    int children = 0, properties = 0;
  };
  struct st_Prop {
    std::string name;
    int kind = 0;
    std::string value;
  };
  int status = -1;
  std::string program, path, className;
  int children = 0, properties = 0;
  std::vector<st_Child> childList;
  std::vector<st_Prop> propList;
  bool whole = false;  // every byte read, nothing left over
};

// Reads the fields in the order the answer holds them: status byte, program, path, class name,
// child total, number of children listed, those children, then property total, number listed,
// those properties. Total and listed number are separate fields, so a cut list still tells how
// many there are. A change in the answer's layout must be made here in the same order.
st_Answer Decode(std::string const& bytes) {
  st_Answer answer;
  cl_MemStream in(reinterpret_cast<unsigned char const*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  // Read as one byte and widened to int afterwards, so that a failed comparison prints a number
  // and not a character.
  unsigned char status = 0;
  in >> status;
  answer.status = status;
  answer.program = ReadStreamText(in);
  answer.path = ReadStreamText(in);
  answer.className = ReadStreamText(in);
  int listed = 0;
  in >> answer.children >> listed;
  // The listed number comes from the answer itself, so the loop also ends once the stream has
  // failed; a broken number then cannot add entries without end.
  for (int i = 0; i < listed && !in.HasFailed(); ++i) {
    st_Answer::st_Child child;
    child.name = ReadStreamText(in);
    child.className = ReadStreamText(in);
    in >> child.children >> child.properties;
    answer.childList.push_back(child);
  }
  in >> answer.properties >> listed;
  for (int i = 0; i < listed && !in.HasFailed(); ++i) {
    st_Answer::st_Prop prop;
    prop.name = ReadStreamText(in);
    unsigned char kind = 0;
    in >> kind;
    prop.kind = kind;
    prop.value = ReadStreamText(in);
    answer.propList.push_back(prop);
  }
  // A missing field makes the stream fail and a surplus one leaves bytes behind, so both kinds of
  // layout mismatch clear this flag.
  answer.whole = !in.HasFailed() && in.GetBytesLeft() == 0;
  return answer;
}

// Calls the controller directly, without a connection. The length goes along with the pointer, so
// an empty path and one with a NUL inside reach it unchanged.
st_Answer Ask(std::string const& path) {
  std::string bytes;
  cl_AIDTreeController::BuildAnswer(reinterpret_cast<unsigned char const*>(path.data()),
                                    path.size(), bytes);
  return Decode(bytes);
}

// Gives each test the same small tree: \AidTree with Alpha in slot 0, nothing in slot 1 and Beta
// in slot 2, where Alpha has the child Leaf and four properties. TearDown undoes the steps of
// SetUp in reverse order.
class AIDTreeController : public yarvo::services::testing::AIDNetworkFixture {
 protected:
  void SetUp() override {
    AIDNetworkFixture::SetUp();
    ASSERT_TRUE(cl_AIDTreeController::Startup("TestProgram"));
    m_Top = new kernel::cl_CoreNode("AidTree");
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_Top, "\\AidTree"));
    auto* alpha = new kernel::cl_CoreNode("Alpha");
    alpha->SetValueInt("Count", 7);
    alpha->SetValueString("Label", "hi");
    alpha->SetValueFloat("Speed", 2.5f);
    // The UTF-16 text "été"; the answer is expected to carry it as the UTF-8 bytes C3 A9 74 C3 A9.
    alpha->SetValueUnicodeString("Wide", u"\u00e9t\u00e9");
    m_Top->AddChild(*alpha);
    alpha->AddChild(*new kernel::cl_CoreNode("Leaf"));
    m_Top->SetChildAt(nullptr, 1);  // an empty slot is not listed
    // Beta sits behind the gap, so its slot is 2 but its place in the answer's list is 1.
    m_Top->SetChildAt(new kernel::cl_CoreNode("Beta"), 2);
  }
  void TearDown() override {
    // Unregistering needs the node, which m_Top still holds here; the pointer lets go only when
    // the fixture object is destroyed, after TearDown.
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_Top);
    cl_AIDTreeController::Shutdown();
    AIDNetworkFixture::TearDown();
  }

  cl_SmartPointer<kernel::cl_CoreNode> m_Top;
};

TEST_F(AIDTreeController, ToolReadsAnExistingAndAMissingNode) {
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));

  std::string const top = "\\aidtree";  // names compare without regard to case
  ASSERT_TRUE(client.SendFrame(2, "Tree", top.data(), top.size()));
  std::string body;
  ASSERT_TRUE(ReceiveOn(client, "Tree", body));
  st_Answer answer = Decode(body);
  EXPECT_TRUE(answer.whole);
  EXPECT_EQ(answer.status, cl_AIDTreeController::EN_TREE_FOUND);
  EXPECT_EQ(answer.program, "TestProgram");
  // The path comes back as it was asked, in lower case, not as the node was registered.
  EXPECT_EQ(answer.path, top);
  EXPECT_EQ(answer.className, "cl_CoreNode");
  // Two, not three: the total leaves out the empty slot as well. The assertion also guards the
  // indexing below.
  ASSERT_EQ(answer.children, 2);
  ASSERT_EQ(answer.childList.size(), 2u);
  EXPECT_EQ(answer.childList[0].name, "Alpha");
  EXPECT_EQ(answer.childList[0].children, 1);
  // A child's entry carries only the number of its properties; their values take a request for the
  // child's own path, as made next.
  EXPECT_EQ(answer.childList[0].properties, 4);
  EXPECT_EQ(answer.childList[1].name, "Beta");
  EXPECT_EQ(answer.properties, 0);

  std::string const alpha = "\\AidTree\\Alpha";
  ASSERT_TRUE(client.SendFrame(2, "Tree", alpha.data(), alpha.size()));
  ASSERT_TRUE(ReceiveOn(client, "Tree", body));
  answer = Decode(body);
  EXPECT_TRUE(answer.whole);
  ASSERT_EQ(answer.propList.size(), 4u);
  // The order is part of the check. It is both the order in which SetUp sets the values and the
  // alphabetical one, so the test does not tell these two apart. A float is written with six
  // decimals.
  struct {
    char const* name;
    int kind;
    char const* value;
  } const expected[] = {
      {"Count", 1, "7"},
      {"Label", 2, "hi"},
      {"Speed", 4, "2.500000"},
      {"Wide", 5, "\xC3\xA9t\xC3\xA9"},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(answer.propList[i].name, expected[i].name);
    EXPECT_EQ(answer.propList[i].kind, expected[i].kind);
    EXPECT_EQ(answer.propList[i].value, expected[i].value);
  }

  std::string const missing = "\\AidTree\\Nowhere";
  ASSERT_TRUE(client.SendFrame(2, "Tree", missing.data(), missing.size()));
  ASSERT_TRUE(ReceiveOn(client, "Tree", body));
  answer = Decode(body);
  EXPECT_TRUE(answer.whole);
  EXPECT_EQ(answer.status, cl_AIDTreeController::EN_TREE_MISSING);
  EXPECT_EQ(answer.path, missing);
  EXPECT_EQ(answer.children, 0);
  // A missing node is an ordinary answer on the channel, so the connection has to outlive it.
  EXPECT_TRUE(m_Network->IsConnected());
}

TEST_F(AIDTreeController, BadRequestsAreRefusedAndAnswersBounded) {
  struct {
    // A std::string, since one path holds a NUL: its 15 characters are 8 for \AidTree, the NUL and
    // 6 for \Alpha. Without the explicit length it would end at the NUL and name an existing node.
    // The last path is a backslash and ms_MaxPath letters, one character over the limit.
    std::string path;
    int status;
  } const cases[] = {
      {"", cl_AIDTreeController::EN_TREE_FOUND},  // the root
      {"\\", cl_AIDTreeController::EN_TREE_FOUND},
      {"AidTree", cl_AIDTreeController::EN_TREE_REFUSED},  // not absolute
      {std::string("\\AidTree\0\\Alpha", 15), cl_AIDTreeController::EN_TREE_REFUSED},
      {"\\" + std::string(cl_AIDTreeController::ms_MaxPath, 'x'),
       cl_AIDTreeController::EN_TREE_REFUSED},
  };
  for (auto const& c : cases) {
    // Cut to 20 characters, as the longest path would swamp the message.
    SCOPED_TRACE(c.path.substr(0, 20));
    st_Answer const answer = Ask(c.path);
    EXPECT_TRUE(answer.whole);
    EXPECT_EQ(answer.status, c.status);
    // The echo is bounded for refused paths too, so an over-long request is not sent back in full.
    EXPECT_LE(answer.path.size(), cl_AIDTreeController::ms_MaxPath);
  }

  // More children and properties than an answer lists, with over-long names and values.
  auto* crowd = new kernel::cl_CoreNode("Crowd");
  m_Top->AddChild(*crowd);
  for (int i = 0; i < 300; ++i) {
    // Names are 201 to 203 characters long, 200 letters and the number, and the values have 2000,
    // so the cuts to ms_MaxName and ms_MaxValue can be seen in the first entry of each list.
    crowd->AddChild(*new kernel::cl_CoreNode((std::string(200, 'n') + std::to_string(i)).c_str()));
    crowd->SetValueString(("p" + std::to_string(i)).c_str(), std::string(2000, 'v').c_str());
  }
  st_Answer const answer = Ask("\\AidTree\\Crowd");
  EXPECT_TRUE(answer.whole);
  // The total stays the true 300 while the list stops at ms_MaxEntries, which is how a tool can
  // tell that entries were left out.
  EXPECT_EQ(answer.children, 300);
  EXPECT_EQ(answer.childList.size(), size_t(cl_AIDTreeController::ms_MaxEntries));
  EXPECT_EQ(answer.childList[0].name.size(), cl_AIDTreeController::ms_MaxName);
  EXPECT_EQ(answer.properties, 300);
  EXPECT_EQ(answer.propList.size(), size_t(cl_AIDTreeController::ms_MaxEntries));
  EXPECT_EQ(answer.propList[0].value.size(), cl_AIDTreeController::ms_MaxValue);
}

}  // namespace
