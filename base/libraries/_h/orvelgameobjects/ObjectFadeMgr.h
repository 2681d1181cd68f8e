// Fading of 3D objects in front of the outdoor camera, and of hidden ships: one entry per faded
// object drives its alpha over time, and four material translators record, change and restore
// its materials. The viewport camera mode owns the manager and shares it with its copies.
#pragma once

#include <memory>
#include <vector>

#include "drawcore/MaterialTranslator.h"
#include "kernel/RootRef.h"
#include "kernel/WeakPointer.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_ObjectFadeMgr : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  enum en_FadeState : int {
    EN_FADE_OUT = 1,  // alpha falls towards 0.2
    EN_FADED = 2,     // held at 0.5 (a faded object only stays here while held)
    EN_FADE_IN = 3,   // alpha rises back to 1.0; the entry goes when it arrives
  };

  struct st_FadeEntry {
    cl_WeakPointer<drawcore::i_Object3D> m_Object;  // the entry goes with its object
    float m_fDuration = 0.0f;                       // seconds of the current fade
    float m_fElapsed = 0.0f;                        // seconds in the current state
    bool m_bTouched = false;                        // requested again this frame
    bool m_bTransparent = false;                    // the materials are in their transparent form
    int m_iState = EN_FADE_OUT;
    bool m_bHold = false;  // stays faded until released; "NoPick" stays as it is
  };

  // The least alpha a faded object shows.
  static constexpr float kMinAlpha = 0.2f;
  // The alpha of an object held faded.
  static constexpr float kHeldAlpha = 0.5f;

  cl_ObjectFadeMgr() = default;
  ~cl_ObjectFadeMgr() override;
  char const* NameOfClass() const override { return "cl_ObjectFadeMgr"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Asks that the object fade out over `duration` seconds this frame. A negative duration sets
  // alpha -duration at once and holds the object faded; a request of duration 0 releases a held
  // object.
  void FadeObject(drawcore::i_Object3D* object, float duration);
  // Clears every entry's touched flag, before a frame's requests.
  void ResetTouched();
  // Advances every entry by `elapsed` seconds; untouched entries fade back in.
  void Update(float elapsed);
  // Shows the entry's object at `alpha` (at least kMinAlpha), changing its materials only when
  // it turns transparent or opaque.
  void ApplyAlpha(st_FadeEntry& entry, float alpha);
  // Every object back to opaque; all entries dropped.
  void RemoveAll();

  // The entry of an object; null when it has none.
  st_FadeEntry const* FindEntry(drawcore::i_Object3D const* object) const;
  // The entries held now (empty slots not counted).
  int GetEntryCount() const;

 private:
  void DeleteEntry(std::size_t slot);

  // A dropped entry leaves its slot empty for the next new one.
  std::vector<std::unique_ptr<st_FadeEntry>> m_Entries;
};

// Records each material's three switches as bits 1, 2 and 4 of its value "_AlphaVal".
class cl_ObjectStoreAlphaTranslator : public drawcore::i_MaterialTranslatorCB {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ObjectStoreAlphaTranslator"; }
  char const* NameOfBaseClass() const override { return "i_MaterialTranslatorCB"; }
  bool Translate(drawcore::i_TranslatedMaterial* material) override;
};

// Makes each material transparent at the translator's alpha; a glow material vanishes.
class cl_ObjectMakeAlphaTranslator : public drawcore::i_MaterialTranslatorCB {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ObjectMakeAlphaTranslator"; }
  char const* NameOfBaseClass() const override { return "i_MaterialTranslatorCB"; }
  bool Translate(drawcore::i_TranslatedMaterial* material) override;

  void SetAlpha(float alpha) { m_fAlpha = alpha; }
  float GetAlpha() const { return m_fAlpha; }

 private:
  float m_fAlpha = 1.0f;
};

// Changes the alpha of materials already transparent; a glow material stays invisible.
class cl_ObjectSetAlphaTranslator : public drawcore::i_MaterialTranslatorCB {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ObjectSetAlphaTranslator"; }
  char const* NameOfBaseClass() const override { return "i_MaterialTranslatorCB"; }
  bool Translate(drawcore::i_TranslatedMaterial* material) override;

  void SetAlpha(float alpha) { m_fAlpha = alpha; }
  float GetAlpha() const { return m_fAlpha; }

 private:
  float m_fAlpha = 1.0f;
};

// Gives each material alpha 1.0 and the switches "_AlphaVal" recorded.
class cl_ObjectMakeOpaqueTranslator : public drawcore::i_MaterialTranslatorCB {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ObjectMakeOpaqueTranslator"; }
  char const* NameOfBaseClass() const override { return "i_MaterialTranslatorCB"; }
  bool Translate(drawcore::i_TranslatedMaterial* material) override;
};

}  // namespace yarvo::orvelgameobjects
