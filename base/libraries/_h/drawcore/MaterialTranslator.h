// Material translation: a model's GetInterface for i_MaterialTranslator with a callback object
// translates the model's materials during the call, handing each to the callback's Translate.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::drawcore {

// The material a translator callback receives.
class i_TranslatedMaterial : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_TranslatedMaterial() = default;
  i_TranslatedMaterial(i_TranslatedMaterial const&) = default;
  i_TranslatedMaterial& operator=(i_TranslatedMaterial const&) = default;
  ~i_TranslatedMaterial() override = default;

  // 1. The material's name ("BUILDING_COLOR", ...).
  virtual char const* GetMaterialName() = 0;
  // 2. Three drawing switches of the material, in this order.
  virtual void SetFeature1(int on) = 0;
  virtual void SetFeature2(int on) = 0;
  virtual void SetFeature3(int on) = 0;
  // 3. The three switches as they are now (0 or 1), in the same order.
  virtual int GetFeature1() = 0;
  virtual int GetFeature2() = 0;
  virtual int GetFeature3() = 0;
  // 4. The material's alpha, 1.0 for opaque.
  virtual void SetAlpha(float alpha) = 0;
  virtual float GetAlpha() = 0;
  // 5. An integer the material keeps for the game's translators under a name; reading one never
  // stored gives false and leaves `value` alone.
  virtual void SetNamedValue(char const* name, int value) = 0;
  virtual bool GetNamedValue(char const* name, int& value) = 0;
};

// A model's material translator.
class i_MaterialTranslator : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_MaterialTranslator() = default;
  i_MaterialTranslator(i_MaterialTranslator const&) = default;
  i_MaterialTranslator& operator=(i_MaterialTranslator const&) = default;
  ~i_MaterialTranslator() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual void Reserved06() = 0;
  virtual void Reserved07() = 0;
  virtual void Reserved08() = 0;
  virtual void Reserved09() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
  virtual void Reserved13() = 0;
  virtual void Reserved14() = 0;
  virtual void Reserved15() = 0;
  virtual void Reserved16() = 0;
  virtual void Reserved17() = 0;
  virtual void Reserved18() = 0;
};

// The game's translation callback; it keeps its own state as properties.
class i_MaterialTranslatorCB : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_INTERFACE()

 public:
  i_MaterialTranslatorCB() = default;
  i_MaterialTranslatorCB(i_MaterialTranslatorCB const&) = default;
  i_MaterialTranslatorCB& operator=(i_MaterialTranslatorCB const&) = default;
  ~i_MaterialTranslatorCB() override = default;

  // 1. Called for each material of the model.
  virtual bool Translate(i_TranslatedMaterial* material) = 0;
};

}  // namespace yarvo::drawcore
