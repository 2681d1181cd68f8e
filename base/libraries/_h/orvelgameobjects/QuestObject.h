// One quest: a game object that a source offers and an actor takes. So far it holds only its
// actor, for whom the world's messages about the quest are meant; the script, the participants,
// the states and the symbols complete it.
#pragma once

#include <cstdint>

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_QuestObject : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_QuestObject() = default;
  ~cl_QuestObject() override = default;
  char const* NameOfClass() const override { return "cl_QuestObject"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The sim of the stored identifier in the world; null without world or such a sim.
  cl_OrvelObject* GetActor();
  int GetActorID() const { return m_iActorID; }
  void SetActor(cl_OrvelObject* actor) { m_iActorID = actor ? actor->GetID() : 0; }

 private:
  int32_t m_iActorID = 0;  // 0: none
};

}  // namespace yarvo::orvelgameobjects
