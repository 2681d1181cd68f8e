#include "shellkit/input/FFEffect.h"

#include <algorithm>
#include <memory>

#include "InputInternal.h"
#include "services/FileDataStream.h"
#include "shellkit/input/Device.h"

namespace yarvo::shellkit {

using C = cl_DeviceConstants;

namespace {
constexpr char const* kFFEffectSourceFile = ".\\SourceCode\\input\\FFEffect.cpp";
// The smallest record: 21 four-byte fields, the envelope flag and the axis count.
constexpr int kMinRecordBytes = 21 * 4 + 1 + 4;
constexpr int kAxisPairBytes = 8;
// No device has more axes than this; a larger count is a damaged file.
constexpr int kMaxAxes = 32;

bool Refuse(char const* why) {
  InputLog(EN_INPUTLOG_WARNING, kFFEffectSourceFile, __LINE__, why);
  return false;
}
}  // namespace

cl_FFEffect::cl_FFEffect(cl_FFEffect const& other) : cl_Root(other) { CopyDescription(other); }

cl_FFEffect& cl_FFEffect::operator=(cl_FFEffect const& other) {
  if (this == &other) return *this;
  CopyDescription(other);
  m_pBackendEffect = other.m_pBackendEffect;
  m_pCalculation = other.m_pCalculation;
  m_pOwner = other.m_pOwner;
  m_Name = other.m_Name;
  m_Running = other.m_Running;
  m_SubEffects = other.m_SubEffects;
  return *this;
}

cl_FFEffect::~cl_FFEffect() { DeleteOwnedSubEffects(); }

void cl_FFEffect::DeleteOwnedSubEffects() {
  for (cl_FFEffect* effect : m_OwnedSubEffects) {
    m_SubEffects.erase(std::remove(m_SubEffects.begin(), m_SubEffects.end(), effect),
                       m_SubEffects.end());
    delete effect;
  }
  m_OwnedSubEffects.clear();
}

void cl_FFEffect::CopyDescription(cl_FFEffect const& o) {
  m_Type = o.m_Type;
  m_Magnitude = o.m_Magnitude;
  m_Gain = o.m_Gain;
  m_Duration = o.m_Duration;
  m_TriggerRepeat = o.m_TriggerRepeat;
  m_StartDelay = o.m_StartDelay;
  m_Offset = o.m_Offset;
  m_Phase = o.m_Phase;
  m_Period = o.m_Period;
  m_RampStart = o.m_RampStart;
  m_RampEnd = o.m_RampEnd;
  m_pTriggerButton = o.m_pTriggerButton;
  m_Iterations = o.m_Iterations;
  m_HasEnvelope = o.m_HasEnvelope;
  m_AttackTime = o.m_AttackTime;
  m_AttackLevel = o.m_AttackLevel;
  m_FadeTime = o.m_FadeTime;
  m_FadeLevel = o.m_FadeLevel;
  m_PositiveCoefficient = o.m_PositiveCoefficient;
  m_NegativeCoefficient = o.m_NegativeCoefficient;
  m_PositiveSaturation = o.m_PositiveSaturation;
  m_NegativeSaturation = o.m_NegativeSaturation;
  m_DeadBand = o.m_DeadBand;
  m_Axes = o.m_Axes;
  m_Directions = o.m_Directions;
}

bool cl_FFEffect::SetTriggerButton(cl_DeviceInput* button) {
  if (!button) {
    m_pTriggerButton = nullptr;
    return true;
  }
  if (button->GetGeneralInputClass() != C::DEVICEINPUT_BUTTON) return false;
  m_pTriggerButton = button;
  return true;
}

void cl_FFEffect::SetIterations(int iterations) {
  m_Iterations = iterations;
  for (cl_FFEffect* effect : m_SubEffects) effect->SetIterations(iterations);
}

bool cl_FFEffect::AddAxis(cl_DeviceInput* axis, int direction) {
  if (!axis || axis->GetGeneralInputClass() != C::DEVICEINPUT_AXIS) return false;
  m_Axes.emplace_back(axis);
  m_Directions.push_back(direction);
  return true;
}

bool cl_FFEffect::ReleaseAxis(cl_DeviceInput* axis) {
  if (!axis) return false;
  for (size_t i = 0; i < m_Axes.size(); ++i) {
    if (m_Axes[i].Get() != axis) continue;
    m_Axes.erase(m_Axes.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_Directions.size())
      m_Directions.erase(m_Directions.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

cl_DeviceInput* cl_FFEffect::GetAxis(int i) const {
  return i >= 0 && i < static_cast<int>(m_Axes.size()) ? static_cast<cl_DeviceInput*>(m_Axes[i])
                                                       : nullptr;
}

int cl_FFEffect::GetDirection(int i) const {
  return i >= 0 && i < GetNumOfAxes() ? m_Directions[static_cast<size_t>(i)] : -1;
}

void cl_FFEffect::AddEffect(cl_FFEffect* effect) {
  if (effect) m_SubEffects.push_back(effect);
}

cl_FFEffect* cl_FFEffect::GetEffect(int i) const {
  return i >= 0 && i < GetNumOfEffects() ? m_SubEffects[static_cast<size_t>(i)] : nullptr;
}

bool cl_FFEffect::Save(services::cl_ByteStream* stream) {
  if (!stream) return false;
  services::cl_ByteStream& s = *stream;
  s << m_DeadBand << m_Duration << m_AttackLevel << m_AttackTime << m_FadeLevel << m_FadeTime
    << m_Gain << m_HasEnvelope << m_Iterations << m_Magnitude << m_NegativeCoefficient
    << m_NegativeSaturation << m_Period << m_Phase << m_Offset << m_PositiveCoefficient
    << m_PositiveSaturation << m_RampEnd << m_RampStart << m_StartDelay << m_TriggerRepeat << m_Type
    << GetNumOfAxes();
  for (int i = 0; i < GetNumOfAxes(); ++i) {
    cl_DeviceInput* axis = GetAxis(i);
    s << (axis ? axis->GetInputClass() : 0) << GetDirection(i);
  }
  return true;
}

bool cl_FFEffect::Load(services::cl_ByteStream* stream) {
  if (!stream) return false;
  services::cl_ByteStream& s = *stream;
  if (s.GetBytesLeft() < kMinRecordBytes) return Refuse("effect record cut short");
  // Read into a fresh description, so a damaged record leaves this effect as it was.
  cl_FFEffect read;
  int axes = 0;
  s >> read.m_DeadBand >> read.m_Duration >> read.m_AttackLevel >> read.m_AttackTime >>
      read.m_FadeLevel >> read.m_FadeTime >> read.m_Gain >> read.m_HasEnvelope >>
      read.m_Iterations >> read.m_Magnitude >> read.m_NegativeCoefficient >>
      read.m_NegativeSaturation >> read.m_Period >> read.m_Phase >> read.m_Offset >>
      read.m_PositiveCoefficient >> read.m_PositiveSaturation >> read.m_RampEnd >>
      read.m_RampStart >> read.m_StartDelay >> read.m_TriggerRepeat >> read.m_Type >> axes;
  if (s.HasFailed()) return Refuse("effect record cut short");
  if (axes < 0 || axes > kMaxAxes || axes > s.GetBytesLeft() / kAxisPairBytes)
    return Refuse("effect record gives a wrong number of axes");
  for (int i = 0; i < axes; ++i) {
    int inputClass = 0, direction = 0;
    s >> inputClass >> direction;
    cl_SmartPointer<cl_DeviceInput> axis(new cl_DeviceInput);
    st_InputClass classes{inputClass, C::DEVICEINPUT_AXIS};
    axis->Init(kernel::cl_String(""), classes, kernel::cl_String(""));
    read.AddAxis(axis, direction);
  }
  if (s.HasFailed()) return Refuse("effect record cut short");
  CopyDescription(read);
  m_pTriggerButton = nullptr;
  return true;
}

bool cl_FFEffect::Save(kernel::cl_String const& file) {
  services::cl_BinaryFileStream stream;
  if (!stream.Open(file.GetBuffer(), 2)) return false;
  Save(&stream);
  stream << GetNumOfEffects();
  for (cl_FFEffect* effect : m_SubEffects) effect->Save(&stream);
  return stream.Close() && !stream.HasFailed();
}

bool cl_FFEffect::Load(kernel::cl_String const& file) {
  services::cl_BinaryFileStream stream;
  if (!stream.Open(file.GetBuffer(), 1)) return false;
  cl_FFEffect main;
  if (!main.Load(&stream)) return false;
  int count = 0;
  stream >> count;
  if (stream.HasFailed() || count < 0 || count > stream.GetBytesLeft() / kMinRecordBytes)
    return Refuse("effect file gives a wrong number of sub-effects");
  std::vector<std::unique_ptr<cl_FFEffect>> subEffects;
  for (int i = 0; i < count; ++i) {
    subEffects.push_back(std::make_unique<cl_FFEffect>());
    if (!subEffects.back()->Load(&stream)) return false;
  }
  CopyDescription(main);
  m_pTriggerButton = nullptr;
  for (auto& effect : subEffects) {
    m_SubEffects.push_back(effect.get());
    m_OwnedSubEffects.push_back(effect.release());
  }
  stream.Close();
  return true;
}

// ---- i_FFEffectCalculation ---------------------------------------------------------------------

void i_FFEffectCalculation::Init(float) {
  if (m_pEffect && m_pEffect->GetOwner())
    m_pDeviceHandle = m_pEffect->GetOwner()->GetDeviceHandle();
  m_MotorMode = 2;
  if (m_pEnvelope) m_pEnvelope->Init(this);
}

void i_FFEffectCalculation::SetValues(int value) {
  if (m_MotorMode == 0 || m_MotorMode == 2) {
    m_LeftValue = value;
    m_LeftChanged = true;
  }
  if (m_MotorMode == 1 || m_MotorMode == 2) {
    m_RightValue = value;
    m_RightChanged = true;
  }
  if (m_MotorMode != 2) return;
  if (m_Angle == 0) {
    m_RightValue = 0;
  } else if (m_Angle == 90) {
    m_LeftValue = 0;
  } else {
    m_RightValue = m_RightValue * m_Angle / 90;
    m_LeftValue = m_LeftValue * (90 - m_Angle) / 90;
  }
}

void i_FFEffectCalculation::ValuesChanged(bool& left, bool& right) {
  left = m_LeftChanged;
  right = m_RightChanged;
  m_LeftChanged = m_RightChanged = false;
}

}  // namespace yarvo::shellkit
