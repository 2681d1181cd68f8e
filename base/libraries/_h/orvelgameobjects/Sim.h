// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Sim : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- what settlements ask (offices) ----

  // ---- what dynasties ask (members, family, employees, titles) ----

  // ---- what markets ask ----

  // ---- what the world's view asks (character model) ----
  // Null while the sim has no model.
  cl_CharacterModel* GetCharacterModel() const { return m_spCharacterModel; }
  void SetCharacterModel(cl_CharacterModel* model) { m_spCharacterModel = model; }

 private:
  cl_SmartPointer<cl_CharacterModel> m_spCharacterModel;
};

}  // namespace yarvo::orvelgameobjects
