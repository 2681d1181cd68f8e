// A window that holds child windows and sprites: it keeps their z-order (a front-to-back list),
// places them relative to its client area (its rectangle less four margins), clips them to it,
// passes visibility, rendering and alpha down to them and hit-tests them. Each registered child
// is held by one counted reference.
#pragma once

#include <list>
#include <vector>

#include "playcore/Window.h"

namespace yarvo::playcore {

class cl_Sprite;

class cl_WinContainer : public cl_Window {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  using t_ChildList = std::list<cl_SmartPointer<i_2DObject>>;

  cl_WinContainer();
  // A container with that title; an empty title or "untitled" leaves it empty.
  explicit cl_WinContainer(kernel::cl_UnicodeString const& title);
  cl_WinContainer(int x, int y, int width, int height);
  // With deep, copies of the child windows (as plain windows) and sprites are registered too.
  cl_WinContainer(cl_WinContainer const& other, bool deep = false);
  // Adds copies of the other's child windows and sprites to the children already here.
  cl_WinContainer& operator=(cl_WinContainer const& other);
  ~cl_WinContainer() override;

  char const* NameOfClass() const override { return "cl_WinContainer"; }
  char const* NameOfBaseClass() const override { return "cl_Window"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  void SetRender(bool on) override;
  void StopUpdate() override;
  void RecalcZOrder() override;
  bool CalcScreenCoordinates(bool deep) override;
  i_2DObject* GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) override;
  bool GetByRect(std::vector<i_2DObject*>& out, int left, int top, int right, int bottom,
                 bool overlap) override;
  void Show() override;
  void Hide() override;
  void SetAlpha(int alpha, bool all) override;
  void AddToAlpha(int change, bool all) override;
  void ResetColor(bool all) override;
  void ResetAlpha(bool all) override;
  void SetRotation(float degrees, bool all) override;
  void AddToRotation(float degrees, bool all) override;
  i_2DObject* GetObjectByID(int id) override;
  cl_Window* GetWindowByID(int id) override;
  void DeInit() override;
  void ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position, bool all) override;
  cl_Window* GetLastTabWindow() override;
  // The child windows leave the ring first, then the container.
  bool RemoveFromTabOrder() override;
  // The container and every child window.
  void SetCanGetFocus(bool on) override;
  // With all, every child first (CallEffect always with all); then the container's own.
  void StopEffect(bool all) override;
  void RemoveEffect(bool all) override;
  void CallEffect(bool all) override;

  // A hook for classes that lay out their parts when the client area changes; called by each
  // calculation while the resize-subwindows flag is set.
  virtual void ResizeSubwindows(int, int) {}
  void SetResizeSubwindows(bool on) { m_ResizeSubwindows = on; }
  bool GetResizeSubwindows() const { return m_ResizeSubwindows; }
  // where 0 puts the child in front, any other value at the back; with addChildNode it also
  // becomes a child node. False for an element registered already.
  virtual bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode);
  virtual bool Register(cl_Sprite& sprite, int where, bool addChildNode);
  virtual bool Unregister(cl_Window& window);
  virtual bool Unregister(cl_Sprite& sprite);
  using cl_Window::Unregister;
  virtual void UnregisterAll();
  virtual void SetMargin(int top, int bottom, int left, int right);
  virtual i_2DObject* GetSubwindowByPoint(int x, int y, bool deep, bool all);
  virtual i_2DObject* GetSubobjectByPoint(int x, int y, bool deep, bool all);

  // Makes a GUI element by class name, places it, styles it (the named style, else the class's
  // default style, else "default/sprite.gst"), names it and registers windows and sprites in
  // front. Null for a null or unknown class name and for any class that is neither window nor
  // sprite: the class is checked before anything is made.
  virtual i_2DObject* AddControll(char const* className, cl_WinCoordinates const& position,
                                  char const* name, char const* style);
  // A deep clone of the element, registered as AddControll does; null unless window or sprite.
  virtual i_2DObject* AddClonedControl(i_2DObject* source);
  // The first child in list order of exactly that node name; then, when recursive, the first
  // find of the child containers in list order.
  i_2DObject* GetControllByName(char const* name, bool recursive);

  // Every child, and every child container's children right after it (depth first), whose
  // string property of that name equals the value ignoring case; false for a null name or value.
  bool GetControllsByStringProperty(char const* property, char const* value,
                                    std::vector<i_2DObject*>& out);
  // The front-most child under the point that shows something: visible with some alpha, or a
  // window whose shown border has some alpha. Child containers are searched first.
  i_2DObject* GetVisibleObjectByPosition(int x, int y);

  // Moves every child by (dx, dy) over the time (at once without time or for a hidden child); a
  // scroll while one runs goes on from where that one would end.
  void ScrollXY(int dx, int dy, float seconds);
  // The front child is moving by a scroll.
  bool InScroll() const;

  t_ChildList const& GetChildList() const { return m_Children; }
  int GetNumOfSubwindows() const { return static_cast<int>(m_Windows.size()); }
  i_2DObject* GetSubObjectAt(int index) const;
  void GetMargin(int& top, int& bottom, int& left, int& right) const;
  cl_WinCoordinates const& GetClientAreaPosition() const { return m_ClientArea; }
  // The client area's unclipped rectangle of the last calculation.
  cl_WinCoordinates const& GetClientAreaShape() const { return m_ClientShape; }
  void SetClientAreaSize(int width, int height);
  // The next calculation pass of this container skips that child (it is calculated already).
  void ExcludeMeFromNextCalculation(i_2DObject* element) { m_spExcluded = element; }
  bool ChangeZOrder(i_2DObject& element, EN_2DC_Z_ORDER move, int steps);
  bool GetZOrderValue(i_2DObject* element, int& index) const;
  int GetTabCount() const { return m_TabCount; }
  cl_Window* GetWindowAt(int index) const;
  // The child windows registered first and last; null without child windows.
  cl_Window* GetFirstSubwindow() const { return GetWindowAt(0); }
  cl_Window* GetLastSubwindow() const { return GetWindowAt(GetNumOfSubwindows() - 1); }
  // Whether the container owns what it is given (saved with the layout; labels set it as they
  // go). Every holder here keeps a counted reference of its own, and a new element starts with
  // none, so the flag never stands for a reference the container must give back once more: a
  // removed element goes when its last holder lets go, flag or not, and one its maker still
  // holds stays whole.
  void SetDeleteSubobjectsState(bool on) { m_DeleteSubobjects = on; }
  bool GetDeleteSubobjectsState() const { return m_DeleteSubobjects; }

  static kernel::cl_PropertyID const* ms_pWINDOW_MARGINTOP;
  static kernel::cl_PropertyID const* ms_pWINDOW_MARGINBOTTOM;
  static kernel::cl_PropertyID const* ms_pWINDOW_MARGINLEFT;
  static kernel::cl_PropertyID const* ms_pWINDOW_MARGINRIGHT;

 protected:
  bool ChangeMarginTop(kernel::cl_Property const& property);
  bool ChangeMarginBottom(kernel::cl_Property const& property);
  bool ChangeMarginLeft(kernel::cl_Property const& property);
  bool ChangeMarginRight(kernel::cl_Property const& property);

 protected:
  void SetTaborder(cl_Window& window, int position);

 private:
  void InitContainerMembers();
  void CopyContainerParts(cl_WinContainer const& other);
  // Plain copies of the other's child windows, then of its sprites, registered at the back.
  void CopyChildren(cl_WinContainer const& other);
  bool RegisterChild(i_2DObject& element, int where, bool addChildNode);
  // Whether `element` is this container or holds it, through the node tree or the chain of
  // parent windows: registering it would make the lists hold themselves, a loop never freed.
  bool WouldHoldItself(i_2DObject const& element) const;
  bool RemoveFromList(i_2DObject& element);

  std::vector<cl_SmartPointer<cl_Window>> m_Windows;  // child windows, registration order
  t_ChildList m_Children;                             // every child, front first
  int m_TabCount = 0;  // child windows in this container's stretch of the tab ring
  int m_MarginLeft = 0;
  int m_MarginRight = 0;
  int m_MarginTop = 0;
  int m_MarginBottom = 0;
  cl_WinCoordinates m_ClientArea;
  cl_WinCoordinates m_ClientShape;
  bool m_ResizeSubwindows = false;
  bool m_DeleteSubobjects = false;
  cl_SmartPointer<i_2DObject> m_spExcluded;
};

}  // namespace yarvo::playcore
