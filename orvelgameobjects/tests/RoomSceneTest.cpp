// What a room puts into its scene: the ".sco" entries read through the kernel stream (and what
// such a stream may not make), the night weight of the time of day, the names of upgrade
// objects, and the scripted animations' start, stop and playback times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "BuildingFixture.h"
#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Room.h"
#include "services/MemStream.h"

namespace buildingtest {
namespace {

using Entry = cl_Room::st_SceneEntry;

// The bytes of a stream holding `root` as its object 0.
std::vector<unsigned char> StreamBytes(kernel::cl_Serializeable& root) {
  kernel::cl_SerializeStream stream;
  stream.AddSerializeable(root);
  services::cl_MemStream memory;
  EXPECT_TRUE(stream.Save(memory));
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

cl_SmartPointer<kernel::cl_CoreNode> Child(kernel::cl_CoreNode& root, char const* name) {
  cl_SmartPointer<kernel::cl_CoreNode> child = new kernel::cl_CoreNode(name);
  root.AddChild(*child);
  return child;
}

// A scene's list: two point lights (one without "Range"), a directional light, a sound source
// and a chair.
cl_SmartPointer<kernel::cl_CoreNode> SceneList() {
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("Scene");
  auto lamp = Child(*root, "PointLight");
  lamp->SetValueInt("Range", 250);
  drawcore::cl_VectorProperty::SetValueVector(*lamp, "Pos", {1, 2, 3});
  auto candle = Child(*root, "PointLight");
  drawcore::cl_VectorProperty::SetValueVector(*candle, "Pos", {4, 5, 6});
  auto sun = Child(*root, "DirLight");
  drawcore::cl_VectorProperty::SetValueVector(*sun, "Rot", {10, 20, 30});
  auto sound = Child(*root, "SoundSource");
  sound->SetValueInt("AssignedSound", 1450);
  drawcore::cl_VectorProperty::SetValueVector(*sound, "Pos", {7, 8, 9});
  auto chair = Child(*root, "Chair");
  chair->SetValueString("FileName", "Objects/Indoor/chair.nif");
  drawcore::cl_VectorProperty::SetValueVector(*chair, "Pos", {-1, 0, 1});
  drawcore::cl_VectorProperty::SetValueVector(*chair, "Rot", {0, 90, 0});
  return root;
}

bool Read(std::vector<unsigned char> const& bytes, std::vector<Entry>& out) {
  services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  return cl_Room::ReadSceneEntries(memory, out);
}

class RoomScene : public BuildingFixture {};

TEST_F(RoomScene, AScoStreamGivesItsEntriesInOrderWithTheirDefaults) {
  cl_SmartPointer<kernel::cl_CoreNode> root = SceneList();
  std::vector<Entry> entries;
  ASSERT_TRUE(Read(StreamBytes(*root), entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_STREQ(entries[0].m_Name.GetBuffer(), "PointLight");
  EXPECT_EQ(entries[0].m_Range, 250);
  EXPECT_EQ(entries[0].m_Pos, services::cl_Vector3(1, 2, 3));
  EXPECT_EQ(entries[1].m_Range, 1000) << "a point light without \"Range\"";
  EXPECT_STREQ(entries[2].m_Name.GetBuffer(), "DirLight");
  EXPECT_EQ(entries[2].m_Rot, services::cl_Vector3(10, 20, 30));
  EXPECT_EQ(entries[2].m_Pos, services::cl_Vector3(0, 0, 0)) << "absent vectors are zero";
  EXPECT_EQ(entries[3].m_AssignedSound, 1450);
  EXPECT_EQ(entries[3].m_Pos, services::cl_Vector3(7, 8, 9));
  EXPECT_FALSE(entries[3].m_bHasFileName);
  EXPECT_TRUE(entries[4].m_bHasFileName);
  EXPECT_STREQ(entries[4].m_FileName.GetBuffer(), "Objects/Indoor/chair.nif");
  EXPECT_EQ(entries[4].m_Rot, services::cl_Vector3(0, 90, 0));
}

// Only plain nodes, property holders and properties may come out of a ".sco" stream; object 0
// must be a node; a cut or empty stream gives nothing.
TEST_F(RoomScene, AScoStreamMakesNothingButNodesAndProperties) {
  std::vector<Entry> entries;
  cl_SmartPointer<kernel::cl_CoreNode> root = SceneList();
  // A game object among the entries: the stream is refused whole.
  cl_SmartPointer<playcore::cl_SimObject> intruder = new playcore::cl_SimObject();
  intruder->SetName("PointLight");
  root->AddChild(*intruder);
  EXPECT_FALSE(Read(StreamBytes(*root), entries));
  EXPECT_TRUE(entries.empty());

  cl_SmartPointer<kernel::cl_PropertyHolder> holder = new kernel::cl_PropertyHolder();
  holder->SetValueInt("Range", 3);
  EXPECT_FALSE(Read(StreamBytes(*holder), entries)) << "object 0 is no node";

  std::vector<unsigned char> bytes = StreamBytes(*SceneList());
  for (size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<unsigned char> const part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(Read(part, entries)) << cut;
    EXPECT_TRUE(entries.empty());
  }
}

// The file: "Scenes/" + the scene file with ".nif" replaced by ".sco", read from the data root;
// a scene name that would leave it is refused.
TEST_F(RoomScene, TheScoFileLiesBesideTheSceneUnderScenes) {
  EXPECT_STREQ(cl_Room::SceneObjectsFile("rooms/tavern.nif").GetBuffer(), "Scenes/rooms/tavern.sco");
  std::vector<unsigned char> const bytes = StreamBytes(*SceneList());
  std::filesystem::create_directories(m_Root / "data" / "Scenes" / "rooms");
  std::ofstream(m_Root / "data" / "Scenes" / "rooms" / "tavern.sco", std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::vector<Entry> entries;
  EXPECT_TRUE(cl_Room::LoadSceneEntries("rooms/tavern.nif", entries));
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_FALSE(cl_Room::LoadSceneEntries("rooms/missing.nif", entries));
  EXPECT_TRUE(entries.empty());
  for (char const* outside : {"../rooms/tavern.nif", "/rooms/tavern.nif", "c:rooms/tavern.nif", ""}) {
    EXPECT_FALSE(cl_Room::LoadSceneEntries(outside, entries)) << outside;
  }
}

// The night weight of the sun factor: day 0, night 1, ramps at dusk and dawn, held to [0, 1].
TEST_F(RoomScene, TheNightWeightFollowsTheSunFactor) {
  struct st_Case {
    float sun, weight;
  };
  for (st_Case const& c : {st_Case{0.5f, 0.0f}, st_Case{-0.1f, 1.0f}, st_Case{1.1f, 1.0f}, st_Case{3.0f, 1.0f},
                           st_Case{-0.05f, 0.75f}, st_Case{0.0f, 0.5f}, st_Case{0.1f, 0.0f}, st_Case{1.0f, 0.5f},
                           st_Case{-2.0f, 1.0f}}) {
    EXPECT_NEAR(cl_Room::NightWeight(c.sun), c.weight, 1e-6f) << c.sun;
  }
}

TEST_F(RoomScene, UpgradeObjectsAreNamedUPlusTheNameOrTheNameWithoutItsHash) {
  EXPECT_STREQ(cl_Room::UpgradeObjectName("Oven").GetBuffer(), "U_Oven");
  EXPECT_STREQ(cl_Room::UpgradeObjectName("#Kiln").GetBuffer(), "Kiln");
  EXPECT_STREQ(cl_Room::UpgradeObjectName(nullptr).GetBuffer(), "");
}

// A room whose animation clock the test sets.
class cl_ClockedRoom : public cl_Room {
 public:
  void SetClock(float clock) { m_fAnimationClock = clock; }
};

// Stop then start resumes where the animation stood; a time set on a new name makes a running
// entry whose playback is that time; a stop of a new name stands at 0.
TEST_F(RoomScene, AnimationsConvertBetweenStartTimeAndPlaybackPosition) {
  cl_SmartPointer<cl_ClockedRoom> room = new cl_ClockedRoom();
  auto entry = [&](char const* name) -> cl_Room::st_AnimationEntry const& {
    for (auto const& e : room->GetAnimationEntries()) {
      if (e->m_Name == kernel::cl_String(name)) return *e;
    }
    static cl_Room::st_AnimationEntry none;
    ADD_FAILURE() << name;
    return none;
  };
  room->SetClock(10.0f);
  room->StartAnimation("mill");
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 10.0f);
  room->SetClock(14.0f);
  room->StopAnimation("mill");
  EXPECT_TRUE(entry("mill").m_bStopped);
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 4.0f) << "stands at 4 s of playback";
  room->SetClock(30.0f);
  room->StartAnimation("mill");
  EXPECT_FALSE(entry("mill").m_bStopped);
  EXPECT_FLOAT_EQ(30.0f - entry("mill").m_fTime, 4.0f) << "resumes at 4 s";
  room->SetAnimationTime("mill", 1.0f);
  EXPECT_FLOAT_EQ(entry("mill").m_fTime, 29.0f);

  room->SetAnimationTime("wheel", 2.5f);
  EXPECT_FALSE(entry("wheel").m_bStopped);
  EXPECT_FLOAT_EQ(30.0f - entry("wheel").m_fTime, 2.5f);
  room->StopAnimation("bell");
  EXPECT_TRUE(entry("bell").m_bStopped);
  EXPECT_FLOAT_EQ(entry("bell").m_fTime, 0.0f);
  room->SetAnimationTime("bell", 6.0f);
  EXPECT_FLOAT_EQ(entry("bell").m_fTime, 6.0f) << "a stopped entry stands at the time";
  EXPECT_EQ(room->GetAnimationEntries().size(), 3u);
}

}  // namespace
}  // namespace buildingtest
