// The material callback of a building's model while it is repaired: the building's own
// materials get their first two alpha switches on and the third off, its alpha material all
// three. Made by class name by whoever translates the model; it keeps no state.
#pragma once

#include "drawcore/MaterialTranslator.h"

namespace yarvo::orvelgameobjects {

class cl_BuildingRepairTranslator : public drawcore::i_MaterialTranslatorCB {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BuildingRepairTranslator"; }
  char const* NameOfBaseClass() const override { return "i_MaterialTranslatorCB"; }

  // Sets the switches in the order first, second, third; any other name or none is left alone.
  // False in every case.
  bool Translate(drawcore::i_TranslatedMaterial* material) override;
};

}  // namespace yarvo::orvelgameobjects
