// A character's member record as the character creation screen hands it over, in every class
// version the reader knows: the first byte chooses the version, the rest is the record. Any bytes
// must load or fail whole without crashing, hanging or allocating what they cannot hold; what
// loaded answers the character's questions and writes again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  int const version = data[0] % (cl_CharacterSystem::m_cs.m_ClassVersion + 1);
  yarvo::services::cl_MemStream in(data + 1, static_cast<int>(size - 1), false);
  yarvo::cl_SmartPointer<cl_CharacterSystem> character = new cl_CharacterSystem();
  if (!character->LoadMembers(in, (data[0] & 0x80) != 0, version)) return 0;
  for (int skill = -1; skill <= 11; ++skill) (void)character->GetSkillValue(skill);
  for (int tier = -1; tier <= 11; ++tier) (void)character->GetAbilityPoints(tier);
  (void)character->HasAbilityPoints();
  (void)character->GetAbilities().size();
  character->NotifyRoundEnd();
  character->AIUseXP();
  yarvo::services::cl_MemStream out;
  character->SaveMem(&out);
  return 0;
}
