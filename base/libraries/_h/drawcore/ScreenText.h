// A text drawn over a camera's picture (debug graphs, developer menus).
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::drawcore {

// A screen text.
class i_ScreenText : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ScreenText() = default;
  i_ScreenText(i_ScreenText const&) = default;
  i_ScreenText& operator=(i_ScreenText const&) = default;
  ~i_ScreenText() override = default;

  virtual void SetText(char const* text) = 0;
  virtual char const* GetText() = 0;
  virtual void SetPosition(int x, int y) = 0;
  // Hands both coordinates back through the references, overwriting what the caller's variables
  // held.
  virtual void GetPosition(int& x, int& y) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() = 0;
  // The number is the method's place in declaration order: six stand above, so this is 07.
  // Compiled callers depend on that order, so keep every slot in place; a concrete class must
  // define all ten.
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
};

}  // namespace yarvo::drawcore
