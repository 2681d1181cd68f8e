// A model whose value is its text: window titles, labels and text fields show it.
#pragma once

#include "playcore/Model.h"

namespace yarvo::playcore {

class cl_TextModel : public i_DataModel {
  YARVO_DECLARE_CLASS()

 public:
  cl_TextModel() = default;
  explicit cl_TextModel(kernel::cl_UnicodeString const& text) { m_String = text; }
  cl_TextModel(cl_TextModel const& other) : i_DataModel(other) { m_String = other.m_String; }
  cl_TextModel& operator=(cl_TextModel const& other) {
    i_DataModel::operator=(other);
    m_String = other.m_String;
    return *this;
  }
  ~cl_TextModel() override = default;

  char const* NameOfClass() const override { return "cl_TextModel"; }
  char const* NameOfBaseClass() const override { return "i_DataModel"; }

  bool Clone(i_Model*& target) override;

  // Nothing happens when the text is already this one; otherwise it is stored and the windows
  // are told.
  void SetString(kernel::cl_UnicodeString const& text);
  void AddChar(unsigned short character);
  // Removes the last character; an empty text stays as it is and nobody is told.
  void RemoveLast();
};

}  // namespace yarvo::playcore
