// Float models: cl_FloatModel shows its value as the Unicode string's float conversion;
// cl_NumericModel can also show itself as an integer (the value truncated).
#pragma once

#include "playcore/Model.h"

namespace yarvo::playcore {

// The float value and its arithmetic, shared by both float models. An unregistered step: both
// are registered on i_DataModel.
class cl_FloatValueModel : public i_DataModel {
 public:
  explicit cl_FloatValueModel(float value = 0.0f) : m_Value(value) {}
  cl_FloatValueModel(cl_FloatValueModel const& other)
      : i_DataModel(other), m_Value(other.m_Value) {}

  float GetData() const { return m_Value; }

 protected:
  void AddInt(int const& value) override { m_Value += static_cast<float>(value); }
  void SubInt(int const& value) override { m_Value -= static_cast<float>(value); }
  void AddFloat(float const& value) override { m_Value += value; }
  void SubFloat(float const& value) override { m_Value -= value; }

  float m_Value;
};

class cl_FloatModel : public cl_FloatValueModel {
  YARVO_DECLARE_CLASS()

 public:
  cl_FloatModel() = default;
  explicit cl_FloatModel(float value) : cl_FloatValueModel(value) {}
  cl_FloatModel(cl_FloatModel const& other) = default;
  ~cl_FloatModel() override = default;

  char const* NameOfClass() const override { return "cl_FloatModel"; }
  char const* NameOfBaseClass() const override { return "i_DataModel"; }

  bool Clone(i_Model*& target) override;
  kernel::cl_UnicodeString const& GetString() override;

  // Always tells the windows.
  void SetData(float value);
};

class cl_NumericModel : public cl_FloatValueModel {
  YARVO_DECLARE_CLASS()

 public:
  cl_NumericModel() = default;
  explicit cl_NumericModel(int value) : cl_FloatValueModel(static_cast<float>(value)) {}
  explicit cl_NumericModel(float value) : cl_FloatValueModel(value), m_bInt(false) {}
  cl_NumericModel(cl_NumericModel const& other) = default;
  ~cl_NumericModel() override = default;

  char const* NameOfClass() const override { return "cl_NumericModel"; }
  char const* NameOfBaseClass() const override { return "i_DataModel"; }

  bool Clone(i_Model*& target) override;
  kernel::cl_UnicodeString const& GetString() override;

  // Each switches the display to its kind, stores and tells the windows.
  void SetData(int value);
  void SetData(float value);
  // The value truncated toward zero.
  int GetInt() const;
  void UseInt() { m_bInt = true; }
  void UseFloat() { m_bInt = false; }
  bool IsInt() const { return m_bInt; }

 private:
  bool m_bInt = true;
};

}  // namespace yarvo::playcore
