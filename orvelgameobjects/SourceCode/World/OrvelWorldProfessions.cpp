// The world's look-ups into the table "Professions": class, working hours and base skills.
#include <algorithm>

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

services::cl_Database* Database() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
              : nullptr;
}

// The column of each skill id 1..10.
constexpr char const* kSkillColumns[11] = {nullptr,    "consti",   "dex",    "charisma",
                                           "fighting", "craftman", "shadow", "rhetoric",
                                           "empathy",  "bargain",  "secret"};

}  // namespace

int cl_OrvelWorld::Profession2Class(int profession) {
  services::cl_Database* database = Database();
  if (!database) return 0;
  // Asked for every candidate's handsel: the column is found by name once. A database node that
  // is not the instance is read by name, as before.
  static services::cl_KeptRecordColumn s_Class("Professions", "classid");
  if (database == services::cl_Database::GetInstance()) return s_Class.GetInt(profession, 0);
  services::cl_Table* table = database->GetTable("Professions");
  services::cl_Record* record = table ? table->GetRecord(profession) : nullptr;
  return record ? record->GetInt("classid") : 0;
}

int cl_OrvelWorld::ProfessionGetWorkingTime(int profession) {
  services::cl_Database* database = Database();
  return database ? database->GetRecordInt("Professions", profession, "working_time") : 0;
}

int cl_OrvelWorld::ProfessionGetWorkingStart(int profession) {
  services::cl_Database* database = Database();
  return database ? database->GetRecordInt("Professions", profession, "working_start") : 0;
}

int cl_OrvelWorld::ProfessionGetSkill(int profession, int skill, int bonus) {
  if (skill < 1 || skill > 10) return 1;
  services::cl_Database* database = Database();
  long long const base =
      database ? database->GetRecordInt("Professions", profession, kSkillColumns[skill]) : 0;
  return static_cast<int>(std::max<long long>(std::min<long long>(base + bonus, 10), 1));
}

}  // namespace yarvo::orvelgameobjects
