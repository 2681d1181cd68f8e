// A container that stacks its child windows from top to bottom, a spacing apart, and grows its
// client area to hold them (as wide as the widest window it was given). The combo box shows its
// choices in one.
#pragma once

#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinList : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_WinList();
  cl_WinList(int x, int y, int width, int height);
  ~cl_WinList() override = default;

  char const* NameOfClass() const override { return "cl_WinList"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  // The child windows are recorded so that loading registers them in their own order again.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  // Below the windows stacked so far; the window may take the focus.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  // The windows below close up.
  bool Unregister(cl_Window& window) override;
  using cl_WinContainer::Unregister;
  // Stacking starts again at the top; the width of the widest window seen stays.
  void UnregisterAll() override;

  // Restacks the child windows in registration order; the client area keeps its size.
  void UpdatePositions();
  // Restacks at the new spacing; "LIST_SPACE" is not written.
  void SetSpaceBetweenElements(int spacing);
  int GetSpaceBetweenElements() const { return m_Spacing; }
  int GetNextY() const { return m_NextY; }
  int GetListWidth() const { return m_Width; }

  static kernel::cl_PropertyID const* ms_pLIST_SPACE;

 protected:
  // Width grows to at least the argument; the height is what the stacked windows take.
  void Resize(int width, int);
  bool ChangeListSpace(kernel::cl_Property const& property);

 private:
  void InitListMembers();

  int m_Width = 0;
  int m_NextY = 0;
  int m_Spacing = 2;
};

}  // namespace yarvo::playcore
