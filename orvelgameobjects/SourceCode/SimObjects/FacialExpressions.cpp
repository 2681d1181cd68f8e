// The character model factory's facial expressions: the facial bones by name and the
// expressions of "FacialExpressions", each a blend of bone poses that character models fade in
// and out.
#include <cmath>

#include "kernel/Core.h"
#include "orvelgameobjects/CharacterModel.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

// A bone name and nine floats: rotation, translation and scale, x, y and z each.
constexpr std::size_t kBoneGroup = 10;

}  // namespace

uint32_t cl_CharacterModelFactory::GetFacialBoneID(char const* name) {
  if (!name) return static_cast<uint32_t>(-1);
  for (std::size_t i = 0; i < m_FacialBones.size(); ++i) {
    if (m_FacialBones[i] == name) return static_cast<uint32_t>(i);
  }
  m_FacialBones.emplace_back(name);
  return static_cast<uint32_t>(m_FacialBones.size() - 1);
}

kernel::cl_String const* cl_CharacterModelFactory::GetFacialBoneByID(uint32_t id) const {
  return id < m_FacialBones.size() ? &m_FacialBones[id] : nullptr;
}

st_FacialExpression const* cl_CharacterModelFactory::GetFacialExpression(char const* name, bool /*unused*/) const {
  if (!name) return nullptr;
  auto const found = m_FacialExpressions.find(kernel::cl_String::CalcHashCode(name));
  return found == m_FacialExpressions.end() ? nullptr : found->second.get();
}

void cl_CharacterModelFactory::BuildFacialExpressions() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* database = core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false)) : nullptr;
  services::cl_Table* table = database ? database->GetTable("FacialExpressions") : nullptr;
  if (!table) return;
  for (int index = 0; index <= table->GetMaxRecordID(); ++index) {
    services::cl_Record const* row = table->GetRecord(index);
    if (!row) continue;
    char const* name = row->GetString("name");
    if (!name) continue;
    auto expression = std::make_unique<st_FacialExpression>();
    expression->m_Name = name;
    std::vector<services::cl_Entry> const* bones = row->GetList("bones");
    std::size_t const groups = bones ? bones->size() / kBoneGroup : 0;
    for (std::size_t group = 0; group < groups; ++group) {
      services::cl_Entry const* entry = bones->data() + group * kBoneGroup;
      float values[kBoneGroup - 1];
      bool finite = entry[0].GetString() != nullptr;
      for (std::size_t i = 0; i + 1 < kBoneGroup; ++i) {
        values[i] = entry[i + 1].GetFloat();
        finite = finite && std::isfinite(values[i]);
      }
      // A damaged group would turn a face into nonsense: it is left out, with a line.
      if (!finite) {
        services::cl_LogSystem::GetInstance()->LogError(
            "cl_CharacterModelFactory : expression %s has a bad bone entry %u", name, static_cast<unsigned>(group));
        continue;
      }
      auto pose = std::make_unique<st_FacialBonePose>();
      pose->m_BoneID = static_cast<int32_t>(GetFacialBoneID(entry[0].GetString()));
      pose->m_Rotation = {values[0], values[1], values[2]};
      pose->m_Translation = {values[3], values[4], values[5]};
      pose->m_Scale = {values[6], values[7], values[8]};
      expression->m_BonePoses.push_back(std::move(pose));
    }
    // The first expression of a name stays.
    m_FacialExpressions.emplace(kernel::cl_String::CalcHashCode(name), std::move(expression));
  }
}

}  // namespace yarvo::orvelgameobjects
