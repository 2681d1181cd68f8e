/*
 * Fills two static maps from the database, building prototypes and building types, and answers
 * queries on them by ID, class, type, level, sublevel, character class and religion.
 * LoadBuildingTables has to run before the queries: it reads the types, then the prototypes with
 * the locators of their model files, and links each prototype to its upgrades last. The look-ups
 * then scan the maps in ID order, so equal tables give equal answers on every peer. Names of
 * classes and types for output come from fixed arrays instead and need no load.
 */
#include <cstdio>
#include <map>
#include <string>

#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/DualMap.h"
#include "playcore/Game.h"
#include "playcore/LocatorCarrier.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// Static, so one set of prototypes serves the whole process: loading the tables for one session
// replaces what every other world reads.
cl_OrvelWorld::t_BuildingMap cl_OrvelWorld::m_Building;
cl_OrvelWorld::t_BuildingTypeMap cl_OrvelWorld::m_BuildingType;

namespace {

// Peers compare the source of each draw in the sync log by this name and the line.
constexpr char const* kOrvelWorldBuildingsSyncFile = "SourceCode\\SimObjects\\OrvelWorldBuildings";
constexpr char const* kTestModel = "buildings/Test_Building";
// The cell size the building locators are read with.
constexpr float kLocatorCellSize = 4.0f;
// The wildcard is -1 and not 0, because 0 already stands for Catholic.
constexpr int kReligionAny = -1;
constexpr int kReligionCatholic = 0;
constexpr int kReligionProtestant = 1;

services::cl_LogSystem& OrvelWorldBuildingsLog() { return *services::cl_LogSystem::GetInstance(); }

// Reads this peer's own setting, not the session's. Without a core or a game node the default
// comes back, so the tables can also be loaded with no game running.
int GameSettingInt(char const* section, char const* key, int def) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
  return game ? game->GetSettingInt(section, key, def) : def;
}

// Turns a null column into an empty string, since building a std::string from a null pointer is
// undefined.
char const* OrvelWorldBuildingsText(char const* text) { return text ? text : ""; }

struct st_NamedValue {
  int32_t m_Value;
  char const* m_Name;
};

constexpr st_NamedValue kClassNames[] = {
    {EN_BUILDINGCLASS_LIVINGROOM, "LivingRoom"},
    {EN_BUILDINGCLASS_WORKSHOP, "Workshop"},
    {EN_BUILDINGCLASS_PUBLICBUILDING, "PublicBuilding"},
    {EN_BUILDINGCLASS_WORKERPOOL, "WorkerPool"},
    {EN_BUILDINGCLASS_MARKET, "Market"},
    {EN_BUILDINGCLASS_RESOURCE, "Resource"},
    {EN_BUILDINGCLASS_MILITARY, "Military"},
};

// The numbers have gaps, such as 10, 11 and 17, so the array is searched by value and must not be
// indexed by type.
constexpr st_NamedValue kTypeNames[] = {
    {0, "undefined"},       {1, "worker_housing"},
    {2, "residence"},       {3, "farm"},
    {4, "tavern"},          {5, "glazory"},
    {6, "bakery"},          {7, "smithy"},
    {8, "joinery"},         {9, "tailoring"},
    {12, "mine"},           {13, "harbor"},
    {14, "market"},         {15, "robber"},
    {16, "alchemist_shop"}, {18, "rangerhut"},
    {19, "church_ev"},      {20, "church_cath"},
    {21, "castle"},         {22, "thief"},
    {23, "townhall"},       {24, "well"},
    {25, "prison"},         {26, "bank"},
    {27, "school"},         {28, "execution_place"},
    {29, "graveyard"},      {33, "buildableresource"},
    {34, "kontor"},         {35, "fishinghut"},
    {36, "piratesnest"},    {37, "hospital"},
    {38, "warehouse"},      {40, "tower"},
    {41, "blackboard"},     {42, "weddingchapel"},
    {43, "herbhouse"},      {44, "monastry"},
    {45, "mechanicshop"},   {46, "buthershop"},
};

template <size_t N>
char const* NameOf(st_NamedValue const (&names)[N], int32_t value) {
  // A linear search that returns the stored literal; the caller must not free it. A value in a
  // gap, such as type 17, ends at the unknown label and not at null.
  for (st_NamedValue const& entry : names) {
    if (entry.m_Value == value) return entry.m_Name;
  }
  return cl_OrvelWorld::UnknownLabel();
}

// 0 is the wildcard of class and type, -1 that of level and sublevel.
bool Matches(t_BuildingInfo const& info, int cls, int type, int level, int sublevel) {
  // With cls 0, type 4, level -1 and sublevel -1 every tavern matches, whatever its class and
  // level. Because 0 is the wildcard, a search cannot ask for type 0 alone.
  return (cls == 0 || info.class_ == cls) && (type == 0 || info.type == type) &&
         (level == -1 || info.level == level) && (sublevel == -1 || info.sublevel == sublevel);
}

// The model file of a prototype's model row, without extension; empty when the row has none.
std::string ModelPath(services::cl_Database const& database, int model, bool testBuildings) {
  // The test model replaces every model, so no model row is consulted in this mode.
  if (testBuildings) return kTestModel;
  char const* table = playcore::cl_DualMap::GetInstance()->GetModelTable();
  // The two columns are joined without a separator, so the path column has to bring its own
  // trailing slash: "buildings/" and "Mill" give "buildings/Mill".
  return std::string(OrvelWorldBuildingsText(database.GetRecordString(table, model, "path"))) +
         OrvelWorldBuildingsText(database.GetRecordString(table, model, "name"));
}

// The locators of one model file as the prototypes take them.
struct st_ModelLocators {
  bool m_bLoaded = false;
  bool m_bEdgeMissing = false;
  services::cl_Vector3 m_WallEdge[4];
  // The flag tells whether a corner was found; the position cannot, as a real corner may have any
  // coordinates.
  bool m_HasWallEdge[4] = {false, false, false, false};
  services::cl_Vector3 m_WaterEdge[4];
  bool m_HasWaterEdge[4] = {false, false, false, false};
  services::cl_Vector3 m_Entry;
};

// Reads the footprint, water-side points and entry from a model's locator file, and writes the
// model's diagnostics. Each model is read once per load, so its lines come once.
st_ModelLocators ReadLocators(std::string const& path) {
  st_ModelLocators out;
  playcore::cl_LocatorCarrier carrier;
  // The test model, for example, is read from "Objects/buildings/Test_Building.cmf". On failure
  // the result keeps m_bLoaded false, which ApplyLocators takes as the sign to change nothing.
  if (!carrier.InitByCMF(kernel::cl_String(("Objects/" + path + ".cmf").c_str()), kLocatorCellSize))
    return out;
  out.m_bLoaded = true;
  // The longest name, "wateredge4", needs 11 bytes with its terminator. Locator names count from
  // 1, the arrays from 0.
  char name[16];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "walledge%d", i + 1);
    if (playcore::cl_Position const* locator = carrier.GetLocator(name)) {
      out.m_WallEdge[i] = locator->GetPosition();
      out.m_HasWallEdge[i] = true;
    }
    std::snprintf(name, sizeof name, "wateredge%d", i + 1);
    if (playcore::cl_Position const* locator = carrier.GetLocator(name)) {
      out.m_WaterEdge[i] = locator->GetPosition();
      out.m_HasWaterEdge[i] = true;
    }
  }
  if (playcore::cl_Position const* locator = carrier.GetLocator("entry1"))
    out.m_Entry = locator->GetPosition();

  std::string missing;
  int missingCount = 0;
  // Only wall edges are checked. Missing water edges and a missing entry are not reported and do
  // not affect the build mode.
  for (int i = 0; i < 4; ++i) {
    if (!out.m_HasWallEdge[i]) {
      if (!missing.empty()) missing += " / ";
      missing += "walledge" + std::to_string(i + 1);
      ++missingCount;
      continue;
    }
    // Comparing with earlier corners only reports each equal pair once, the higher number first:
    // equal corners 2 and 4 give "Walledge4 and Walledge2". Missing corners are left out of the
    // comparison.
    for (int j = 0; j < i; ++j) {
      if (out.m_HasWallEdge[j] && out.m_WallEdge[j] == out.m_WallEdge[i])
        OrvelWorldBuildingsLog().LogError(
            "@Locator #E %s: Walledge%d and Walledge%d are identically", path.c_str(), i + 1,
            j + 1);
    }
  }
  // One missing corner is enough to set this. The log separates the cases: none of the four
  // present is a warning, while one to three missing is an error that lists them, as in "walledge1
  // / walledge3".
  out.m_bEdgeMissing = missingCount > 0;
  if (missingCount == 4)
    OrvelWorldBuildingsLog().LogWarning("@Locator #W %s: no edge locators", path.c_str());
  else if (missingCount > 0)
    OrvelWorldBuildingsLog().LogError("@Locator #E %s: Missing: %s", path.c_str(), missing.c_str());
  return out;
}

// A prototype takes its model's positions; a missing wall edge takes it off the settlements'
// plots, whose placement needs all four corners.
void ApplyLocators(st_ModelLocators const& locators, t_BuildingInfo& info) {
  // A model whose file did not load leaves the prototype's build mode as the table gave it; only a
  // loaded model with missing corners loses the plots bit.
  if (!locators.m_bLoaded) return;
  for (int i = 0; i < 4; ++i) {
    info.wallEdge[i] = locators.m_WallEdge[i];
    info.hasWallEdge[i] = locators.m_HasWallEdge[i];
    info.waterEdge[i] = locators.m_WaterEdge[i];
    info.hasWaterEdge[i] = locators.m_HasWaterEdge[i];
  }
  info.entry = locators.m_Entry;
  if (locators.m_bEdgeMissing) info.buildmode &= ~EN_BUILDMODE_PLOTS;
}

}  // namespace

// ---- loading

bool cl_OrvelWorld::LoadBuildingTables(cl_OrvelWorld* session) {
  // Cleared before the first check, so a failed load leaves no prototypes behind. Pointers handed
  // out earlier by GetBuildingInfo are invalid from here on.
  m_Building.clear();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* types = database ? database->GetTable("BuildingTypes") : nullptr;
  if (!types) return false;
  m_BuildingType.clear();
  // The highest record ID is itself a valid row, hence the inclusive bound; IDs without a record
  // are skipped. Unlike the prototypes, the types keep row 0.
  for (int row = 0; row <= types->GetMaxRecordID(); ++row) {
    services::cl_Record const* record = types->GetRecord(row);
    if (!record) continue;
    t_BuildingTypeInfo& info = m_BuildingType[row];
    if (char const* name = record->GetString("name")) info.name = name;
    info.professionid = record->GetInt("professionid");
    info.charclassid = record->GetInt("charclassid");
    info.standardproduct = record->GetInt("standardproduct");
  }

  services::cl_Table const* buildings = database->GetTable("Buildings");
  if (!buildings) return false;
  // Both change where buildings may stand, so every peer takes them from the session.
  auto setting = [session](char const* key) {
    // With a session the value comes from the world, which stores it if it has none yet; with a
    // null session this peer's own setting decides.
    return session ? session->GetSessionInt("GAME", key, 0) : GameSettingInt("GAME", key, 0);
  };
  bool const testBuildings = setting("UseTestBuildings") > 0;
  bool const buildAnywhere = setting("BuildAnywhere") == 1;
  std::map<std::string, st_ModelLocators> models;
  for (int row = 0; row <= buildings->GetMaxRecordID(); ++row) {
    services::cl_Record const* record = buildings->GetRecord(row);
    if (!record) continue;
    if (row == 0) {
      // 0 means "no prototype" wherever a prototype ID is handed on.
      OrvelWorldBuildingsLog().LogError(
          "@Database #E cl_OrvelWorld::FillProductInfo - Buildings: row 0 is reserved and is "
          "skipped");
      continue;
    }
    // The subscript creates the entry, which is why missing rows and row 0 have to be skipped
    // before it.
    t_BuildingInfo& info = m_Building[row];
    info.id = row;
    info.class_ = record->GetInt("class");
    info.type = record->GetInt("type");
    info.level = record->GetInt("level");
    info.sublevel = record->GetInt("sublevel");
    info.basepopulation = record->GetInt("basepopulation");
    info.indoorscene = record->GetInt("indoorscene");
    info.model = record->GetInt("model");
    info.price = record->GetInt("price");
    info.basehp = record->GetInt("basehp");
    info.buildmode = record->GetInt("buildmode");
    info.buildtime = record->GetInt("buildtime");
    info.isbuildable = record->GetInt("isbuildable") != 0;
    info.name = OrvelWorldBuildingsText(record->GetString("name"));
    info.script = OrvelWorldBuildingsText(record->GetString("script"));
    if (info.model != 0) {
      std::string const path = ModelPath(*database, info.model, testBuildings);
      info.modelPath = path.c_str();
      if (path.empty()) {
        OrvelWorldBuildingsLog().LogError(
            "@Database #E cl_OrvelWorld::FillProductInfo - building %d: model %d has no file", row,
            info.model);
      } else if (!kernel::IsConfinedPath(path)) {
        // A name from the tables stays inside the objects folder.
        OrvelWorldBuildingsLog().LogError(
            "@Database #E cl_OrvelWorld::FillProductInfo - building %d: model path %s leaves the "
            "objects "
            "folder; its locators are not read",
            row, path.c_str());
      } else if (!buildAnywhere) {
        // Prototypes often share a model, so results are kept by path for the length of this load.
        // A failed read is kept too and not tried again. With test buildings all prototypes share
        // one entry.
        auto found = models.find(path);
        if (found == models.end()) found = models.emplace(path, ReadLocators(path)).first;
        ApplyLocators(found->second, info);
      }
    }
    // Has to follow ApplyLocators, which may have taken the plots bit out of the build mode.
    if (info.buildmode == EN_BUILDMODE_NONE) info.isbuildable = false;
  }

  // A second pass, because an upgrade may stand in a later row than the building it belongs to.
  // GetLevelUpBuilding only reads the map, so filling the lists during the walk is sound.
  for (auto& [id, info] : m_Building) GetLevelUpBuilding(id, info.levelUps);
  return true;
}

// ---- look-ups

t_BuildingInfo const* cl_OrvelWorld::GetBuildingInfo(int proto) {
  auto const found = m_Building.find(proto);
  return found == m_Building.end() ? nullptr : &found->second;
}

t_BuildingTypeInfo const* cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType type) {
  auto const found = m_BuildingType.find(type);
  return found == m_BuildingType.end() ? nullptr : &found->second;
}

// The highest ID, not a count: IDs can have gaps, so a loop up to it must expect null from
// GetBuildingInfo. An empty map gives -1.
int cl_OrvelWorld::GetBuildingMaxProto() {
  return m_Building.empty() ? -1 : m_Building.rbegin()->first;
}

// Searches the names loaded from the database, ignoring case, while en_BuildingType2String uses
// the fixed array; a name from one need not be found by the other. If two types share a name, the
// lower ID wins.
en_BuildingType cl_OrvelWorld::String2BuildingType(char const* name) {
  for (auto const& [type, info] : m_BuildingType) {
    if (kernel::EqualsNoCase(info.name.GetBuffer() ? info.name.GetBuffer() : "", name))
      return en_BuildingType(type);
  }
  return EN_BUILDINGTYPE_UNDEFINED;
}

char const* cl_OrvelWorld::en_BuildingClass2String(en_BuildingClass cls) {
  return NameOf(kClassNames, cls);
}

char const* cl_OrvelWorld::en_BuildingType2String(en_BuildingType type) {
  return NameOf(kTypeNames, type);
}

// Returns the lowest matching ID, or -1 when nothing matches; GetStartBuildingProto reports
// failure with 0 instead.
int cl_OrvelWorld::FindBuildingProto(en_BuildingClass cls, en_BuildingType type, int level,
                                     int sublevel) {
  for (auto const& [id, info] : m_Building) {
    if (Matches(info, cls, type, level, sublevel)) return id;
  }
  return -1;
}

void cl_OrvelWorld::GetBuildingProtos(std::vector<int>& out, en_BuildingClass cls,
                                      en_BuildingType type, int level) {
  // Replaces the caller's list, whereas FindBuildingProtos and GetLevelUpBuilding append to it.
  out.clear();
  for (auto const& [id, info] : m_Building) {
    if (Matches(info, cls, type, level, -1)) out.push_back(id);
  }
}

int cl_OrvelWorld::GetBuildingProtoRandom(en_BuildingClass cls, en_BuildingType type, int level) {
  std::vector<int> protos;
  GetBuildingProtos(protos, cls, type, level);
  // No draw for an empty choice: peers whose tables agree also agree on the generator's state.
  if (protos.empty()) return -1;
  // The file name and line identify this draw in the sync log, so comparing peers must run builds
  // in which the call stands on the same line.
  return protos[static_cast<size_t>(
      WorldRand(static_cast<int>(protos.size()), kOrvelWorldBuildingsSyncFile, __LINE__))];
}

// Appends the buildable workshops that fit. A charClass of 0 accepts every class, and -1 leaves
// level, sublevel or religion open.
void cl_OrvelWorld::FindBuildingProtos(en_CharacterClassType charClass, int level, int sublevel,
                                       en_Religion religion, std::vector<int>& out) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  for (auto const& [id, info] : m_Building) {
    if (info.class_ != EN_BUILDINGCLASS_WORKSHOP || !info.isbuildable) continue;
    if (charClass != 0) {
      t_BuildingTypeInfo const* type = GetBuildingTypeInfo(en_BuildingType(info.type));
      if (!type) continue;
      // The class is reached in two steps, from the building's type to its profession and from
      // there to the profession's class. Without a database it counts as 0, so no building passes
      // a charClass filter.
      int const classID =
          database ? database->GetRecordInt("Professions", type->professionid, "classid", 0) : 0;
      if (classID != charClass) continue;
    }
    // Class and type are passed as wildcards: the class was tested above, and the type is free
    // here.
    if (!Matches(info, 0, 0, level, sublevel)) continue;
    if (religion != kReligionAny) {
      // Religion restricts only the two church types; a bakery passes for either faith.
      if (info.type == EN_BUILDINGTYPE_CHURCH_CATH && religion != kReligionCatholic) continue;
      if (info.type == EN_BUILDINGTYPE_CHURCH_EV && religion != kReligionProtestant) continue;
    }
    out.push_back(id);
  }
}

// Upgrades are one level higher with the same class and type. From sublevel 0 at level 1 every
// level 2 building qualifies; from sublevel 2 only those of sublevel 2 do. An unknown ID adds
// nothing.
void cl_OrvelWorld::GetLevelUpBuilding(int proto, std::vector<int>& out) {
  t_BuildingInfo const* from = GetBuildingInfo(proto);
  if (!from) return;
  for (auto const& [id, info] : m_Building) {
    if (info.class_ == from->class_ && info.type == from->type && info.level == from->level + 1 &&
        (from->sublevel == 0 || info.sublevel == from->sublevel))
      out.push_back(id);
  }
}

// Finds the lowest ID at level 1 with the same class and type, ignoring the sublevel, so a level 1
// building may get another ID than its own. 0 means no prototype, which is unambiguous because row
// 0 is never loaded.
int cl_OrvelWorld::GetStartBuildingProto(int proto) {
  t_BuildingInfo const* from = GetBuildingInfo(proto);
  if (!from) return 0;
  for (auto const& [id, info] : m_Building) {
    if (info.class_ == from->class_ && info.type == from->type && info.level == 1) return id;
  }
  return 0;
}

}  // namespace yarvo::orvelgameobjects
