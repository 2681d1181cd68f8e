// A force-feedback effect: kind, strength, timing, envelope, the axes it acts on with a direction
// each, and optional sub-effects played with it. Effects are stored in effect files and loaded by
// name; the device they are added to owns them and plays them through the input library.
// i_FFEffectCalculation is the base of effects computed in software for a left and a right motor.
#pragma once

#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/input/Device.h"

namespace yarvo::services {
class cl_ByteStream;
}

namespace yarvo::shellkit {

class i_FFEffectCalculation;

class cl_FFEffect : public cl_Root {
 public:
  cl_FFEffect() = default;
  // Takes the description and the axes; no backend effect, name, owner, calculation or
  // sub-effects, not running.
  cl_FFEffect(cl_FFEffect const& other);
  cl_FFEffect& operator=(cl_FFEffect const& other);
  ~cl_FFEffect() override;

  char const* NameOfClass() const override { return "cl_FFEffect"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void SetEnvelopeAttackLevel(int level) {
    m_AttackLevel = level;
    m_HasEnvelope = true;
  }
  void SetEnvelopeAttackTime(float time) {
    m_AttackTime = time;
    m_HasEnvelope = true;
  }
  void SetEnvelopeFadeLevel(int level) {
    m_FadeLevel = level;
    m_HasEnvelope = true;
  }
  void SetEnvelopeFadeTime(float time) {
    m_FadeTime = time;
    m_HasEnvelope = true;
  }
  int GetEnvelopeAttackLevel() const { return m_AttackLevel; }
  float GetEnvelopeAttackTime() const { return m_AttackTime; }
  int GetEnvelopeFadeLevel() const { return m_FadeLevel; }
  float GetEnvelopeFadeTime() const { return m_FadeTime; }
  bool HasEnvelope() const { return m_HasEnvelope; }

  bool SetTriggerButton(cl_DeviceInput* button);
  cl_DeviceInput* GetTriggerButton() const { return m_pTriggerButton; }
  void SetIterations(int iterations);
  int GetIterations() const { return m_Iterations; }
  bool AddAxis(cl_DeviceInput* axis, int direction);
  bool ReleaseAxis(cl_DeviceInput* axis);
  int GetNumOfAxes() const { return static_cast<int>(m_Directions.size()); }
  cl_DeviceInput* GetAxis(int i) const;
  int GetDirection(int i) const;
  void SetDirection(std::vector<int> const& directions) { m_Directions = directions; }
  void AddEffect(cl_FFEffect* effect);
  int GetNumOfEffects() const { return static_cast<int>(m_SubEffects.size()); }
  cl_FFEffect* GetEffect(int i) const;

  // The record alone (no name, trigger button, owner or sub-effects).
  bool Save(services::cl_ByteStream* stream);
  // False, with this effect unchanged, for a null stream or a record that is cut or lies about
  // its counts.
  bool Load(services::cl_ByteStream* stream);
  // The effect file: this record, the number of sub-effects, their records.
  bool Save(kernel::cl_String const& file);
  bool Load(kernel::cl_String const& file);

  int GetMagnitude() const { return m_Magnitude; }
  void SetMagnitude(int v) { m_Magnitude = v; }
  int GetGain() const { return m_Gain; }
  void SetGain(int v) { m_Gain = v; }
  float GetDuration() const { return m_Duration; }
  void SetDuration(float v) { m_Duration = v; }
  float GetTriggerRepeat() const { return m_TriggerRepeat; }
  void SetTriggerRepeat(float v) { m_TriggerRepeat = v; }
  float GetStartDelay() const { return m_StartDelay; }
  void SetStartDelay(float v) { m_StartDelay = v; }
  int GetOffset() const { return m_Offset; }
  void SetOffset(int v) { m_Offset = v; }
  int GetPhase() const { return m_Phase; }
  void SetPhase(int v) { m_Phase = v; }
  float GetPeriod() const { return m_Period; }
  void SetPeriod(float v) { m_Period = v; }
  int GetRampStart() const { return m_RampStart; }
  void SetRampStart(int v) { m_RampStart = v; }
  int GetRampEnd() const { return m_RampEnd; }
  void SetRampEnd(int v) { m_RampEnd = v; }
  int GetType() const { return m_Type; }
  void SetType(int v) { m_Type = v; }
  int GetPositiveCoefficient() const { return m_PositiveCoefficient; }
  void SetPositiveCoefficient(int v) { m_PositiveCoefficient = v; }
  int GetNegativeCoefficient() const { return m_NegativeCoefficient; }
  void SetNegativeCoefficient(int v) { m_NegativeCoefficient = v; }
  int GetPositiveSaturation() const { return m_PositiveSaturation; }
  void SetPositiveSaturation(int v) { m_PositiveSaturation = v; }
  int GetNegativeSaturation() const { return m_NegativeSaturation; }
  void SetNegativeSaturation(int v) { m_NegativeSaturation = v; }
  int GetDeadBand() const { return m_DeadBand; }
  void SetDeadBand(int v) { m_DeadBand = v; }
  kernel::cl_String const& GetName() const { return m_Name; }
  // The object's own name (as every root answers it) stays reachable beside this one.
  char const* GetName(bool printable) const override { return yarvo::cl_Root::GetName(printable); }
  void SetName(kernel::cl_String const& name) { m_Name = name; }
  cl_Device* GetOwner() const { return m_pOwner; }
  void SetOwner(cl_Device* owner) { m_pOwner = owner; }
  i_FFEffectCalculation* GetFFCalculation() const { return m_pCalculation; }
  void SetFFCalculation(i_FFEffectCalculation* calculation) { m_pCalculation = calculation; }
  bool IsRunning() const { return m_Running; }
  void SetIsRunning(bool running) { m_Running = running; }
  // The backend's effect object; the backend alone makes and frees it.
  void* GetBackendEffect() const { return m_pBackendEffect; }
  void SetBackendEffect(void* effect) { m_pBackendEffect = effect; }

 private:
  void CopyDescription(cl_FFEffect const& other);
  void DeleteOwnedSubEffects();

  int m_Magnitude = 0;
  int m_Gain = 10000;
  float m_Duration = 0.0f;
  float m_TriggerRepeat = 0.0f;
  float m_StartDelay = 0.0f;
  std::vector<int> m_Directions;
  int m_Offset = 0;
  int m_Phase = 0;
  float m_Period = 0.0f;
  int m_RampStart = 0;
  int m_RampEnd = 0;
  int m_Type = 0;
  void* m_pBackendEffect = nullptr;
  std::vector<cl_SmartPointer<cl_DeviceInput>> m_Axes;
  cl_DeviceInput* m_pTriggerButton = nullptr;  // not counted
  int m_Iterations = 1;
  bool m_HasEnvelope = false;
  float m_AttackTime = 0.0f;
  int m_AttackLevel = 0;
  float m_FadeTime = 0.0f;
  int m_FadeLevel = 0;
  int m_PositiveCoefficient = 0;
  int m_NegativeCoefficient = 0;
  int m_PositiveSaturation = 0;
  int m_NegativeSaturation = 0;
  int m_DeadBand = 0;
  i_FFEffectCalculation* m_pCalculation = nullptr;  // not owned
  cl_Device* m_pOwner = nullptr;                    // not counted
  kernel::cl_String m_Name;
  bool m_Running = false;
  std::vector<cl_FFEffect*> m_SubEffects;       // not owned, except those Load made
  std::vector<cl_FFEffect*> m_OwnedSubEffects;  // made by Load; deleted with this effect
};

class i_FFEffectCalculation;

// Shapes a software effect over time; set up by the calculation's Init.
class i_FFEffectCalculationEnvelope : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_FFEffectCalculationEnvelope"; }
  virtual void Init(i_FFEffectCalculation* calculation) = 0;
};

class i_FFEffectCalculation : public cl_Root {
 public:
  explicit i_FFEffectCalculation(cl_FFEffect* effect) : m_pEffect(effect) {}
  char const* NameOfClass() const override { return "i_FFEffectCalculation"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // One step of the calculation, `seconds` after the last; false when the effect has ended.
  virtual bool Calculate(float seconds) = 0;
  virtual void Init(float);

  void ValuesChanged(bool& left, bool& right);
  int GetLeftAxisValue() const { return m_LeftValue; }
  int GetRightAxisValue() const { return m_RightValue; }
  void* GetDeviceHandle() const { return m_pDeviceHandle; }
  void SetEnvelope(i_FFEffectCalculationEnvelope* envelope) { m_pEnvelope = envelope; }
  void SetIterations(int iterations) { m_Iterations = iterations; }
  int GetIterations() const { return m_Iterations; }
  void SetMagnitude(int magnitude) { m_Magnitude = magnitude; }
  void Stop() { m_Stopped = true; }
  bool IsStopped() const { return m_Stopped; }
  void SetMotorMode(int mode) { m_MotorMode = mode; }
  int GetMotorMode() const { return m_MotorMode; }
  void SetAngle(int angle) { m_Angle = angle; }

 protected:
  // Hands the force to the motors by the motor mode, split by the angle when both run.
  void SetValues(int value);

  cl_FFEffect* m_pEffect;
  i_FFEffectCalculationEnvelope* m_pEnvelope = nullptr;
  int m_LeftValue = 0;
  int m_RightValue = 0;
  bool m_LeftChanged = false;
  bool m_RightChanged = false;
  int m_MotorMode = 3;
  void* m_pDeviceHandle = nullptr;
  bool m_Stopped = false;
  int m_Angle = 45;
  int m_Iterations = 1;
  int m_Magnitude = 0;
};

}  // namespace yarvo::shellkit
