/*
 * Runs a world resource whose stock of one item grows or shrinks with the season. A table row
 * gives the possible types; InitTypes() reads them and SetType() applies one, resetting growth,
 * stock, model, flock and name together. Ping5Minutes() then turns the type's rate into whole
 * items, and SetupRenderData() shows as many model pieces and animals as GetLevel() derives from
 * the stock. m_iProto names the table row, while GetProto() gives the building prototype that
 * SetType() chose. Load() restores only the recorded values, so PostLoadObjects() has to follow
 * before the types can be used.
 */
#include "orvelgameobjects/OrvelResource.h"

#include <cstdio>

#include "RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelResource, cl_Building, cl_OrvelResource::kRecordVersion)

namespace {

constexpr char kTable[] = "OrvelResource";
// "entries" holds nine values per type: item, capacity, four growth rates per game hour (spring
// to winter), building prototype, script function, animal prototype.
constexpr size_t kEntryValues = 9;
// Growth per game hour into growth per five game minutes.
constexpr float kHourToFiveMinutes = 0.083333336f;
constexpr float kFiveMinutesPerHour = 12.0f;
// Marks the type as unknown, so that the next SetType acts whatever it selects.
constexpr int kNoTypeYet = -999;
// The resources' row of "MeasureObjects".
constexpr int kResourceMeasureObject = 8;
// A flock lives within this square around the resource.
constexpr float kFlockRange = 300.0f;
// Before version 5 the record held a bool where "can_change" is now; true stood for this.
constexpr int kOldCanChange = 160;
// The stock draw's tag in the synchronisation log.
constexpr unsigned kFillStockLine = 297;

// An incomplete last group of "entries" still makes a type; its values past the list's end are
// those of a new entry.
int EntryInt(std::vector<services::cl_Entry> const& list, size_t index, int fallback) {
  return index < list.size() ? list[index].GetInt() : fallback;
}

float EntryFloat(std::vector<services::cl_Entry> const& list, size_t index) {
  return index < list.size() ? list[index].GetFloat() : 0.0f;
}

// Null when there is no database or it lacks the table; callers treat both cases as "no such
// resource".
services::cl_Table const* ResourceTable() {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetTable(kTable) : nullptr;
}

// Pieces are numbered from 1. Five letters, up to ten digits and the terminator just fit the 16
// characters.
drawcore::i_Object3D* Piece(drawcore::i_Object3D& model, int n) {
  char name[16];
  std::snprintf(name, sizeof(name), "piece%d", n);
  return model.FindChild(name);
}

}  // namespace

// Resources have a measure-object type of their own, which selects the measures that apply to
// them.
cl_OrvelResource::cl_OrvelResource() { m_iMeasureObjectDBID = kResourceMeasureObject; }
cl_OrvelResource::~cl_OrvelResource() = default;

// ---- life cycle

bool cl_OrvelResource::Init(playcore::cl_SimWorld* world,
                            kernel::cl_PropertyHolder const* properties) {
  // Without a "Proto" property the row stays -1.
  int proto = -1;
  if (properties) properties->GetValueInt("Proto", proto);
  m_iProto = proto;
  // This has to come before the base Init: it selects a type, and SetType() sets the building
  // prototype that GetProto() returns below. The caller's "Proto" is a row of the resource table,
  // so the copy handed to cl_Building gets the building prototype in its place.
  InitByDatabase(proto);
  kernel::cl_PropertyHolder building;
  if (properties) building = *properties;
  building.SetValueInt("Proto", GetProto());
  if (!cl_Building::Init(world, &building)) return false;
  // The stock, the world and the place came with the building: the selected type is applied
  // again so that its slot, item lock and flock exist.
  int const type = m_iType;
  m_iType = kNoTypeYet;
  SetType(type);
  if (!playcore::cl_SimWorld::IsEditor()) {
    if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) stock->SetMaxSlotCnt(1);
  }
  return true;
}

void cl_OrvelResource::SetReady() {
  if (IsReady()) return;
  cl_OrvelObject::SetReady();
  // A resource that needs an owner is offered for sale only while no dynasty has it; a dynasty ID
  // of -1 means none.
  if (m_bNeedOwnership) SetForSale(GetDynastyId() == -1);
}

bool cl_OrvelResource::CleanUp() {
  // The flock goes first, while m_pWorld can still turn m_iFlockID into an object. RemoveFlock()
  // leaves the ID alone, so it is cleared here.
  if (cl_GroundAnimalFlock* flock = GetFlock()) {
    RemoveFlock(*flock);
    m_iFlockID = 0;
  }
  return cl_Building::CleanUp();
}

// Takes a building prototype, not a row number: the row whose "default_proto" matches is looked up
// and its ID becomes "Proto" for Init(). Returns null without a world, a table or a matching row,
// or when the world makes no such object. The settlement is optional; without one the resource is
// still created and made ready.
cl_OrvelResource* cl_OrvelResource::Create(services::cl_Vector3 const& position,
                                           services::cl_Vector3 const& rotation,
                                           cl_OrvelWorld* world, cl_Settlement* settlement,
                                           int buildingProto) {
  if (!world) return nullptr;
  kernel::cl_PropertyHolder properties;
  drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", position);
  drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", rotation);
  services::cl_Table const* table = ResourceTable();
  if (!table) return nullptr;
  int const column = table->GetRecordDesc().GetEntryID("default_proto");
  services::cl_Record const* row =
      column >= 0 ? table->FindRecord(column, services::cl_Entry(buildingProto)) : nullptr;
  if (!row) return nullptr;
  properties.SetValueInt("Proto", row->GetID());
  auto* resource = yarvo::DynamicCast<cl_OrvelResource>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_OrvelResource", &properties)));
  if (!resource) return nullptr;
  resource->SetReady();
  if (settlement) {
    resource->SetAssignedArea(settlement);
    if (kernel::cl_CoreNode* buildings = settlement->GetBuildings()) buildings->AddChild(*resource);
    resource->SetSettlement(settlement);
  }
  return resource;
}

// Returns the "default_proto" of the first row with a type for the item, which is the value
// Create() expects as its building prototype, or -1 if there is none. Items below 1 are refused at
// once.
int cl_OrvelResource::FindResourceProtoByItemID(int item) {
  if (item < 1) return -1;
  services::cl_Table const* table = ResourceTable();
  if (!table || table->GetRecordCount() == 0) return -1;
  // Record IDs may have gaps, so every ID up to the highest is tried and missing rows are skipped.
  for (int id = 0; id <= table->GetMaxRecordID(); ++id) {
    services::cl_Record const* row = table->GetRecord(id);
    std::vector<services::cl_Entry> const* list = row ? row->GetList("entries") : nullptr;
    if (!list) continue;
    // The item is the first value of each group, hence the step of nine: positions 0, 9, 18 and so
    // on are compared.
    for (size_t at = 0; at < list->size(); at += kEntryValues) {
      if ((*list)[at].GetInt() == item) return row->GetInt("default_proto");
    }
  }
  return -1;
}

// ---- types

bool cl_OrvelResource::InitTypes(int proto) {
  services::cl_Table const* table = ResourceTable();
  services::cl_Record const* row = table ? table->GetRecord(proto) : nullptr;
  if (!row) return false;
  if (std::vector<services::cl_Entry> const* list = row->GetList("entries")) {
    // Rounds up so that an incomplete last group counts: 18 values give (18 + 8) / 9 = 2 types, 19
    // values give 3.
    m_Types.assign((list->size() + kEntryValues - 1) / kEntryValues, t_ResourceEntry());
    for (size_t type = 0; type < m_Types.size(); ++type) {
      size_t const at = type * kEntryValues;
      t_ResourceEntry& entry = m_Types[type];
      entry.m_iItemID = EntryInt(*list, at, -1);
      entry.m_iCapacity = EntryInt(*list, at + 1, 0);
      for (size_t season = 0; season < entry.m_afGrowRate.size(); ++season) {
        // The table's hourly rate is stored per five-minute ping: 6 per hour becomes 0.5.
        entry.m_afGrowRate[season] = EntryFloat(*list, at + 2 + season) * kHourToFiveMinutes;
      }
      entry.m_iProto = EntryInt(*list, at + 6, 0);
      char const* function = at + 7 < list->size() ? (*list)[at + 7].GetString() : nullptr;
      entry.m_ScriptFunction = function ? function : "";
      entry.m_iAnimalProto = EntryInt(*list, at + 8, 0);
    }
  }
  m_iDefaultProto = row->GetInt("default_proto");
  m_bResetOnWinter = row->GetInt("resetonwinter") != 0;
  m_bNeedOwnership = row->GetInt("needownership") != 0;
  m_iCanChange = row->GetInt("can_change");
  m_bHidden = row->GetInt("hidden") != 0;
  return true;
}

bool cl_OrvelResource::InitByDatabase(int proto) {
  InitTypes(proto);
  m_iType = kNoTypeYet;
  // A single type needs no choice and is selected right away. With several types, or none, the
  // resource starts without a selection (-1) until SetType() is called.
  SetType(GetTypeCount() == 1 ? 0 : -1);
  return true;
}

// Checks the range on each call, because m_iType can be -1, kNoTypeYet or an index read from a
// record. The pointer refers into m_Types and must not be kept across InitTypes(), which may
// rebuild the list.
t_ResourceEntry const* cl_OrvelResource::SelectedType() const {
  return m_iType >= 0 && m_iType < GetTypeCount() ? &m_Types[static_cast<size_t>(m_iType)]
                                                  : nullptr;
}

// Returns false if the index is already selected, and then nothing is reset. An index outside the
// list means "no type": the default building prototype is used, the stock is emptied and the name
// is cleared.
bool cl_OrvelResource::SetType(int index) {
  if (index == m_iType) return false;
  if (index < 0 || index >= GetTypeCount()) index = -1;
  m_iType = index;
  t_ResourceEntry const* type = SelectedType();
  SetProto(type ? type->m_iProto : m_iDefaultProto);
  // Growth saved up for the old item must not count for the new one. The shown level returns to 0
  // to match the next model, whose pieces all start hidden.
  m_fGrowth = 0.0f;
  m_iShownLevel = 0;
  if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) {
    stock->RemoveAllSlots();
    if (type) {
      stock->SetSlotCapacity(EN_CAPACITY_COUNT, type->m_iCapacity);
      // The slot keeps the item even while it is empty.
      if (type->m_iItemID > 0) stock->LockItem(type->m_iItemID);
    }
  }
  // The next render set-up makes the model of the new prototype.
  if (m_spModel) {
    if (drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr)
      scene->RemoveObject(m_spModel);
    m_spModel = nullptr;
  }
  cl_GroundAnimalFlock* flock = GetFlock();
  // A flock of the right animal survives the change of type; any other is removed, also when no
  // type is selected.
  if (flock && !(type && static_cast<int>(flock->GetProto()) == type->m_iAnimalProto)) {
    RemoveFlock(*flock);
    flock = nullptr;
  }
  // Also drops an ID that no longer leads to a flock, so that PostLoadObjects() and GetFlock() see
  // 0 as "none".
  if (!flock) m_iFlockID = 0;
  if (!flock && type && type->m_iAnimalProto > 0 && m_pWorld) {
    services::cl_Vector3 const position = GetPosition();
    kernel::cl_PropertyHolder properties;
    // The flock starts empty; SetupRenderData() sets the number of animals once the level rises
    // above 0.
    properties.SetValueInt("Count", 0);
    properties.SetValueInt("Proto", type->m_iAnimalProto);
    properties.SetValueFloat("Range", kFlockRange);
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", position);
    if (auto* made = yarvo::DynamicCast<cl_GroundAnimalFlock>(static_cast<cl_Root*>(
            m_pWorld->CreateNewObject("cl_GroundAnimalFlock", &properties)))) {
      made->SetOverrideShowAnimals(true);
      made->SetPosition(position);
      m_iFlockID = made->GetID();
      AddChild(*made);
    }
  }
  t_ItemInfo const* item = type ? cl_OrvelWorld::GetItemInfo(type->m_iItemID) : nullptr;
  if (item && item->name.GetBuffer()) {
    // snprintf cuts a longer name off, so the label cannot overrun the buffer.
    char label[129];
    std::snprintf(label, sizeof(label), "_ITEM_%s_NAME_+1", item->name.GetBuffer());
    SetObjectName(label);
  } else {
    SetObjectName(kernel::cl_UnicodeString());
  }
  return true;
}

// Gives the first type with this item, or -1. The result can be passed to SetType(), where -1
// deselects.
int cl_OrvelResource::FindType(int item) const {
  for (int type = 0; type < GetTypeCount(); ++type) {
    if (m_Types[static_cast<size_t>(type)].m_iItemID == item) return type;
  }
  return -1;
}

int cl_OrvelResource::GetTypeItem(int index) const {
  return index >= 0 && index < GetTypeCount() ? m_Types[static_cast<size_t>(index)].m_iItemID : -1;
}

int cl_OrvelResource::GetItemID() const { return GetTypeItem(m_iType); }

char const* cl_OrvelResource::GetScriptFunction() const {
  t_ResourceEntry const* type = SelectedType();
  return type ? type->m_ScriptFunction.GetBuffer() : nullptr;
}

// ---- stock and growth

int cl_OrvelResource::GetItemCount() const {
  cl_Inventory const* stock = GetInventory(INVENTORY_STD);
  return stock ? stock->GetFullItemCnt() : 0;
}

// Turns the stored five-minute rate back into items per hour, for example 0.5 * 12 = 6. It is 0
// without a type or world.
float cl_OrvelResource::GetGrowRate() const {
  t_ResourceEntry const* type = SelectedType();
  if (!type || !m_pWorld) return 0.0f;
  size_t const season = static_cast<size_t>(m_pWorld->Season());
  return season < type->m_afGrowRate.size() ? type->m_afGrowRate[season] * kFiveMinutesPerHour
                                            : 0.0f;
}

// Number of pieces to show, from 0 to kPieces. The fraction is cut off, so a quote of 0.6 gives
// 0.6 * 4 = 2.4 and thus level 2. Without a type or stock the answer is 1, which is why
// SetupRenderData() asks for the type itself first.
int cl_OrvelResource::GetLevel() const {
  cl_Inventory const* stock = GetInventory(INVENTORY_STD);
  if (!SelectedType() || !stock) return 1;
  int const level = static_cast<int>(stock->GetQuote() * 4.0f);
  return level < 0 ? 0 : level > kPieces ? kPieces : level;
}

// Collects fractions of an item in m_fGrowth and moves only whole items. At 0.25 per ping the
// fourth ping adds one item. A burning resource, or one without a type, neither grows nor shrinks.
void cl_OrvelResource::Ping5Minutes() {
  cl_Building::Ping5Minutes();
  t_ResourceEntry const* type = SelectedType();
  if (!type || !m_pWorld || GetState(STATE_BURNING)) return;
  size_t const season = static_cast<size_t>(m_pWorld->Season());
  // The season is used as an index; a negative value becomes huge in the cast and is caught here
  // as well.
  if (season >= type->m_afGrowRate.size()) return;
  m_fGrowth += type->m_afGrowRate[season];
  if (m_fGrowth >= 0.0f && m_fGrowth < 1.0f) return;
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!stock) return;
  // A full stock does not take the piece; the growth is used up all the same.
  while (m_fGrowth >= 1.0f) {
    stock->AddItems(type->m_iItemID, 1, 0.0f);
    m_fGrowth -= 1.0f;
    m_bChanged = true;
  }
  // A negative rate takes items away, borrowing a whole one each time: growth 0.1 with a rate of
  // -0.3 gives -0.2, so one item is removed and 0.8 remains. Both loops end with growth from 0 up
  // to but not including 1.
  while (m_fGrowth < 0.0f) {
    float quality = 0.0f;
    stock->RemoveItems(type->m_iItemID, 1, quality);
    m_fGrowth += 1.0f;
    m_bChanged = true;
  }
}

// Gives a resource placed in the editor a random first stock with the type's capacity as the
// bound. Without a selected type it stays empty, so the selection has to come first.
void cl_OrvelResource::FillStock() {
  t_ResourceEntry const* type = SelectedType();
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!type || !stock || !m_pWorld) return;
  int const count = m_pWorld->WorldRand(type->m_iCapacity, "OrvelResource.cpp", kFillStockLine);
  if (count > 0) stock->AddItems(type->m_iItemID, count, 0.0f);
}

// ---- who knows it

bool cl_OrvelResource::IsKnownBy(cl_Dynasty const* dynasty) const {
  return !dynasty || (dynasty->GetDynastyMask() & m_uKnownByMask) != 0;
}

void cl_OrvelResource::SetKnownBy(cl_Dynasty const* dynasty) {
  if (dynasty) m_uKnownByMask |= dynasty->GetDynastyMask();
}

// Reads back the flag that SetupRenderData() last set on the model, so the answer follows the
// local player's knowledge as of that call.
bool cl_OrvelResource::IsModelHidden() const {
  return m_bHidden && m_spModel && m_spModel->GetValueInt("Hidden") == 1;
}

bool cl_OrvelResource::ShowInMinimap() {
  cl_Dynasty* local = m_pWorld ? m_pWorld->GetLocalPlayerDynasty() : nullptr;
  return local && IsKnownBy(local);
}

int cl_OrvelResource::GetAccessPriceTake(int, int, cl_OrvelObject*, en_InventoryType) const {
  return 0;
}
int cl_OrvelResource::GetAccessPriceGive(int, int, cl_OrvelObject*, en_InventoryType) const {
  return -1;
}

// ---- the model

void cl_OrvelResource::ShowPieces(int first, int last, bool show) {
  if (!m_spModel) return;
  for (int n = first; n <= last; ++n) {
    if (drawcore::i_Object3D* piece = Piece(*m_spModel, n))
      piece->SetValueInt("Hidden", show ? 0 : 1);
  }
}

// Makes the model on first use and after SetType() has dropped it, then brings pieces and animals
// in line with the stock. Only the difference to m_iShownLevel is touched: going from 1 to 3 shows
// pieces 2 and 3, going back hides the same two.
bool cl_OrvelResource::SetupRenderData(float time, float length) {
  if (!m_spModel) {
    InitRenderData();
    SetupPathData();
    ShowPieces(1, kPieces, false);
  }
  if (!cl_Building::SetupRenderData(time, length)) return false;
  if (!m_spModel) return true;
  if (m_bHidden) {
    cl_Dynasty* local = m_pWorld ? m_pWorld->GetLocalPlayerDynasty() : nullptr;
    // Set on each call, so the model appears soon after SetKnownBy() adds the local dynasty.
    // Without a local dynasty it is shown.
    m_spModel->SetValueInt("Hidden", local && !IsKnownBy(local) ? 1 : 0);
  }
  if (playcore::cl_SimWorld::IsEditor()) return true;
  t_ResourceEntry const* type = SelectedType();
  int const level = type ? GetLevel() : 0;
  cl_GroundAnimalFlock* flock = GetFlock();
  if (level > m_iShownLevel) {
    ShowPieces(m_iShownLevel + 1, level, true);
    // The type needs no null test here: without one the level is 0, which cannot exceed the shown
    // level.
    if (flock && type->m_iAnimalProto > 0) flock->SetAnimalCount(static_cast<unsigned>(level));
  } else if (level < m_iShownLevel) {
    ShowPieces(level + 1, m_iShownLevel, false);
    if (flock && type && type->m_iAnimalProto >= 1)
      flock->SetAnimalCount(static_cast<unsigned>(level));
  }
  m_iShownLevel = level;
  m_bChanged = false;
  return true;
}

// ---- the flock

cl_GroundAnimalFlock* cl_OrvelResource::GetFlock() const {
  if (m_iFlockID == 0 || !m_pWorld) return nullptr;
  return yarvo::DynamicCast<cl_GroundAnimalFlock>(
      static_cast<cl_Root*>(m_pWorld->GetObjectByID(m_iFlockID)));
}

// Does not clear m_iFlockID; the caller has to, or set it to a new flock.
void cl_OrvelResource::RemoveFlock(cl_GroundAnimalFlock& flock) {
  // The world and the children hold it: keep it alive until both have let go.
  cl_SmartPointer<cl_GroundAnimalFlock> keep = &flock;
  RemoveChild(flock);
  if (playcore::cl_SimWorld* world = flock.GetWorld()) world->DetachObject(flock);
}

// ---- record

bool cl_OrvelResource::Save(kernel::cl_SerializeStream& stream) {
  // The layout of the version the stream announces, so that every layout can be written.
  unsigned const version = stream.GetClassVersion(m_cs);
  bool const editor = playcore::cl_SimWorld::IsEditor();
  if (version >= 2) stream << editor;
  if (!cl_Building::Save(stream)) return false;
  if (version < 3) stream << int32_t{0} << int32_t{0};
  stream << m_iProto;
  // The editor stores only the row; everything else is built from the table in PostLoadObjects().
  // Version 1 has no mark to announce the short form, so it gets the full record.
  if (editor && version >= 2) return true;
  stream << m_fGrowth << m_uKnownByMask << m_iType << m_iDefaultProto << m_bResetOnWinter;
  if (version > 5) stream << m_bNeedOwnership;
  if (version < 5) {
    // The old layout keeps only whether the value is positive: 50 is written as true and comes
    // back as kOldCanChange.
    stream << (m_iCanChange > 0);
  } else {
    stream << m_iCanChange;
  }
  if (version > 3) stream << m_bHidden;
  if (version >= 7) stream << m_iFlockID;
  return true;
}

// Reads this class's values into locals and assigns them only after the last read succeeded, so a
// short record leaves these members as they were. The building part has already been loaded by
// then.
bool cl_OrvelResource::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_OrvelResource::Load : record version %u is newer than %u", version, kRecordVersion);
    return false;
  }
  // The editor's mark came with version 2.
  bool fromEditor = false;
  if (version >= 2 && !record::ReadBool(stream, fromEditor)) return false;
  if (!cl_Building::Load(stream)) return false;
  int32_t dropped = 0, proto = -1;
  // Before version 3 two numbers followed that nothing reads any more.
  if (version < 3 && (!record::ReadInt(stream, dropped) || !record::ReadInt(stream, dropped)))
    return false;
  if (!record::ReadInt(stream, proto)) return false;
  if (fromEditor) {
    // Tells PostLoadObjects() to build the types and the stock, which this short record lacks.
    m_bFromEditor = true;
    m_iProto = proto;
    return true;
  }
  float growth = 0.0f;
  int32_t known = 0, type = -1, defaultProto = -1, canChange = 0, flock = 0;
  bool reset = false, ownership = false, hidden = false;
  if (!record::ReadFloat(stream, growth) || !record::ReadInt(stream, known) ||
      !record::ReadInt(stream, type) || !record::ReadInt(stream, defaultProto) ||
      !record::ReadBool(stream, reset))
    return false;
  // The owner switch came with version 6.
  if (version > 5 && !record::ReadBool(stream, ownership)) return false;
  if (version < 5) {
    // A bool stood for "can_change" before version 5.
    bool changeable = false;
    if (!record::ReadBool(stream, changeable)) return false;
    canChange = changeable ? kOldCanChange : 0;
  } else if (!record::ReadInt(stream, canChange)) {
    return false;
  }
  if (version > 3 && !record::ReadBool(stream, hidden)) return false;
  if (version >= 7 && !record::ReadInt(stream, flock)) return false;
  m_bFromEditor = false;
  m_iProto = proto;
  m_fGrowth = growth;
  m_uKnownByMask = static_cast<uint32_t>(known);
  m_iType = type;
  m_iDefaultProto = defaultProto;
  m_bResetOnWinter = reset;
  m_bNeedOwnership = ownership;
  m_iCanChange = canChange;
  m_bHidden = hidden;
  m_iFlockID = flock;
  return true;
}

bool cl_OrvelResource::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  // InitByDatabase() selects a type only if the row has exactly one, so FillStock() leaves
  // resources with a choice of types empty.
  if (m_bFromEditor) {
    InitByDatabase(m_iProto);
    FillStock();
    m_bFromEditor = false;
  }
  if (!cl_Building::PostLoadObjects(stream)) return false;
  if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) stock->SetMaxSlotCnt(1);
  // Records before version 7 carry no flock ID; the first flock among the children is adopted
  // instead.
  if (m_iFlockID == 0) {
    for (int i = 0; i < GetChildCnt(); ++i) {
      if (auto* flock = yarvo::DynamicCast<cl_GroundAnimalFlock>(GetChildAt(i))) {
        m_iFlockID = flock->GetID();
        break;
      }
    }
  }
  if (!m_pWorld) return true;
  // The types come from the prototype, which the record names; the selected index stays.
  InitTypes(m_iProto);
  if (playcore::cl_SimObject* terrain = m_pWorld->GetTerrain()) {
    SetMoveArea(terrain, true);
    SetAssignedArea(terrain);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
