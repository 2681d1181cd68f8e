// Colour effects: a fade of an element's colour to a target, where every channel that moves
// arrives after about the same time, each at its own whole-unit rate; and a pulse, a fade that
// goes back and forth between two colours for a number of legs. They read the kernel timer's
// game time, so a paused game holds them. They cannot be cloned: a copied element gets none.
#pragma once

#include "playcore/WinColor.h"
#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_WinLabel;

class cl_FadeColorEffect : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  // Without an object: it ends at its first execution.
  cl_FadeColorEffect() = default;
  // Works the steps out at once from the object's present colour.
  cl_FadeColorEffect(i_2DObject& object, cl_WinColor const& target, float seconds);
  char const* NameOfClass() const override { return "cl_FadeColorEffect"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;
  // A new target and time, worked out afresh from the object's colour.
  void SetParams(cl_WinColor const& target, float seconds);

  virtual cl_WinColor GetObjectColor();
  virtual void SetObjectColor(cl_WinColor const& colour);

 protected:
  // Steps, directions and last times for the present target from the object's colour.
  void WorkOutValues();
  // One step of every channel towards the target at game time now; true when all are there.
  bool StepChannels(float now);
  void SetObject(i_2DObject* object) { m_pObject = object; }
  i_2DObject* GetObject() const { return m_pObject; }

  cl_WinColor m_Target;
  float m_Time = 0.0f;
  bool m_Started = false;

 private:
  i_2DObject* m_pObject = nullptr;  // not owned
  float m_LastTime[4] = {};
  float m_Interval[4] = {};
  int m_Direction[4] = {};
  bool m_AlphaChanges = false;
};

// Fades a label's font colour (the button captions fade with it).
class cl_FadeFontColorEffect : public cl_FadeColorEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_FadeFontColorEffect() = default;
  // Works the steps out at once from the label's font colour.
  cl_FadeFontColorEffect(cl_WinLabel& label, cl_WinColor const& target, float seconds);
  char const* NameOfClass() const override { return "cl_FadeFontColorEffect"; }
  char const* NameOfBaseClass() const override { return "cl_FadeColorEffect"; }

  cl_WinColor GetObjectColor() override;
  void SetObjectColor(cl_WinColor const& colour) override;

 private:
  cl_WinLabel* m_pLabel = nullptr;  // not owned
};

class cl_PulseColorEffect : public cl_FadeColorEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_PulseColorEffect() = default;
  // The first colour is the first leg's target; the legs then alternate.
  cl_PulseColorEffect(i_2DObject& object, cl_WinColor const& first, cl_WinColor const& second,
                      float seconds, int legs);
  char const* NameOfClass() const override { return "cl_PulseColorEffect"; }
  char const* NameOfBaseClass() const override { return "cl_FadeColorEffect"; }

  void ExecuteEffect() override;

 private:
  cl_WinColor m_Other;
  int m_Count = 0;
};

}  // namespace yarvo::playcore
