#include <algorithm>
#include <cstring>
#include <tuple>

#include "PathFinderFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace pathtest {
namespace {

using yarvo::playcore::cl_PathNavmeshNode;
using yarvo::playcore::cl_PathNavMeshSegment;
using yarvo::playcore::cl_PathSegmentCaretaker;

using worldsave::LoadWorld;
using worldsave::SaveWorld;

class PathSave : public FinderWorld {
 protected:
  std::vector<std::string> Rows() {
    auto rows = OpenRows(64, 64);
    for (int y = 0; y < 56; ++y) rows[static_cast<size_t>(y)][33] = '#';
    return rows;
  }
  // The maps and patterns a game sets up again after loading: they are not in the savegame.
  void SetUpMaps(cl_PathFinder& finder, cl_SimWorld& world) {
    finder.InformAboutTerrain(m_spScene, &world);
    for (int patternID : {0, 7}) {
      cl_PathTerrainTypePreferencePattern* pattern = finder.GetPrefPattern(patternID);
      pattern->SetFactor(1, 1.0f);
      pattern->SetFactor(12, 0.0f);
    }
    cl_PathTerrainTypeInfo* info = finder.CreateTerrainTypeInfo("BITMAPm1.bmp", 1);
    ASSERT_NE(info, nullptr);
    info->GetMap()->AllowSegmenting(true);
  }
  // The path finder of a world loaded from `bytes`, null when the load or the finder failed;
  // `loaded` keeps the world for the caller, who exits it.
  static cl_PathFinder* LoadFinder(std::vector<unsigned char> const& bytes,
                                   yarvo::cl_SmartPointer<cl_SimWorld>& loaded) {
    bool ok = false;
    loaded = LoadWorld(bytes, &ok);
    EXPECT_TRUE(ok);
    if (!ok || !loaded) return nullptr;
    return yarvo::DynamicCast<cl_PathFinder>(loaded->GetPathFinder());
  }
};

TEST_F(PathSave, FinderSessionsAndMeshRoundTrip) {
  AddMap(1, Rows(), true);
  cl_PathSegmentCaretaker* caretaker = m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false);
  ASSERT_TRUE(caretaker && caretaker->PreCalculateSegmentNodeWeight(1, 0));
  // One session searching after a delivered leg it is walking, one finished.
  auto walking = Path(1, {2, 2}, 1, {60, 3}, 3000);
  auto done = Path(1, {40, 40}, 1, {40, 50}, 3000);
  m_pFinder->Update();
  ASSERT_EQ(done->GetState(), EN_PATHSTATE_FINISHED);
  en_PathProcessingState state = EN_PATHSTATE_IDLE;
  int map = 1;
  cl_Vector3 position;
  std::vector<Cell> points;
  // Legs are walked until one of more than four points arrives.
  for (int frame = 0; frame < 20; ++frame) {
    ASSERT_EQ(walking->GetState(), EN_PATHSTATE_PARTIAL);
    walking->GetPoints(points, false);
    if (points.size() > 4) break;
    while (walking->GetNextPathElement(state, map, position, false),
           state == EN_PATHSTATE_NEXT_ELEMENT) {
    }
    m_pFinder->Update();
  }
  ASSERT_GT(points.size(), 4u);
  for (int i = 0; i < 3; ++i) walking->GetNextPathElement(state, map, position, false);
  ASSERT_EQ(walking->ResumeProcessing(-1), EN_PATHSTATE_PROCESSING);

  auto const bytes = SaveWorld(*m_spWorld);
  yarvo::cl_SmartPointer<cl_SimWorld> loaded;
  auto* finder = LoadFinder(bytes, loaded);
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(SaveWorld(*loaded), bytes);

  // Sessions by their numbers, with their states and points.
  auto const& sessions = st_PathFinderTesting::Sessions(*finder);
  ASSERT_EQ(sessions.size(), 2u);
  cl_SmartPointer<cl_PathSession> again = sessions.begin()->second;
  cl_SmartPointer<cl_PathSession> finished = std::next(sessions.begin())->second;
  EXPECT_EQ(finished->GetState(), EN_PATHSTATE_FINISHED);
  std::vector<Cell> before, after;
  done->GetPoints(before, false);
  finished->GetPoints(after, false);
  EXPECT_EQ(after, before);

  // The mesh: same segments, nodes and links (by position), weights kept.
  cl_PathSegmentCaretaker* copy = finder->GetCaretaker("BITMAPm1.bmp", 0, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSegmentCount(), caretaker->GetSegmentCount());
  for (int y = 0; y < 64; y += 16) {
    for (int x = 0; x < 64; x += 16) {
      cl_PathNavMeshSegment* a = caretaker->GetSegment(x, y);
      cl_PathNavMeshSegment* b = copy->GetSegment(x, y);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->GetLinkCnt(), b->GetLinkCnt());
      for (int n = 0; n < a->GetLinkCnt(); ++n) {
        cl_PathNavmeshNode* na = a->GetLink(n);
        cl_PathNavmeshNode* nb = b->GetLink(n);
        EXPECT_EQ(nb->GetMovementFactor(), 0.0f);
        ASSERT_EQ(na->GetLinkCount(), nb->GetLinkCount());
        for (int k = 0; k < na->GetLinkCount(); ++k) {
          Cell pa, pb;
          ASSERT_TRUE(na->GetLinkPos(k, pa) && nb->GetLinkPos(k, pb));
          EXPECT_EQ(pa, pb);
          EXPECT_EQ(na->GetLink(k)->m_fCost, nb->GetLink(k)->m_fCost);
        }
      }
    }
  }

  // After the set-up the searching session goes on where it stood, as the one never saved:
  // the same priority, state and points after each Update.
  SetUpMaps(*finder, *loaded);
  for (int update = 0; update < 3; ++update) {
    m_pFinder->Update();
    finder->Update();
    EXPECT_EQ(again->GetPriority(), walking->GetPriority()) << update;
    EXPECT_EQ(again->GetCurrentMapID(), walking->GetCurrentMapID()) << update;
    ASSERT_EQ(again->GetState(), walking->GetState()) << update;
    std::vector<Cell> expected;
    walking->GetPoints(expected, false);
    again->GetPoints(points, false);
    EXPECT_EQ(points, expected) << update;
    EXPECT_EQ(again->GetElementIndex(), walking->GetElementIndex()) << update;
    if (walking->GetState() != EN_PATHSTATE_PARTIAL) break;
    while (walking->GetNextPathElement(state, map, position, false),
           state == EN_PATHSTATE_NEXT_ELEMENT) {
    }
    while (again->GetNextPathElement(state, map, position, false),
           state == EN_PATHSTATE_NEXT_ELEMENT) {
    }
  }
  loaded->Exit();
}

TEST_F(PathSave, DamagedRecordsFailTheLoadAndStrayLinksAreDropped) {
  AddMap(1, Rows(), true);
  ASSERT_NE(m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false), nullptr);
  auto session = Path(1, {2, 2}, 1, {60, 3}, 3000);
  // Uncompressed, so that fields can be changed in place.
  auto const bytes = SaveWorld(*m_spWorld, yarvo::kernel::EN_SERIALIZE_MEMBERTABLES |
                                               yarvo::kernel::EN_SERIALIZE_OBJECTSIZES);
  // The fill-map side 16 follows each segment's position; a session's transition count
  // follows its current target. Each changed alone fails the load with a line.
  auto find = [&bytes](std::vector<unsigned char> const& pattern) {
    for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
      if (std::equal(pattern.begin(), pattern.end(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(i)))
        return i;
    }
    return bytes.size();
  };
  // Segment (16, 0): x 16, y 0, side 16.
  size_t const side = find({16, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0});
  ASSERT_LT(side, bytes.size());
  struct st_Case {
    char const* what;
    size_t at;
    std::vector<unsigned char> value;
    char const* line;
  } const cases[] = {
      {"side", side + 8, {17, 0, 0, 0}, "fill map side"},
      {"node count", side + 12 + 256, {0xff, 0xff, 0, 0}, "node count"},
      {"link records", side + 12 + 256 + 4 + 28, {0xff, 0xff, 0, 0}, "link count"},
  };
  for (auto const& c : cases) {
    yarvo::services::cl_LogCapture log;
    auto damaged = bytes;
    std::copy(c.value.begin(), c.value.end(), damaged.begin() + static_cast<std::ptrdiff_t>(c.at));
    bool ok = true;
    auto loaded = LoadWorld(damaged, &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, c.line)) << c.what;
    if (loaded) loaded->Exit();
  }
  // A link to a node ID the mesh does not have loads as no link, and so does the way back.
  auto damaged = bytes;
  size_t const firstLink = side + 12 + 256 + 4 + 32;
  for (size_t i = 0; i < 4; ++i) damaged[firstLink + i] = i < 3 ? 0xff : 0x7f;
  yarvo::cl_SmartPointer<cl_SimWorld> loaded;
  auto* finder = LoadFinder(damaged, loaded);
  cl_PathSegmentCaretaker* mesh = finder ? finder->GetCaretaker("BITMAPm1.bmp", 0, true) : nullptr;
  ASSERT_NE(mesh, nullptr);
  cl_PathNavmeshNode* node = mesh->GetSegment(16, 0)->GetLink(0);
  ASSERT_GT(node->GetLinkCount(), 0);
  EXPECT_EQ(node->GetLink(0)->m_pNode, nullptr);
  for (int i = 1; i < node->GetLinkCount(); ++i) EXPECT_NE(node->GetLink(i)->m_pNode, nullptr) << i;
  loaded->Exit();
}

// Links are saved by node ID: the segment's ordinal in key order × 65536 + the node's index.
TEST_F(PathSave, LinksAreSavedByOrdinalAndIndex) {
  AddMap(1, Rows(), true);
  ASSERT_NE(m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false), nullptr);
  auto const bytes = SaveWorld(*m_spWorld, yarvo::kernel::EN_SERIALIZE_MEMBERTABLES |
                                               yarvo::kernel::EN_SERIALIZE_OBJECTSIZES);
  std::vector<unsigned char> node;
  for (int32_t v : {3,       // direction: the left side
                    16, 0,   // end cell
                    1,       // fill ID
                    4,       // link count
                    16, 15,  // start cell
                    4}) {    // link records
    yarvo::platform::os::AppendLE(node, static_cast<uint32_t>(v), 4);
  }
  // The left portal of segment (16, 0), the second in key order: linked across to the right
  // portal of segment (0, 0) (node 1 of ordinal 0) before its own region's nodes 0, 1 and 2.
  auto const at = std::search(bytes.begin(), bytes.end(), node.begin(), node.end());
  ASSERT_NE(at, bytes.end());
  auto const links = static_cast<size_t>(at - bytes.begin()) + node.size();
  ASSERT_LE(links + 4 * 12, bytes.size());
  std::vector<uint32_t> ids;
  for (size_t k = 0; k < 4; ++k)
    ids.push_back(yarvo::platform::os::GetLE32(&bytes[links + 12 * k]));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 65536, 65537, 65538}));
}

// A finder of class version 0 kept nothing of its own: it loads without sessions or meshes.
TEST_F(PathSave, AFinderOfVersion0ReadsNothingMore) {
  AddMap(1, Rows(), true);
  ASSERT_NE(m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false), nullptr);
  auto session = Path(1, {2, 2}, 1, {60, 3}, 3000);
  uint32_t const current = cl_PathFinder::m_cs.m_ClassVersion;
  cl_PathFinder::m_cs.m_ClassVersion = 0;
  auto const old = SaveWorld(*m_spWorld);
  cl_PathFinder::m_cs.m_ClassVersion = current;
  yarvo::cl_SmartPointer<cl_SimWorld> loaded;
  auto* finder = LoadFinder(old, loaded);
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(st_PathFinderTesting::Sessions(*finder).empty());
  EXPECT_EQ(finder->GetCaretaker("BITMAPm1.bmp", 0, true), nullptr);
  loaded->Exit();
}

// A session record of class version 1 ends with the end position's x and z: its height loads
// as 0, and everything after it still lines up.
TEST_F(PathSave, ASessionOfVersion1LoadsItsEndHeightAs0) {
  AddMap(1, Rows());
  cl_Vector3 const end = At(1, {60, 3}) + cl_Vector3(0, 123.5f, 0);
  cl_SmartPointer<cl_PathSession> session = m_pFinder->CreatePath(7, At(1, {2, 2}), 1, end, 1, 0);
  ASSERT_TRUE(session);
  // Without record sizes a record can lose bytes in place: the height after x and z goes. An
  // older writer kept no search steps either: the session is saved without its search.
  session->CleanUp(true);
  unsigned const plain = yarvo::kernel::EN_SERIALIZE_MEMBERTABLES;
  uint32_t const current = cl_PathSession::m_cs.m_ClassVersion;
  cl_PathSession::m_cs.m_ClassVersion = 1;
  auto old = SaveWorld(*m_spWorld, plain);
  cl_PathSession::m_cs.m_ClassVersion = current;
  std::vector<unsigned char> endBytes;
  for (float v : {end.x, end.z, end.y}) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    yarvo::platform::os::AppendLE(endBytes, bits, 4);
  }
  auto const at = std::search(old.begin(), old.end(), endBytes.begin(), endBytes.end());
  ASSERT_NE(at, old.end());
  old.erase(at + 8, at + 12);

  yarvo::cl_SmartPointer<cl_SimWorld> loaded;
  auto* finder = LoadFinder(old, loaded);
  ASSERT_NE(finder, nullptr);
  auto const& sessions = st_PathFinderTesting::Sessions(*finder);
  ASSERT_EQ(sessions.size(), 1u);
  cl_PathSession& copy = *sessions.begin()->second;
  EXPECT_EQ(st_PathFinderTesting::End(copy), cl_Vector3(end.x, 0.0f, end.z));
  EXPECT_EQ(copy.GetOwnerID(), 7);
  EXPECT_EQ(copy.GetState(), session->GetState());
  // Saved again, it is a record of today's version with the height it has.
  auto const again = LoadWorld(SaveWorld(*loaded));
  ASSERT_TRUE(again);
  auto* finderAgain = yarvo::DynamicCast<cl_PathFinder>(again->GetPathFinder());
  EXPECT_EQ(
      st_PathFinderTesting::End(*st_PathFinderTesting::Sessions(*finderAgain).begin()->second),
      cl_Vector3(end.x, 0.0f, end.z));
  again->Exit();
  loaded->Exit();
}

// Two worlds with the same maps fed the same requests compute the same paths.
TEST_F(PathSave, TwoWorldsComputeTheSamePaths) {
  auto run = [this](std::vector<std::tuple<int, int, int, int>>& trace,
                    std::vector<std::pair<int, int>>& sync) {
    cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    EXPECT_TRUE(world->Init());
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(world->GetPathFinder());
    SetUpMaps(*finder, *world);
    cl_PathSegmentCaretaker* caretaker = finder->GetCaretaker("BITMAPm1.bmp", 0, false);
    caretaker->PreCalculateSegmentNodeWeight(1, 0);
    cl_PathTerrainTypeMap* map = finder->GetMap(1);
    world->SetRandomSeed(1234);
    auto* logger = yarvo::services::cl_SyncLogger::GetInstance();
    logger->Reset();
    logger->SetActive(true);
    std::vector<std::pair<cl_SmartPointer<cl_PathSession>, int>> movers;
    for (int frame = 0; frame < 200; ++frame) {
      if (frame % 10 == 0) {
        auto cell = [&]() {
          Cell c;
          do {
            c = {world->WorldRand(63, __FILE__, __LINE__),
                 world->WorldRand(63, __FILE__, __LINE__)};
          } while (map->GetTerrainType(c.x, c.y) != 1);
          return c;
        };
        Cell const from = cell(), to = cell();
        cl_SmartPointer<cl_PathSession> session =
            finder->CreatePath(frame, map->Convert2DTo3D(from), 1, map->Convert2DTo3D(to), 1, 0);
        if (session) {
          session->StartProcessing(world->WorldRand(1, 400, __FILE__, __LINE__));
          movers.push_back({session, 1});
        }
      }
      world->ProcessUpdate(static_cast<float>(frame) * 0.1f, 0.1f);
      for (auto& [session, mapID] : movers) {
        en_PathProcessingState state = EN_PATHSTATE_IDLE;
        cl_Vector3 position;
        int const left = session->GetNextPathElement(state, mapID, position, false);
        Cell const at = map->Convert3DTo2D(position);
        trace.emplace_back(static_cast<int>(state), left, at.x, at.y);
      }
    }
    logger->SetActive(false);
    for (int id = logger->GetFirstHeldID(); id <= logger->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (logger->GetLog(id, type, value, file, line)) sync.push_back({type, value});
    }
    world->Exit();
  };
  AddMap(1, Rows(), true);
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  std::vector<std::tuple<int, int, int, int>> first, second;
  std::vector<std::pair<int, int>> firstSync, secondSync;
  run(first, firstSync);
  run(second, secondSync);
  yarvo::services::cl_SyncLogger::SetGlobalActive(false);
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstSync, secondSync);
  EXPECT_FALSE(firstSync.empty());
  int arrived = 0;
  for (auto const& [state, left, x, y] : first)
    arrived += state == EN_PATHSTATE_FINISHED && left == 0 ? 1 : 0;
  EXPECT_GT(arrived, 0);
}

}  // namespace
}  // namespace pathtest
