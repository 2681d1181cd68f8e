// A weapon's values: its row of the table "Weapons", and its place in a savegame.
#include <cmath>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

void st_WeaponValues::Clear() {
  m_WeaponID = -1;
  m_fDamage = 0.0f;
  m_bRanged = false;
  m_MinRange = -1;
  m_MaxRange = -1;
  m_fReload = 0.0f;
  m_SoundType = -1;
}

bool st_WeaponValues::Save(kernel::cl_SerializeStream& stream) const {
  stream << m_WeaponID << m_fDamage << m_bRanged << m_MinRange << m_MaxRange << m_fReload
         << m_SoundType << m_Model;
  return true;
}

bool st_WeaponValues::Load(kernel::cl_SerializeStream& stream) {
  // The fixed fields and the model's length, then the model's bytes, before anything changes.
  constexpr int kFixedBytes = 4 + 4 + 1 + 4 + 4 + 4 + 4;
  if (stream.BytesLeft() < kFixedBytes + 4) return false;
  st_WeaponValues read;
  stream >> read.m_WeaponID >> read.m_fDamage >> read.m_bRanged >> read.m_MinRange >>
      read.m_MaxRange >> read.m_fReload >> read.m_SoundType;
  int const lengthAt = stream.Tell();
  int length = 0;
  stream >> length;
  if (length < 0 || length > stream.BytesLeft() || !stream.Seek(lengthAt)) return false;
  stream >> read.m_Model;
  // Damage and reload that are not numbers would poison every strike and every delay.
  if (!std::isfinite(read.m_fDamage) || !std::isfinite(read.m_fReload)) return false;
  *this = read;
  return true;
}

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
  if (char const* model = row->GetString("model"))
    out.m_Model = kernel::cl_String("weapons/") + model;
  return true;
}

}  // namespace yarvo::orvelgameobjects
