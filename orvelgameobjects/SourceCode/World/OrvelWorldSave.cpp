// The world root's record in a savegame or world file, and what the world does once every object
// of the stream is loaded. The record follows the world's class versions back to the oldest world
// files; each version check below names the layout it serves.
#include <cstring>

#include "RecordBounds.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "drawcore/Scene3D.h"
#include "kernel/DataStream.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/DualMap.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/Illustrator.h"
#include "playcore/MusicGameModule.h"
#include "playcore/SimObject.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "../Dynasties/WorldStatistics.h"

namespace yarvo::orvelgameobjects {

namespace {

// Before version 33 the world kept ten jump positions.
constexpr int kOldJumpPositionCount = 10;
// The first values below this are no section marker but the start of a framework-only record.
constexpr int32_t kFrameworkOnlyBelow = 2;
// Years per round of the worlds that did not save it (before version 14).
constexpr int32_t kOldYearsPerRound = 4;
constexpr char const* kStatisticsModule = "StatisticsCtrl";
constexpr char const* kStatisticsClass = "cl_StatisticsCtrl";

services::cl_LogSystem& OrvelWorldSaveLog() { return *services::cl_LogSystem::GetInstance(); }

playcore::i_Game* OrvelWorldSaveGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

bool IsEditorGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* game = core ? core->FindNode("\\Application\\Game") : nullptr;
  return game && game->GetValueInt("Editor") != 0;
}

// The statistics module when this build has its class and the game has attached it; null else.
playcore::cl_GameModule* StatisticsModule() {
  playcore::i_Game* game = OrvelWorldSaveGame();
  playcore::cl_GameModule* module = game ? game->GetModuleByName(kStatisticsModule) : nullptr;
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(kStatisticsClass);
  return module && cs && cl_Root::IsKindOf(module->GetCreateStruct(), cs) ? module : nullptr;
}

void SaveVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}

bool LoadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  if (!record::Holds(stream, 3, 4)) return false;
  stream >> v.x >> v.y >> v.z;
  return true;
}

template <class... T>
bool LoadValues(kernel::cl_SerializeStream& stream, int bytes, T&... values) {
  if (stream.BytesLeft() < bytes) return false;
  (stream >> ... >> values);
  return true;
}

// Fields of one trading-post record, in record order, each four bytes little-endian.
void PutKontorGood(unsigned char* out, t_KontorGoodInfo const& good) {
  int32_t fields[5] = {good.item, 0, good.stock, good.value, good.settlement};
  std::memcpy(&fields[1], &good.demand, 4);
  for (int32_t field : fields) {
    auto const bits = static_cast<uint32_t>(field);
    for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<unsigned char>(bits >> shift);
  }
}

t_KontorGoodInfo GetKontorGood(unsigned char const* in) {
  int32_t fields[5];
  for (int32_t& field : fields) {
    uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) bits |= static_cast<uint32_t>(*in++) << shift;
    field = static_cast<int32_t>(bits);
  }
  t_KontorGoodInfo good;
  good.item = fields[0];
  std::memcpy(&good.demand, &fields[1], 4);
  good.stock = fields[2];
  good.value = fields[3];
  good.settlement = fields[4];
  return good;
}

// A part of an old layout that only a class this build lacks could read in place.
bool Unreadable(char const* what, unsigned version) {
  OrvelWorldSaveLog().LogError(
      "@subsystem cl_OrvelWorld: a world of version %u keeps its %s in a form this build cannot "
      "read",
      version, what);
  return false;
}

bool Damaged(char const* what) {
  OrvelWorldSaveLog().LogError(
      "@subsystem cl_OrvelWorld: the world record is damaged at its %s; the load fails", what);
  return false;
}

}  // namespace

// The record's parts after the framework's, read before any is applied.
struct cl_OrvelWorld::st_LoadedRecord {
  bool m_bPrepared = false;
  int32_t m_iYearsPerRound = kOldYearsPerRound;
  services::cl_Vector3 m_Boundaries[4];
  bool m_bUseBoundaries = false;
  float m_fStartTime = 0.0f;
  int32_t m_iNextDynastyNumber = 0;
  services::cl_Vector3 m_TerrainCameraPos;
  float m_fTerrainCameraZoom = -1.0f;
  float m_fTerrainCameraRotation = -1.0f;
  int32_t m_eDifficulty = 2;
  float m_fReserved = -1.0f;
  int32_t m_iCreateAITodo = 0;
  bool m_bSinglePlayer = true;
  std::vector<int32_t> m_DeadMen;
  int32_t m_iTick = 0;
  float m_fTickTime = 0.0f;
  float m_fAITime = 0.0f;
  int32_t m_iAISlot = 0;
  int32_t m_iImperialCapitalID = -1;
  bool m_bKontorGoods = false;
  t_KontorGoodInfo m_KontorGoods[kKontorGoodCount];
  bool m_bNeedDemand = false;
  std::vector<std::pair<int32_t, std::vector<float>>> m_NeedDemand;  // by settlement ID
  std::vector<std::vector<int32_t>> m_NeedCitizens;                  // in the same order, from 44
};

// ---- collecting and saving

bool cl_OrvelWorld::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimWorld::CollectObjects(stream)) return false;
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  if (scripts) scripts->CollectRunningScripts(stream, shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME);
  if (m_spCutsceneMgr) m_spCutsceneMgr->CollectObjects(stream);
  if (m_spMemory) m_spMemory->CollectObjects(stream);
  if (m_spQuestSystem) m_spQuestSystem->CollectObjects(stream);
  if (m_spBattleCtrl) m_spBattleCtrl->CollectObjects(stream);
  if (m_spActionClass) m_spActionClass->CollectObjects(stream);
  for (auto const& [id, object] : m_DeadMen) {
    if (object) object->CollectObjects(stream);
  }
  if (scripts) scripts->CollectObjects(stream);
  return true;
}

bool cl_OrvelWorld::Save(kernel::cl_SerializeStream& stream) {
  stream << kSaveSection;
  m_bLoadedFromEditor = IsEditorGame();
  stream << m_bLoadedFromEditor;
  if (!m_bLoadedFromEditor)
    stream << static_cast<int32_t>(playcore::cl_DualMap::GetInstance()->GetMapType());
  stream << m_iStartYear << static_cast<int32_t>(m_eStartSeason);
  if (m_spSchedule) {
    if (!m_spSchedule->Save(stream)) return false;
  } else {
    stream << cl_SimSchedule::kInitialFlags << 0;  // an empty schedule
  }
  if (!m_spPathtimeCalculator->Save(stream)) return false;
  for (t_JumpPosition const& jump : m_JumpPositions) {
    SaveVector(stream, jump.m_Position);
    stream << static_cast<int32_t>(jump.m_ObjectIDs.size());
    for (int32_t id : jump.m_ObjectIDs) stream << id;
    SaveVector(stream, jump.m_Rotation);
    stream << jump.m_fZoom << jump.m_bStored;
  }
  m_Time.Save(stream);
  stream.WriteLinkID(m_spActionClass);
  if (!cl_SimWorld::Save(stream)) return false;
  // The manager as far as the world has made it: a world that never asked for one has none.
  stream.WriteLinkID(m_spCutsceneMgr);
  stream << m_bWorldPrepared << m_iYearsPerRound;
  stream.WriteLinkID(m_spMemory);
  // The quest system of the world's campaign: a world without campaign has none.
  stream.WriteLinkID(m_spQuestSystem);
  for (services::cl_Vector3 const& corner : m_OutdoorScrollBoundaries) SaveVector(stream, corner);
  stream << m_bUseOutdoorScrollBoundaries << m_fStartTime << m_iNextDynastyNumber;
  // The control as far as the world has made it: a world that never asked for one has none.
  stream.WriteLinkID(m_spBattleCtrl);
  SaveVector(stream, m_TerrainCameraPos);
  stream << m_fTerrainCameraZoom << m_fTerrainCameraRotation;
  stream << static_cast<int32_t>(m_eDifficulty) << m_fReserved << m_iCreateAITodo
         << m_bSinglePlayer;
  // Only the entries that hold an object, in ascending identifier order.
  unsigned held = 0;
  for (auto const& [id, object] : m_DeadMen) held += object ? 1u : 0u;
  stream._LocalMapSaveSize(held);
  for (auto const& [id, object] : m_DeadMen) {
    if (!object) continue;
    stream << static_cast<int32_t>(id);
    stream.WriteLinkID(object);
  }
  stream << m_iTick << m_fTickTime << m_fAITime << m_iAISlot << m_iImperialCapitalID;
  playcore::cl_GameModule* statistics = StatisticsModule();
  stream << static_cast<int32_t>(statistics ? 1 : 0);
  if (statistics && !statistics->Save(stream)) return false;
  stream << kKontorBlockSize;
  unsigned char block[kKontorBlockSize];
  for (int i = 0; i < kKontorGoodCount; ++i) PutKontorGood(block + i * 20, m_KontorGoods[i]);
  stream.WriteBuffer(block, kKontorBlockSize);
  // The citizens' demand not yet bought and the last hour's census, town by town: the need model
  // is made again on load, and without them the loaded towns would buy their next goods at other
  // hours, and their markets see no needs until the next census, unlike the game never saved.
  cl_Need::t_SettlementMap const none;
  cl_Need::t_SettlementMap const& demands = m_spNeed ? m_spNeed->GetSettlementRecords() : none;
  stream << static_cast<int32_t>(demands.size());
  for (auto const& [id, town] : demands) {
    stream << static_cast<int32_t>(id);
    for (auto const& byRank : town.demand) {
      for (float const value : byRank) stream << value;
    }
    for (int32_t const count : town.citizens) stream << count;
  }
  return shellkit::cl_LuaScriptMgr::GetInstance()->Save(stream);
}

// ---- loading

bool cl_OrvelWorld::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  m_LoadVersion = version;
  m_bLoadedFrameworkOnly = false;
  m_bLinkBeforeFramework = false;
  m_LoadedDeadMen.clear();
  m_bLoadedScripts = false;
  // The loaded events move the counter past their IDs after this.
  cl_SimMemoryEvent::ResetMemoryEventID();

  playcore::i_Game* game = OrvelWorldSaveGame();
  if (game && !game->GetModuleByName(kStatisticsModule) &&
      cl_ClassRegistrar::FindCreateStruct(kStatisticsClass)) {
    game->AttachModule(kStatisticsModule, kStatisticsClass);
    if (playcore::cl_GameModule* statistics = game->GetModuleByName(kStatisticsModule))
      statistics->Enable(0);
  }
  TakeStatistics(this);
  cl_CharacterModelFactory::GetInstance()->Init(this);
  // The script manager is reset when the world links (LinkObjects), once every object of the
  // stream has loaded: a load that fails leaves the running scripts as they were.
  // How many animals to show is this peer's presentation.
  m_uShowAnimalLevel =
      static_cast<uint32_t>(game ? game->GetSettingInt("GFX", "ShowAnimals", 256) : 256);
  // So is whether decorations build their models.
  cl_SimDecorator::ms_ShowDecoratorLevel =
      static_cast<unsigned>(game ? game->GetSettingInt("GFX", "ShowTrees", 256) : 256);

  if (stream.BytesLeft() < 4) return Damaged("section marker");
  int32_t section = 0;
  stream >> section;
  if (section > kSaveSection) {
    OrvelWorldSaveLog().LogError(
        "@subsystem cl_OrvelWorld: the world's section %d is newer than this build reads (%d); the "
        "load "
        "fails",
        section, kSaveSection);
    return false;
  }
  if (section < kFrameworkOnlyBelow) {
    // The oldest world files hold the framework's part alone, starting at this very value.
    m_bLoadedFrameworkOnly = true;
    kernel::i_DataStream* data = stream.GetStream();
    if (!data || !data->Seek(data->Tell() - 4)) return Damaged("framework part");
    return cl_SimWorld::Load(stream);
  }
  bool editor = true;  // below the current section every world counts as made in the editor
  if (section >= kSaveSection && !LoadValues(stream, 1, editor)) return Damaged("editor flag");
  // Written whenever the world was not made in the editor; taken only when a savegame loads.
  int32_t mapType = -1;
  if (!editor && !LoadValues(stream, 4, mapType)) return Damaged("map type");

  int32_t startYear = m_iStartYear;
  int32_t startSeason = m_eStartSeason;
  if (version < 14) {
    // Two values of a calendar that the round clock replaced.
    int32_t skipped[2];
    if (!LoadValues(stream, 8, skipped[0], skipped[1])) return Damaged("old calendar");
  } else if (!LoadValues(stream, 8, startYear, startSeason)) {
    return Damaged("start year");
  }
  // From version 6 the schedule keeps its record here; before 15 in its first layout. Read into
  // a schedule of its own, which takes the world's place only when the whole record is read.
  cl_SmartPointer<cl_SimSchedule> schedule;
  if (version >= 6) {
    schedule = new cl_SimSchedule();
    bool const read = version < 15 ? schedule->LoadVersion1(stream)
                                   : schedule->Load(stream, static_cast<int>(version));
    if (!read) return Damaged("schedule");
  }
  // The path-time estimate's record follows the schedule's from version 6 on; older worlds had
  // none and start with an empty estimate. Whatever it reads, the world empties it once loaded.
  if (version < 6) {
    m_spPathtimeCalculator->Init(this);
  } else if (!m_spPathtimeCalculator->Load(stream)) {
    return Damaged("path-time estimate");
  }

  t_JumpPosition jumps[kJumpPositionCount];
  for (int i = 0; i < kJumpPositionCount; ++i) jumps[i] = m_JumpPositions[i];
  int const jumpCount = version >= 33 ? kJumpPositionCount : kOldJumpPositionCount;
  for (int i = 0; i < jumpCount; ++i) {
    t_JumpPosition& jump = jumps[i];
    if (!LoadVector(stream, jump.m_Position)) return Damaged("jump positions");
    jump.m_Rotation = services::cl_Vector3();
    jump.m_fZoom = 0.0f;
    jump.m_bStored = false;
    // Before version 4 a jump position was a camera position alone.
    if (version >= 4) {
      int32_t count = 0;
      if (!LoadValues(stream, 4, count) || count < 0 || !record::Holds(stream, count, 4)) {
        return Damaged("jump position objects");
      }
      jump.m_ObjectIDs.resize(static_cast<size_t>(count));
      for (int32_t& id : jump.m_ObjectIDs) stream >> id;
    }
    // Rotation, zoom and the stored flag came with version 38.
    if (version >= 38) {
      if (!LoadVector(stream, jump.m_Rotation) ||
          !LoadValues(stream, 5, jump.m_fZoom, jump.m_bStored)) {
        return Damaged("jump position view");
      }
    }
  }

  cl_OrvelTime time = m_Time;
  if (version >= 6) {
    if (!time.Load(stream)) return Damaged("clock");
  } else {
    short skipped[3];
    if (!LoadValues(stream, 6, skipped[0], skipped[1], skipped[2])) return Damaged("old clock");
  }
  // Versions 7 to 28 kept the action's data in place; the others link it.
  if (version >= 7 && version < 29) return Unreadable("action", version);
  if (!record::Holds(stream, 1, 4)) return Damaged("action");
  stream.ReadLinkID();
  m_bLinkBeforeFramework = true;

  if (!cl_SimWorld::Load(stream)) return Damaged("framework part");

  // Versions 13 to 25 kept the cutscene manager's data in place; later ones link it.
  if (version >= 13 && version < 26) return Unreadable("cutscene manager", version);
  st_LoadedRecord loaded;
  if (!LoadAfterFramework(stream, version, loaded)) return false;

  // Everything is read: the record takes effect.
  m_bLoadedFromEditor = editor;
  if (!editor && playcore::cl_DualMap::GetInstance()->IsSaveGame()) {
    playcore::cl_DualMap::GetInstance()->SetMapType(mapType);
  }
  m_iStartYear = startYear;
  m_eStartSeason = static_cast<en_Season>(startSeason);
  for (int i = 0; i < kJumpPositionCount; ++i) m_JumpPositions[i] = std::move(jumps[i]);
  m_Time = time;
  if (schedule) m_spSchedule = schedule;
  if (m_spSchedule) m_spSchedule->Init(this);
  m_bWorldPrepared = loaded.m_bPrepared;
  m_iYearsPerRound = loaded.m_iYearsPerRound;
  for (int i = 0; i < 4; ++i) m_OutdoorScrollBoundaries[i] = loaded.m_Boundaries[i];
  m_bUseOutdoorScrollBoundaries = loaded.m_bUseBoundaries;
  m_fStartTime = loaded.m_fStartTime;
  m_iNextDynastyNumber = loaded.m_iNextDynastyNumber;
  m_TerrainCameraPos = loaded.m_TerrainCameraPos;
  m_fTerrainCameraZoom = loaded.m_fTerrainCameraZoom;
  m_fTerrainCameraRotation = loaded.m_fTerrainCameraRotation;
  m_eDifficulty = en_Difficulty(loaded.m_eDifficulty);
  m_fReserved = loaded.m_fReserved;
  m_iCreateAITodo = loaded.m_iCreateAITodo;
  m_bSinglePlayer = loaded.m_bSinglePlayer;
  m_LoadedDeadMen = std::move(loaded.m_DeadMen);
  m_DeadMen.clear();
  for (int32_t id : m_LoadedDeadMen) m_DeadMen[id] = nullptr;
  SetClockPhase(loaded.m_iTick, loaded.m_fTickTime, loaded.m_fAITime, loaded.m_iAISlot);
  m_iImperialCapitalID = loaded.m_iImperialCapitalID;
  if (loaded.m_bKontorGoods) {
    for (int i = 0; i < kKontorGoodCount; ++i) m_KontorGoods[i] = loaded.m_KontorGoods[i];
  }
  // Older worlds kept no demands: their towns start again from none.
  if (loaded.m_bNeedDemand && m_spNeed) {
    m_spNeed->ClearSettlements();
    for (size_t i = 0; i < loaded.m_NeedDemand.size(); ++i) {
      int32_t const id = loaded.m_NeedDemand[i].first;
      m_spNeed->SetDemand(id, loaded.m_NeedDemand[i].second.data());
      if (i < loaded.m_NeedCitizens.size())
        m_spNeed->SetCitizens(id, loaded.m_NeedCitizens[i].data());
    }
  }
  return true;
}

bool cl_OrvelWorld::LoadAfterFramework(kernel::cl_SerializeStream& stream, unsigned version,
                                       st_LoadedRecord& record) {
  // Links read here: the cutscene manager, the memory, the quest system and the battle control,
  // each from the version that brought it.
  auto link = [&](unsigned since) {
    if (version < since) return true;
    if (!record::Holds(stream, 1, 4)) return false;
    stream.ReadLinkID();
    return true;
  };
  if (!link(26)) return Damaged("cutscene manager");
  if (version >= 8 && !LoadValues(stream, 1, record.m_bPrepared)) return Damaged("prepared flag");
  if (version >= 14 && !LoadValues(stream, 4, record.m_iYearsPerRound))
    return Damaged("years per round");
  if (version < 11) {
    int32_t skipped = 0;
    if (!LoadValues(stream, 4, skipped)) return Damaged("old value");
  }
  if (!link(7)) return Damaged("memory");
  if (!link(10)) return Damaged("quest system");
  if (version >= 16) {
    for (services::cl_Vector3& corner : record.m_Boundaries) {
      if (!LoadVector(stream, corner)) return Damaged("scroll boundaries");
    }
    if (!LoadValues(stream, 1, record.m_bUseBoundaries)) return Damaged("scroll boundaries");
  }
  if (version >= 17 && !LoadValues(stream, 4, record.m_fStartTime)) return Damaged("start time");
  if (version >= 18 && !LoadValues(stream, 4, record.m_iNextDynastyNumber))
    return Damaged("dynasty number");
  if (!link(19)) return Damaged("battle control");
  if (version >= 20) {
    if (!LoadVector(stream, record.m_TerrainCameraPos) ||
        !LoadValues(stream, 8, record.m_fTerrainCameraZoom, record.m_fTerrainCameraRotation)) {
      return Damaged("terrain camera");
    }
  }
  if (version >= 25 &&
      !LoadValues(stream, 12, record.m_eDifficulty, record.m_fReserved, record.m_iCreateAITodo)) {
    return Damaged("difficulty");
  }
  if (version >= 30 && !LoadValues(stream, 1, record.m_bSinglePlayer))
    return Damaged("single player flag");
  if (version >= 31) {
    if (stream.BytesLeft() < 4) return Damaged("dead men");
    unsigned const count = stream._LocalMapLoadSize();
    // Each entry is an identifier and a link.
    if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft()) / 8)
      return Damaged("dead men");
    record.m_DeadMen.resize(count);
    for (int32_t& id : record.m_DeadMen) {
      uint32_t raw = 0;
      stream >> raw;
      id = static_cast<int32_t>(raw);
      stream.ReadLinkID();
    }
  }
  if (version >= 36 && !LoadValues(stream, 8, record.m_iTick, record.m_fTickTime))
    return Damaged("tick");
  if (version >= 37 && !LoadValues(stream, 8, record.m_fAITime, record.m_iAISlot))
    return Damaged("AI time");
  if (version >= 39 && !LoadValues(stream, 4, record.m_iImperialCapitalID))
    return Damaged("imperial capital");
  if (version >= 35) {
    int32_t flag = 0;
    if (!LoadValues(stream, 4, flag)) return Damaged("statistics flag");
    playcore::cl_GameModule* statistics = StatisticsModule();
    // The statistics' data has no size of its own: without the module it cannot be passed over.
    if (flag != 0 && !statistics) {
      OrvelWorldSaveLog().LogError(
          "@subsystem cl_OrvelWorld: the world holds statistics and this game has no statistics "
          "module; "
          "the load fails");
      return false;
    }
    if (flag != 0 && !statistics->Load(stream)) return Damaged("statistics");
  } else if (playcore::cl_GameModule* statistics = StatisticsModule()) {
    // Older worlds carry no statistics: the module's load empties it and reads nothing.
    statistics->Load(stream);
  }
  if (version >= 40) {
    int32_t size = 0;
    if (!LoadValues(stream, 4, size) || size < 0 || size > stream.BytesLeft())
      return Damaged("trading posts");
    std::vector<unsigned char> block(static_cast<size_t>(size));
    if (size > 0 && stream.ReadBuffer(block.data(), size) != size) return Damaged("trading posts");
    // A block of another size is of a layout this build does not know: passed over unchanged.
    if (size == kKontorBlockSize) {
      record.m_bKontorGoods = true;
      for (int i = 0; i < kKontorGoodCount; ++i)
        record.m_KontorGoods[i] = GetKontorGood(block.data() + i * 20);
    }
  }
  // Version 43 added the need model's demands, before the scripts; 44 each town's census.
  if (version >= 43) {
    constexpr int kDemandValues = cl_Need::kNeedCount * cl_Need::kRankCount;
    bool const census = version >= 44;
    int const townBytes = 4 + 4 * kDemandValues + (census ? 4 * cl_Need::kRankCount : 0);
    int32_t count = 0;
    if (!LoadValues(stream, 4, count) || count < 0 || count > stream.BytesLeft() / townBytes)
      return Damaged("need demands");
    record.m_bNeedDemand = true;
    for (int32_t i = 0; i < count; ++i) {
      std::pair<int32_t, std::vector<float>> town;
      town.second.resize(kDemandValues);
      stream >> town.first;
      for (float& value : town.second) stream >> value;
      record.m_NeedDemand.push_back(std::move(town));
      if (!census) continue;
      std::vector<int32_t> citizens(cl_Need::kRankCount);
      for (int32_t& citizen : citizens) stream >> citizen;
      record.m_NeedCitizens.push_back(std::move(citizens));
    }
  }
  if (version >= 41) {
    if (!shellkit::cl_LuaScriptMgr::GetInstance()->Load(stream)) return Damaged("running scripts");
    m_bLoadedScripts = true;
  }
  return true;
}

bool cl_OrvelWorld::LinkObjects(kernel::cl_SerializeStream& stream) {
  // Every object of the stream has loaded by now, so the stream knows whether the load fails.
  // Only a load that does not takes the script manager over: a failed one neither stops the
  // running scripts nor leaves its chunk table behind, to be saved and run with the next game.
  kernel::cl_String streamError;
  bool const whole = stream.GetLastError(streamError) == kernel::EN_STREAMERR_POSITION;
  if (whole) {
    if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance())
      scripts->Reset();
  }
  // The links come back in the order Load read them: the path-time estimate's and the action's
  // before the framework's part, the others after it.
  if (!m_bLoadedFrameworkOnly && m_LoadVersion >= 7 && !m_spPathtimeCalculator->LinkObjects(stream))
    return false;
  if (m_bLinkBeforeFramework) {
    // A registry that does not load leaves none: the world makes a new one when it is asked.
    m_spActionClass = yarvo::DynamicCast<cl_Action>(stream.LinkSerializeable());
    if (m_spActionClass) m_spActionClass->Init(this);
  }
  if (!cl_SimWorld::LinkObjects(stream)) return false;
  if (!m_bLoadedFrameworkOnly) {
    // Cutscene manager, memory, quest system and battle control, each from its version on.
    if (m_LoadVersion >= 26) {
      // A manager that does not load leaves none: the world makes a new one when it is asked.
      m_spCutsceneMgr = yarvo::DynamicCast<cl_CutsceneMgr>(stream.LinkSerializeable());
      if (m_spCutsceneMgr) m_spCutsceneMgr->SetWorld(this);
    }
    if (m_LoadVersion >= 7)
      m_spMemory = yarvo::DynamicCast<cl_SimMemory>(stream.LinkSerializeable());
    if (m_LoadVersion >= 10)
      m_spQuestSystem = yarvo::DynamicCast<cl_QuestSystem>(stream.LinkSerializeable());
    // A control that does not load leaves none: the world makes a new one when it is asked.
    if (m_LoadVersion >= 19)
      m_spBattleCtrl = yarvo::DynamicCast<cl_BattleCtrl>(stream.LinkSerializeable());
    for (int32_t id : m_LoadedDeadMen) {
      m_DeadMen[id] = yarvo::DynamicCast<playcore::cl_SimObject>(stream.LinkSerializeable());
    }
    m_LoadedDeadMen.clear();
    if (m_bLoadedScripts && whole && !shellkit::cl_LuaScriptMgr::GetInstance()->LinkObjects(stream))
      return false;
  }
  return true;
}

namespace {
// Takes the simulated objects of a node and of the nodes beneath it out of the world's table.
void DetachNodeObjects(cl_OrvelWorld& world, kernel::cl_CoreNode& node) {
  for (int i = 0; i < node.GetChildCnt(); ++i) {
    if (kernel::cl_CoreNode* child = node.GetChildAt(i)) DetachNodeObjects(world, *child);
  }
  auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(static_cast<cl_Root*>(&node));
  if (object && world.GetObjectByID(object->GetID()) == object) world.DetachObject(*object);
}
}  // namespace

bool cl_OrvelWorld::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = cl_SimWorld::PostLoadObjects(stream);
  // The item and building tables follow the session values the world carries, which are known
  // once its properties are linked; the other objects' post-load steps come after this one.
  FillProductInfo(this);
  // Nothing records times into the estimate's cache: a loaded game estimates by straight lines.
  m_spPathtimeCalculator->Init(this);
  cl_OrvelObject::InitState();
  ReadSessionSettings();
  // The world's memory looks its objects up here, whatever world its own record named.
  if (m_spMemory) m_spMemory->SetWorld(this);
  // Debug drawing is this peer's presentation.
  playcore::i_Game* game = OrvelWorldSaveGame();
  if (game && game->GetSettingInt("GAME", "IllustratorsEnabled", 0) == 0)
    playcore::cl_Illustrator::DisableIllustrator();
  // A driver without a name renames itself "AIDelete" in its own post-load step, which the stream
  // runs after the world's: it goes now as well. What goes leaves the object table too (with its
  // labour planner), or the next save would keep it.
  for (int i = GetChildCnt() - 1; i >= 0; --i) {
    kernel::cl_CoreNode* child = GetChildAt(i);
    if (!child) continue;
    char const* name = child->GetName();
    bool const nameless = !name || !*name;
    bool const doomed = (name && std::strcmp(name, "AIDelete") == 0) ||
                        (nameless && yarvo::DynamicCast<cl_AI>(static_cast<cl_Root*>(child)));
    if (!doomed) continue;
    cl_SmartPointer<kernel::cl_CoreNode> const keep = child;
    DetachNodeObjects(*this, *child);
    RemoveChild(*child);
  }
  // The computer players' node of worlds before version 9 is of an older kind.
  if (m_LoadVersion >= 9) {
    m_spAI = yarvo::DynamicCast<playcore::cl_SimObject>(FindChildOfClass("AI", "cl_AI"));
  } else {
    m_spAI = nullptr;
    while (kernel::cl_CoreNode* old = FindChild("AI")) RemoveChild(*old);
  }
  if (game) {
    if (auto* music =
            yarvo::DynamicCast<playcore::cl_MusicGameModule>(game->GetModuleByName("MusicCtrl"))) {
      music->MenuMode(false);
    }
  }
  m_Console.RegisterConsoleCommands(this);
  return result;
}

// ---- the classes of a savegame

std::vector<kernel::cl_SerializeStream::st_AllowedClass> cl_OrvelWorld::SavegameClasses() {
  return playcore::cl_CommandDispatcher::GetWorldStreamClasses();
}

cl_SmartPointer<cl_OrvelWorld> cl_OrvelWorld::LoadSavegame(kernel::i_DataStream& source) {
  kernel::cl_SerializeStream stream;
  stream.LimitClasses(SavegameClasses());
  bool const loaded = stream.Load(source);
  cl_SmartPointer<cl_OrvelWorld> world;
  for (int i = 0; i < stream.GetSerializeableCnt() && !world; ++i) {
    world = yarvo::DynamicCast<cl_OrvelWorld>(stream.GetSerializeable(i));
  }
  if (!loaded || !world) {
    kernel::cl_String error;
    stream.GetLastError(error);
    OrvelWorldSaveLog().LogError("@subsystem cl_OrvelWorld: the savegame does not load: %s",
                                 error.GetBuffer() ? error.GetBuffer() : "no world in it");
    return nullptr;
  }
  return world;
}

}  // namespace yarvo::orvelgameobjects
