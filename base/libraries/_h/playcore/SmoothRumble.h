// The rumble: an element swings a number of times around its origin along an amplitude vector
// that shrinks to nothing over the time, and ends exactly on its origin. cl_MoveAlphaAndRumble
// chains a move with an alpha fade and then a rumble along the direction of the move.
#pragma once

#include <memory>

#include "playcore/WinCoordinates.h"
#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_MoveAndAlphaEffect;

class cl_SmoothRumble : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_SmoothRumble() = default;
  // Only the amplitude's x and y are used.
  cl_SmoothRumble(cl_WinCoordinates const& amplitude, float seconds, short count);
  char const* NameOfClass() const override { return "cl_SmoothRumble"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;
  cl_WinCoordinates const& GetAmplitude() const { return m_Amplitude; }

 private:
  float m_Time = 0.0f;
  float m_StartTime = 0.0f;
  float m_Period = 0.0f;
  float m_AngularSpeed = 0.0f;
  cl_WinCoordinates m_Amplitude;
  cl_WinCoordinates m_Origin;
  short m_Count = 0;
  bool m_Initialised = false;
};

// Starts the rumble it holds on the element once the first stage has stopped. It holds the
// rumble until then (a first stage removed early takes its rumble with it).
class cl_MoveAlphaAndRumbleCallback : public i_WinEffectCallback {
  YARVO_DECLARE_CLASS()

 public:
  cl_MoveAlphaAndRumbleCallback() = default;
  explicit cl_MoveAlphaAndRumbleCallback(cl_SmoothRumble* rumble) : m_pRumble(rumble) {}
  char const* NameOfClass() const override { return "cl_MoveAlphaAndRumbleCallback"; }
  char const* NameOfBaseClass() const override { return "i_WinEffectCallback"; }

  void EffectStoped(i_2DObject& window) override;

 private:
  std::unique_ptr<cl_SmoothRumble> m_pRumble;  // handed to the element, owned, when it starts
};

// Not an effect: it sets up the two stages (a move with a fade, then a rumble) and starts the
// first on the element, which owns both from then on.
class cl_MoveAlphaAndRumble : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_MoveAlphaAndRumble() = default;
  cl_MoveAlphaAndRumble(i_2DObject& window, cl_WinCoordinates const& end, short alphaDelta,
                        float moveSeconds, float rumbleSeconds, float amplitude, short count);
  // Deletes the stages only when they were never handed to the element.
  ~cl_MoveAlphaAndRumble() override;
  // Sets up and starts the chain on the element, once: the element owns the stages afterwards.
  cl_MoveAlphaAndRumble(cl_MoveAlphaAndRumble const&) = delete;
  cl_MoveAlphaAndRumble& operator=(cl_MoveAlphaAndRumble const&) = delete;
  char const* NameOfClass() const override { return "cl_MoveAlphaAndRumble"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void ExecuteEffect();
  // The rumble of the second stage (set up first when needed); null without an element.
  cl_SmoothRumble* GetEffect();

 private:
  void SetUp();

  cl_SmoothRumble* m_pRumble = nullptr;
  cl_MoveAndAlphaEffect* m_pFirstStage = nullptr;
  cl_WinCoordinates m_End;
  short m_AlphaDelta = 0;
  short m_Count = 0;
  float m_MoveTime = 0.0f;
  float m_RumbleTime = 0.0f;
  float m_Amplitude = 0.0f;
  bool m_Initialised = false;
  bool m_HandedOver = false;
  i_2DObject* m_pWindow = nullptr;  // not owned
};

}  // namespace yarvo::playcore
