// A carousel of element containers: three slots side by side (previous, current, next), the
// current element opaque and the side ones faded, with an optional scroll button at each end.
// Scrolling moves every element one slot with a slide and fade; with exactly three elements a
// copy of the element that would have to be in two places at once fills the entering slot. The
// elements form a ring whose front is the current element; without repetition the ring has two
// ends, marked by the element appended last. Made in code only: it has no create struct of its
// own (a layout records it as a plain container).
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "kernel/Root.h"
#include "playcore/EventListener.h"
#include "playcore/WinContainer.h"
#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_WinButton;
class cl_WinScrollContainer;

// Told when a scroll has ended. Not owned by the containers it is registered with.
class cl_WinScrollContainerChangeCallback : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_WinScrollContainerChangeCallback"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual void ContainerChanged(cl_WinScrollContainer*) {}
};

class cl_WinScrollContainer : public cl_WinContainer {
 public:
  // The current element's slide has ended: the buttons come back and the callbacks are told.
  class cl_MoveOverCallback : public i_WinEffectCallback {
   public:
    explicit cl_MoveOverCallback(cl_WinScrollContainer& owner) : m_Owner(owner) {}
    void EffectStoped(i_2DObject& object) override;

   private:
    cl_WinScrollContainer& m_Owner;
  };
  // The copy's slide has ended: the element it stood for takes its place and the copy goes.
  class cl_CopyMoveOverCallback : public i_WinEffectCallback {
   public:
    void EffectStoped(i_2DObject& object) override;
    void SetElement(cl_WinContainer* element) { m_spElement = element; }
    cl_WinContainer* GetElement() const { return m_spElement; }

   private:
    friend class cl_WinScrollContainer;
    cl_SmartPointer<cl_WinContainer> m_spElement;
    std::unique_ptr<i_WinEffect> m_pRetired;  // the copy's finished slide, deleted at the next stop
  };
  // An element has slid out of the slots: it is hidden and its slide removed.
  class cl_HideAfterMoveCallback : public i_WinEffectCallback {
   public:
    void EffectStoped(i_2DObject& object) override;

   private:
    std::unique_ptr<i_WinEffect> m_pRetired;  // the finished slide, deleted at the next stop
  };
  // The buttons' listeners: the right button scrolls left, the left button scrolls right.
  class cl_ScrollLeftListener : public cl_ButtonListener {
   public:
    explicit cl_ScrollLeftListener(cl_WinScrollContainer& owner) : m_Owner(owner) {}
    bool WM_ButtonPressed(int x, int y, int device, int input) override;

   private:
    cl_WinScrollContainer& m_Owner;
  };
  class cl_ScrollRightListener : public cl_ButtonListener {
   public:
    explicit cl_ScrollRightListener(cl_WinScrollContainer& owner) : m_Owner(owner) {}
    bool WM_ButtonPressed(int x, int y, int device, int input) override;

   private:
    cl_WinScrollContainer& m_Owner;
  };

  cl_WinScrollContainer();
  cl_WinScrollContainer(int x, int y);
  cl_WinScrollContainer(cl_WinScrollContainer const&) = delete;
  cl_WinScrollContainer& operator=(cl_WinScrollContainer const&) = delete;
  ~cl_WinScrollContainer() override;

  char const* NameOfClass() const override { return "cl_WinScrollContainer"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  // Sizes of every element and of both buttons, and the gap between slots and buttons.
  void SetParameters(int elementWidth, int elementHeight, int buttonWidth, int buttonHeight,
                     int spacing);
  void SetLeftButton(cl_WinButton* button);
  void SetRightButton(cl_WinButton* button);
  cl_WinButton* GetLeftButton() const { return m_spLeftButton; }
  cl_WinButton* GetRightButton() const { return m_spRightButton; }

  // At the front (it becomes current) or appended at the back (it becomes the end marker).
  bool RegisterElement(cl_WinContainer* element, bool atFront);
  // True, doing nothing, for null, a button or the copy; false when the element is no child.
  bool RemoveElement(cl_WinContainer* element);
  void RemoveAllElements();
  void ScrollLeft(bool animate);
  void ScrollRight(bool animate);
  cl_WinContainer* GetCurrentElement() const;
  int GetNumberOfElements() const { return static_cast<int>(m_Elements.size()); }
  // The ring from the current element on.
  std::vector<cl_WinContainer*> GetElements() const;
  cl_WinContainer* GetCopy() const { return m_spCopy; }

  void SetScrollPosibilitys(bool left, bool right);
  void RepeatElements(bool on) { m_Repeat = on; }
  void SetEffectTime(float seconds) { m_EffectTime = seconds; }
  void RegisterCallback(cl_WinScrollContainerChangeCallback& callback);
  void RemoveCallback(cl_WinScrollContainerChangeCallback& callback);

 protected:
  void UpdateSize();
  // Every element to its slot and alpha at once.
  void Update();
  void UpdateButtonVisibility();
  void UpdateMoveLeft();
  void UpdateMoveRight();
  void EnableButtons(bool on);
  void NotifyCallbacks();

 private:
  using t_Ring = std::list<cl_SmartPointer<cl_WinContainer>>;

  void InitScrollMembers();
  // Installs a button at one end; left scrolls right and right scrolls left.
  void SetButton(cl_SmartPointer<cl_WinButton>& slot, cl_WinButton* button, bool left);
  int SlotsStart() const;
  // A slide of one slot step (negative: to the left) with an alpha change; owned by the element.
  void Slide(cl_WinContainer& element, int step, int alphaChange, i_WinEffectCallback* callback);
  // Shows the element at x at the entering alpha and slides it one step, fading it in.
  void FadeIn(cl_WinContainer& element, int x, int step, i_WinEffectCallback* callback);
  // Fills the slot a move opens: with four or more elements `waiting` comes in; with exactly
  // three, `leaving` is still on its way out, so a copy of it comes in instead.
  void SlideInto(cl_WinContainer& leaving, cl_WinContainer& waiting, int x, int step);
  bool IsPart(cl_WinContainer const* element) const;

  t_Ring m_Elements;
  int m_Spacing = 0;
  cl_SmartPointer<cl_WinButton> m_spLeftButton;
  cl_SmartPointer<cl_WinButton> m_spRightButton;
  int m_ElementWidth = 0;
  int m_ElementHeight = 0;
  int m_ButtonWidth = 0;
  int m_ButtonHeight = 0;
  int m_CurrentAlpha = 255;
  int m_SideAlpha = 100;
  float m_EffectTime = 0.5f;
  cl_SmartPointer<cl_WinContainer> m_spCopy;
  std::unique_ptr<cl_MoveOverCallback> m_pMoveOver;
  std::unique_ptr<cl_CopyMoveOverCallback> m_pCopyMoveOver;
  std::unique_ptr<cl_HideAfterMoveCallback> m_pHideAfterMove;
  std::vector<cl_WinScrollContainerChangeCallback*> m_Callbacks;  // not owned
  bool m_Repeat = false;
  cl_SmartPointer<cl_WinContainer> m_spEndMarker;
  bool m_CanScrollLeft = true;
  bool m_CanScrollRight = true;
};

}  // namespace yarvo::playcore
