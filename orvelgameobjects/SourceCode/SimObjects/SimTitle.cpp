// A sim's nobility title: its dynasty's, or 1 for anybody outside one.
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

en_NobilityTitle cl_Sim::GetNobilityTitle() {
  // A hired sim can have a dynasty too, so membership is checked first; otherwise an employee
  // would bear its employer's title.
  cl_Dynasty* dynasty = IsDynastySim() ? GetDynasty() : nullptr;
  return dynasty ? dynasty->GetNobilityTitle() : NOBILITY_UNFREIER;
}

bool cl_Sim::SetNobilityTitle(en_NobilityTitle title, bool immediate) {
  // The doctor title belongs to the sim's own character, while other titles go to its dynasty
  // along with this sim's id.
  if (title == NOBILITY_DOCTOR) {
    if (cl_CharacterSystem* character = GetCharacterSystem()) character->SetDoctorTitle();
  } else if (cl_Dynasty* dynasty = GetDynasty()) {
    dynasty->SetNobilityTitle(title, immediate, GetID());
  }
  return false;
}

}  // namespace yarvo::orvelgameobjects
