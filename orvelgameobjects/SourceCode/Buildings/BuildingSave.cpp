// The building's savegame record. It follows the game object's record; Load reads the whole
// record by the class version into a staging copy and takes it only when every part has read,
// so a damaged record leaves the building as it was.
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "os/ByteOrder.h"
#include "playcore/Game.h"
#include "BuildingShared.h"
#include "../World/KindOfName.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

using platform::os::GetLE16;
using platform::os::GetLE32;
using platform::os::PutLE16;
using platform::os::PutLE32;

// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kBadCount = 0xFFFFFFFFu;
// Bytes of a production entry: the key and seven values.
constexpr int kProductionBytes = 4 + 7 * 4;
// Records before version 19 lack the last two values of an entry, m_fMaterialValue and
// m_fWorkerMinutes, so an entry takes 24 bytes instead of 32.
constexpr int kOldProductionBytes = 4 + 5 * 4;
// An old layout's block of placement data that nothing reads.
constexpr int kOldPlacementBytes = 96;

// The Read overloads test the bytes left before they touch the stream, so a cut-off record gives
// false and the single value stays as it was.
bool Read(kernel::cl_SerializeStream& stream, int32_t& value) {
  if (stream.BytesLeft() < 4) return false;
  int read = 0;
  stream >> read;
  value = read;
  return true;
}

bool Read(kernel::cl_SerializeStream& stream, float& value) {
  if (stream.BytesLeft() < 4) return false;
  stream >> value;
  return true;
}

bool Read(kernel::cl_SerializeStream& stream, bool& value) {
  if (stream.BytesLeft() < 1) return false;
  stream >> value;
  return true;
}

// Moves past bytes by reading them into a scratch buffer: 300 bytes go as 128, 128 and 44. A
// negative length, or one beyond the bytes left, is refused before anything is consumed.
bool Skip(kernel::cl_SerializeStream& stream, int bytes) {
  if (bytes < 0 || stream.BytesLeft() < bytes) return false;
  unsigned char scratch[128];
  while (bytes > 0) {
    int const chunk =
        bytes < static_cast<int>(sizeof(scratch)) ? bytes : static_cast<int>(sizeof(scratch));
    if (stream.ReadBuffer(scratch, chunk) != chunk) return false;
    bytes -= chunk;
  }
  return true;
}

// A failure part way can leave x or y already overwritten; Load therefore reads into its staging
// copy and not into the building.
bool Read(kernel::cl_SerializeStream& stream, services::cl_Vector3& value) {
  return Read(stream, value.x) && Read(stream, value.y) && Read(stream, value.z);
}

void Write(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& value) {
  stream << value.x << value.y << value.z;
}

// The matrix as the maths library writes it: 12 floats, row by row.
void Write(kernel::cl_SerializeStream& stream, services::cl_Matrix3x4 const& matrix) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) stream << matrix.GetEntry(row, col);
}

// Takes the entries in the order the matrix Write puts them. As with vectors, a failure can leave
// the matrix half filled, so pass one that may be thrown away.
bool Read(kernel::cl_SerializeStream& stream, services::cl_Matrix3x4& matrix) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      float value = 0.0f;
      if (!Read(stream, value)) return false;
      matrix.SetEntry(row, col, value);
    }
  }
  return true;
}

// A container size whose entries take at least `minBytes` each; -1 when it is damaged, negative
// or more than the bytes left can hold.
int ReadCount(kernel::cl_SerializeStream& stream, int minBytes) {
  if (stream.BytesLeft() < 4) return -1;
  unsigned const count = stream._LocalMapLoadSize();
  // Refuses the failure mark and whatever an int cannot hold; a larger count would turn negative
  // in the cast below.
  if (count == kBadCount || count > 0x7FFFFFFFu) return -1;
  int const signedCount = static_cast<int>(count);
  // Testing the size here keeps a damaged count from driving a long loop: 10 production entries of
  // 32 bytes need 320 bytes left.
  return record::Holds(stream, signedCount, minBytes) ? signedCount : -1;
}

// Keys go out as four raw bytes in little-endian order, the same on every host. ReadKey32 is the
// counterpart; the two must change together.
void WriteKey32(kernel::cl_SerializeStream& stream, int32_t key) {
  unsigned char bytes[4];
  PutLE32(bytes, static_cast<uint32_t>(key));
  stream.WriteBuffer(bytes, 4);
}

bool ReadKey32(kernel::cl_SerializeStream& stream, int32_t& key) {
  unsigned char bytes[4];
  if (stream.BytesLeft() < 4 || stream.ReadBuffer(bytes, 4) != 4) return false;
  key = static_cast<int32_t>(GetLE32(bytes));
  return true;
}

// Whether the game runs the editor: its int property "Editor" above 0.
bool EditorGame() {
  // If the game node or the property cannot be found, the game counts as not being the editor.
  kernel::cl_CoreNode* game = kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game");
  int editor = 0;
  return game && game->GetValueInt("Editor", editor) && editor != 0;
}

// What the building's own record holds.
struct st_BuildingRecord {
  // Not seeded from the building in Load: it is either read or, for records before version 5, set
  // to true.
  bool m_bSavedInEditor = false;
  int32_t m_MaxWorkers = 0;
  float m_fProductivity = 1.0f;
  bool m_bGathering = false;
  int32_t m_OwnerSimID = -1;
  bool m_bNoCameraEntry = false;
  int32_t m_WorkingStart = 0;
  int32_t m_WorkingEnd = 0;
  bool m_bPlacementValid = false;
  services::cl_Matrix3x4 m_Placement;
  // Productions and upgrades start empty instead of being seeded, since every layout Load reads
  // from version 2 on holds both lists.
  std::map<int32_t, t_ProductionInfo> m_Productions;
  std::set<int32_t> m_Upgrades;
  std::set<uint16_t> m_Production;
  // Says that a link id was taken from the stream, which LinkObjects must then match with one link
  // call.
  bool m_bCutsceneLink = false;
  float m_fBudget = -1.0f;
  float m_fBudgetMoney = 0.0f;
  std::set<int32_t> m_Impact15Values;
  t_AISettings m_AISettings{};
  int32_t m_SaleCountdown = -1;
  bool m_bBasement = false;
  services::cl_Vector3 m_WaterPos;
  services::cl_Vector3 m_LandPos;
  bool m_bRotationByBuildmode = false;
  int32_t m_ValueBase = 0;
};

}  // namespace

bool cl_Building::CollectObjects(kernel::cl_SerializeStream& stream) {
  // The area a building stands in is asked of the area itself, and a loaded building has no
  // "Area": it goes before the properties are collected, so that a save holds no property a
  // load cannot give back, and a loaded world saves as it was saved.
  RemoveProperty("Area");
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  // The cutscene is collected with the building because Save may write a link to it. Its own
  // result does not change what this method returns.
  if (cl_Cutscene* cutscene = GetCutscene()) cutscene->CollectObjects(stream);
  return true;
}

// Writes one layout, the newest, so each value must keep the place and width Load expects when its
// newest version tests apply. A new field belongs at the end, with a version test of its own in
// Load.
bool cl_Building::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  HideWalledges();
  // Set afresh at each save, because it decides below whether a cutscene link is written, and Load
  // uses the stored flag to know whether to expect one.
  m_bSavedInEditor = EditorGame();
  // A building without a valid matrix gets one from its current rotation, with the y angle
  // negated. After this step the flag written below is true in every record.
  if (!m_bPlacementValid) {
    services::cl_Vector3 const& rotation = GetRotation();
    m_PlacementMatrix.Unit();
    m_PlacementMatrix.RotateXYZ(rotation.x, -rotation.y, rotation.z);
    m_bPlacementValid = true;
  }
  // The literal 0 fills a slot that Load reads and drops. Removing it, or giving it another type,
  // would shift every value after it.
  stream << m_bSavedInEditor << m_MaxWorkers << m_fProductivity << 0 << m_bGathering
         << m_iOwnerSimID << m_bNoCameraEntry << m_WorkingStart << m_WorkingEnd
         << m_bPlacementValid;
  Write(stream, m_PlacementMatrix);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Productions.size()));
  // The map runs in key order, so equal contents are written in the same order. The seven values
  // follow the key in the order Load reads them.
  for (auto const& [item, production] : m_Productions) {
    WriteKey32(stream, item);
    stream << production.m_ItemID << production.m_Amount << production.m_fTotalTime
           << production.m_fRemaining << production.m_Steps << production.m_fMaterialValue
           << production.m_fWorkerMinutes;
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Upgrades.size()));
  for (int32_t upgrade : m_Upgrades) WriteKey32(stream, upgrade);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Production.size()));
  // Item ids take two bytes here, unlike the four-byte keys of the other sets; ReadCount is given
  // 2 for this list to match.
  for (uint16_t item : m_Production) {
    unsigned char bytes[2];
    PutLE16(bytes, item);
    stream.WriteBuffer(bytes, 2);
  }
  // An editor save holds no link at all, not an empty one. Load repeats this condition, and the
  // two must stay the same or the rest of the record is misread.
  if (!m_bSavedInEditor) stream.WriteLinkID(GetCutscene());
  stream << m_fBudget << m_fBudgetMoney;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Impact15Values.size()));
  for (int32_t value : m_Impact15Values) WriteKey32(stream, value);
  // The length goes first so that Load can cope with settings of another size. The element count
  // serves as the byte count, which holds only while an element is one byte.
  stream << static_cast<int>(m_AISettings.size());
  stream.WriteBuffer(m_AISettings.data(), static_cast<int>(m_AISettings.size()));
  stream << m_SaleCountdown << m_bBasement;
  Write(stream, m_WaterPos);
  Write(stream, m_LandPos);
  stream << m_bRotationByBuildmode << m_ValueBase;
  return true;
}

bool cl_Building::Load(kernel::cl_SerializeStream& stream) {
  // Cleared before anything can fail, so that a failed load leaves no old flag for LinkObjects to
  // act on.
  m_bCutsceneLinkRead = false;
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // The layout of a newer record is unknown here, so nothing of it can be read reliably and the
  // load is refused.
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_Building::Load : record version %u is newer than %u", version, kRecordVersion);
    return false;
  }
  // Such a record counts as loaded with no fields taken from it; m_bInitialised is then set in
  // PostLoadObjects.
  if (version < 2) return true;

  // Fields a layout does not hold keep what they are.
  st_BuildingRecord read;
  read.m_MaxWorkers = m_MaxWorkers;
  read.m_fProductivity = m_fProductivity;
  read.m_bGathering = m_bGathering;
  read.m_OwnerSimID = m_iOwnerSimID;
  read.m_bNoCameraEntry = m_bNoCameraEntry;
  read.m_WorkingStart = m_WorkingStart;
  read.m_WorkingEnd = m_WorkingEnd;
  read.m_bPlacementValid = m_bPlacementValid;
  read.m_Placement = m_PlacementMatrix;
  read.m_Production = m_Production;
  read.m_fBudget = m_fBudget;
  read.m_fBudgetMoney = m_fBudgetMoney;
  read.m_Impact15Values = m_Impact15Values;
  read.m_AISettings = m_AISettings;
  read.m_SaleCountdown = m_SaleCountdown;
  read.m_bBasement = m_bBasement;
  read.m_WaterPos = m_WaterPos;
  read.m_LandPos = m_LandPos;
  read.m_bRotationByBuildmode = m_bRotationByBuildmode;
  read.m_ValueBase = m_ValueBase;

  // Targets for values that older layouts hold and the building no longer uses. They must still be
  // read to keep the stream at the right place.
  int32_t droppedInt = 0;
  bool droppedBool = false;
  float droppedFloat = 0.0f;
  // Records before version 5 have no flag and are treated as editor saves: no cutscene link is
  // expected, and PostLoadObjects rebuilds their upgrades and rooms.
  if (version < 5) {
    read.m_bSavedInEditor = true;
  } else if (!Read(stream, read.m_bSavedInEditor)) {
    return false;
  }
  // The tests follow the order of the bytes, so they cannot be rearranged. A version 4 record
  // starts with an int and two bools before the workers; a version 14 one starts with the editor
  // flag and one int.
  if (version < 16 && !Read(stream, droppedInt)) return false;
  if (version < 5 && !Read(stream, droppedBool)) return false;
  if (version < 13 && !Read(stream, droppedBool)) return false;
  // The third value is the constant 0 that Save writes; it is present in every layout read here.
  if (!Read(stream, read.m_MaxWorkers) || !Read(stream, read.m_fProductivity) ||
      !Read(stream, droppedInt))
    return false;
  if (version < 3 && !Read(stream, droppedInt)) return false;
  if (version < 7 && !(Read(stream, droppedInt) && Read(stream, droppedInt))) return false;
  if (version > 3 && !Read(stream, read.m_bGathering)) return false;
  if (version >= 10 && !Read(stream, read.m_OwnerSimID)) return false;
  if (version >= 11 && !Read(stream, read.m_bNoCameraEntry)) return false;
  if (version >= 14 && !(Read(stream, read.m_WorkingStart) && Read(stream, read.m_WorkingEnd)))
    return false;
  // From version 7 on a matrix is present, so the placement counts as valid whatever the stored
  // flag says. The flag is still read because it takes up a place in the stream.
  if (version > 6) {
    if (!Read(stream, read.m_bPlacementValid) || !Read(stream, read.m_Placement)) return false;
    read.m_bPlacementValid = true;
  }

  bool const withValues = version >= 19;
  int const productions = ReadCount(stream, withValues ? kProductionBytes : kOldProductionBytes);
  if (productions < 0) return false;
  for (int i = 0; i < productions; ++i) {
    int32_t key = 0;
    t_ProductionInfo entry;
    if (!ReadKey32(stream, key) || !Read(stream, entry.m_ItemID) || !Read(stream, entry.m_Amount) ||
        !Read(stream, entry.m_fTotalTime) || !Read(stream, entry.m_fRemaining) ||
        !Read(stream, entry.m_Steps)) {
      return false;
    }
    if (withValues &&
        !(Read(stream, entry.m_fMaterialValue) && Read(stream, entry.m_fWorkerMinutes)))
      return false;
    // If a damaged list repeats a key, the later entry replaces the earlier one.
    read.m_Productions[key] = entry;
  }

  // Before version 17 each upgrade was a plain int with a float behind it, 8 bytes in all. The
  // float is dropped and the id kept.
  if (version < 17) {
    int const upgrades = ReadCount(stream, 8);
    if (upgrades < 0) return false;
    for (int i = 0; i < upgrades; ++i) {
      int32_t id = 0;
      if (!Read(stream, id) || !Read(stream, droppedFloat)) return false;
      read.m_Upgrades.insert(id);
    }
  } else {
    int const upgrades = ReadCount(stream, 4);
    if (upgrades < 0) return false;
    for (int i = 0; i < upgrades; ++i) {
      int32_t id = 0;
      if (!ReadKey32(stream, id)) return false;
      read.m_Upgrades.insert(id);
    }
  }

  // A version 2 record has no such list, and the building's present items then stay.
  if (version > 2) {
    int const items = ReadCount(stream, 2);
    if (items < 0) return false;
    // The staging set was seeded with the building's items; without this they would mix with those
    // of the record. The impact values further down are cleared for the same reason.
    read.m_Production.clear();
    for (int i = 0; i < items; ++i) {
      unsigned char bytes[2];
      if (stream.ReadBuffer(bytes, 2) != 2) return false;
      read.m_Production.insert(GetLE16(bytes));
    }
  }

  // Mirrors the condition in Save. The id is just taken from the stream here; the object behind it
  // is fetched in LinkObjects. Versions 5 to 7 hold the flag but no link.
  if (!read.m_bSavedInEditor && version >= 8) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
    read.m_bCutsceneLink = true;
  }
  // Versions 9 to 13 carry 96 bytes and an int at this place, 100 bytes to pass over.
  if (version >= 9 && version < 14 &&
      !(Skip(stream, kOldPlacementBytes) && Read(stream, droppedInt)))
    return false;
  if (version >= 12) {
    if (!Read(stream, read.m_fBudget) || !Read(stream, read.m_fBudgetMoney)) return false;
    int const values = ReadCount(stream, 4);
    if (values < 0) return false;
    read.m_Impact15Values.clear();
    for (int i = 0; i < values; ++i) {
      int32_t value = 0;
      if (!ReadKey32(stream, value)) return false;
      read.m_Impact15Values.insert(value);
    }
  }
  if (version >= 15) {
    int32_t length = 0;
    if (!Read(stream, length)) return false;
    // A negative length, or one beyond the bytes left, is a damaged record; a longer one than
    // the settings hold has its surplus skipped.
    if (length < 0 || length > stream.BytesLeft()) return false;
    // With settings of 15 bytes, a stored length of 20 fills all 15 and skips 5, while a length of
    // 10 replaces the first 10 and leaves the other 5 as seeded.
    int const kept = length < static_cast<int>(read.m_AISettings.size())
                         ? length
                         : static_cast<int>(read.m_AISettings.size());
    if (kept > 0 && stream.ReadBuffer(read.m_AISettings.data(), kept) != kept) return false;
    if (!Skip(stream, length - kept)) return false;
    // Version 15 holds the settings but not yet the countdown, hence the inner test.
    if (version > 15 && !Read(stream, read.m_SaleCountdown)) return false;
  }
  // From here each version appended its field to the end, so a record simply stops after the last
  // field its version knows.
  if (version >= 18 && !Read(stream, read.m_bBasement)) return false;
  if (version >= 20 && !Read(stream, read.m_WaterPos)) return false;
  if (version >= 21 && !Read(stream, read.m_LandPos)) return false;
  if (version >= 22 && !Read(stream, read.m_bRotationByBuildmode)) return false;
  if (version >= 23 && !Read(stream, read.m_ValueBase)) return false;

  // Everything read: take it.
  m_bSavedInEditor = read.m_bSavedInEditor;
  m_MaxWorkers = read.m_MaxWorkers;
  m_fProductivity = read.m_fProductivity;
  m_bGathering = read.m_bGathering;
  m_iOwnerSimID = read.m_OwnerSimID;
  m_bNoCameraEntry = read.m_bNoCameraEntry;
  m_WorkingStart = read.m_WorkingStart;
  m_WorkingEnd = read.m_WorkingEnd;
  m_bPlacementValid = read.m_bPlacementValid;
  m_PlacementMatrix = read.m_Placement;
  // Tells a matrix that came from the record apart from one the building had before; records up to
  // version 6 hold none.
  m_bPlacementLoaded = version > 6;
  m_Productions = std::move(read.m_Productions);
  m_Upgrades = std::move(read.m_Upgrades);
  m_Production = std::move(read.m_Production);
  m_bCutsceneLinkRead = read.m_bCutsceneLink;
  m_fBudget = read.m_fBudget;
  m_fBudgetMoney = read.m_fBudgetMoney;
  m_Impact15Values = std::move(read.m_Impact15Values);
  m_AISettings = read.m_AISettings;
  m_SaleCountdown = read.m_SaleCountdown;
  m_bBasement = read.m_bBasement;
  m_WaterPos = read.m_WaterPos;
  m_LandPos = read.m_LandPos;
  m_bRotationByBuildmode = read.m_bRotationByBuildmode;
  m_ValueBase = read.m_ValueBase;
  // The state flags of an editor save are not carried into the loaded building. This comes after
  // the base class has loaded, so nothing read there can bring them back.
  if (m_bSavedInEditor) m_StateFlags = 0;
  m_bInitialised = true;
  return true;
}

// The base class resolves its links first, in the order the ids were read. This method then takes
// one link exactly when Load read one; an extra or missing call would shift the links of what
// follows.
bool cl_Building::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  if (m_bCutsceneLinkRead)
    m_wpCutscene = yarvo::DynamicCast<cl_Cutscene>(stream.LinkSerializeable());
  // Cleared once used, so a second call does not take a link that belongs to something else.
  m_bCutsceneLinkRead = false;
  return true;
}

bool cl_Building::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // Drops items the world has no information for, so a record made with other item data leaves no
  // unknown product behind.
  std::erase_if(m_Production,
                [](uint16_t item) { return cl_OrvelWorld::GetItemInfo(item) == nullptr; });
  if (auto* settlement = yarvo::DynamicCast<cl_Settlement>(
          GetNearestAncestorByType(static_cast<int>(cl_Settlement::m_cs)))) {
    SetSettlement(settlement);
  }
  // Must come before the standard upgrades are granted below: BuildUpgrade refuses an id still in
  // the set, so an old entry would keep its impact from being applied again.
  if (m_bSavedInEditor) {
    m_Upgrades.clear();
    GetImpactHolder().DestroyAllImpacts();
    SetObjectName(kernel::cl_UnicodeString());
  }
  InitProto(m_Proto);
  CreateMembers();
  if (m_bSavedInEditor) {
    m_pRoomsNode = FindChild(kRoomsNode);
    if (m_pRoomsNode) {
      // Runs from the last child to the first, because removing a child moves those after it down
      // and a forward loop would skip some.
      for (int i = m_pRoomsNode->GetChildCnt() - 1; i >= 0; --i) {
        auto* room = yarvo::DynamicCast<playcore::cl_SimObject>(m_pRoomsNode->GetChildAt(i));
        if (!room || !IsKindOfName(room, "cl_Room")) continue;
        // The room leaves the world while the node still holds it, since removing it from the node
        // may drop the last reference.
        if (playcore::cl_SimWorld* world = room->GetWorld()) world->DetachObject(*room);
        m_pRoomsNode->RemoveChild(*room);
      }
    }
    // Brings workers, productivity, products and stock back to their starting values, so that the
    // impacts of the standard upgrades build on nothing old. In the editor the building stays in
    // that bare state.
    ResetUpgradeImpacts();
    if (m_pWorld && !playcore::cl_SimWorld::IsEditor()) CreateStdUpgrades();
  }
  // The rooms' link to their building is theirs to set once rooms exist.
  if (m_pWorld) {
    if (playcore::cl_SimObject* terrain = m_pWorld->GetTerrain()) {
      SetMoveArea(terrain, true);
      // A town's building keeps its town, which the record holds.
      if (!GetAssignedArea()) SetAssignedArea(terrain);
    }
  }
  // Needed here as well because Load returns early, without setting it, for records below version
  // 2.
  m_bInitialised = true;
  return true;
}

}  // namespace yarvo::orvelgameobjects
