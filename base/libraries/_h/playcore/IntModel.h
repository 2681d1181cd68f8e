// An integer model; its display string is the value in decimal.
#pragma once

#include <cstdint>

#include "playcore/Model.h"

namespace yarvo::playcore {

class cl_IntModel : public i_DataModel {
  YARVO_DECLARE_CLASS()

 public:
  cl_IntModel() = default;
  explicit cl_IntModel(int value) : m_Value(value) {}
  cl_IntModel(cl_IntModel const& other) : i_DataModel(other), m_Value(other.m_Value) {}
  ~cl_IntModel() override = default;

  char const* NameOfClass() const override { return "cl_IntModel"; }
  char const* NameOfBaseClass() const override { return "i_DataModel"; }

  bool Clone(i_Model*& target) override;
  kernel::cl_UnicodeString const& GetString() override;

  // Tells the windows only when the value changes.
  void SetData(int value);
  int GetData() const { return m_Value; }

 protected:
  void AddInt(int const& value) override;
  void SubInt(int const& value) override;
  // A float is rounded half up and truncated toward zero: 1.5 adds 2, -1.2 adds nothing.
  void AddFloat(float const& value) override;
  void SubFloat(float const& value) override;

 private:
  int32_t m_Value = 0;
};

}  // namespace yarvo::playcore
