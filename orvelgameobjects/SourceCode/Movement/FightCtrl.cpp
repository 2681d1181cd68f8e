#include "orvelgameobjects/FightCtrl.h"

#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightCtrl, playcore::i_StateMachine, 3)

en_FightResult cl_FightCtrl::ProcessUpdate(float /*elapsed*/) { return EN_FIGHT_NONE; }

bool cl_FightCtrl::ApplyDamageToTarget(float /*damage*/, int /*attackAnim*/, float /*attackLength*/) { return false; }

void cl_FightCtrl::Lose() { m_eResult = EN_FIGHT_LOST; }

bool cl_FightCtrl::GetWeaponData(int weaponID, st_WeaponValues& out) {
  if (weaponID == -1) return false;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("Weapons") : nullptr;
  services::cl_Record* row = table ? table->GetRecord(weaponID) : nullptr;
  if (!row) return false;
  out.m_WeaponID = weaponID;
  out.m_bRanged = row->GetInt("weapontype") == 2;
  out.m_fDamage = row->GetFloat("damage");
  out.m_fReload = row->GetFloat("reload");
  out.m_MinRange = row->GetInt("minrange");
  out.m_MaxRange = row->GetInt("maxrange");
  out.m_SoundType = row->GetInt("soundtype");
  if (char const* model = row->GetString("model")) out.m_Model = kernel::cl_String("weapons/") + model;
  return true;
}

void cl_FightCtrl::Stop() { m_eResult = EN_FIGHT_BROKEN_OFF; }

}  // namespace yarvo::orvelgameobjects
