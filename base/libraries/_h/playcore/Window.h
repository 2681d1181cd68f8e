// A GUI element that can take part in interaction: it can be enabled or disabled, take the
// keyboard focus and sit in a tab ring. Containers, and through them every control, derive from
// it. This is the part of the window the elements, containers and window manager rely on now.
#pragma once

#include <memory>

#include "playcore/2DObject.h"
#include "playcore/EventListener.h"
#include "playcore/TextModel.h"

namespace yarvo::playcore {

class i_Model;
class cl_WinScriptListener;
class cl_ActionScriptListener;
class cl_WinBorder;
class cl_WinFont;

class cl_Window : public i_2DObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_Window();
  // A window with that title; an empty title or "untitled" leaves it empty.
  explicit cl_Window(kernel::cl_UnicodeString const& title);
  cl_Window(int x, int y, int width, int height);
  // A window of its own: out of any ring and without listeners, with copies of the other's
  // border and model and its own reference on the font.
  cl_Window(cl_Window const& other);
  cl_Window& operator=(cl_Window const& other);
  ~cl_Window() override;

  char const* NameOfClass() const override { return "cl_Window"; }
  char const* NameOfBaseClass() const override { return "i_2DObject"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  i_2DObject* GetObjectByID(int id) override;
  i_2DObject* GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) override;
  void Unregister() override;
  void SetRender(bool on) override;
  void RecalcZOrder() override;
  void UpdatePoly() override;
  bool CalcScreenCoordinates(bool deep) override;
  void Show() override;
  void Hide() override;
  void AddToAlpha(int change, bool all) override;
  void SetRotation(float degrees, bool all) override;
  void AddToRotation(float degrees, bool all) override;
  void UseClipping(bool on) override;
  using i_2DObject::SetPosition;
  // An enabled window tells its listeners when x or y changed.
  void SetPosition(int x, int y, int width, int height) override;

  virtual void Enable();
  virtual void Disable();
  // The last window of this window's own stretch of the tab ring.
  virtual cl_Window* GetLastTabWindow() { return this; }
  virtual void SetCanGetFocus(bool on) { m_CanGetFocus = on; }
  virtual cl_Window* GetWindowByID(int id);

  // Attaches a data model: the window registers with it (`notify` is the model's flag) and shows
  // it at once; a model held before is let go (and deleted when owned). With `owns` the window
  // deletes the model when it lets go of it.
  void SetModel(i_Model& model, bool notify, bool owns);
  i_Model* GetModel() const { return m_pModel; }
  // True without a model; false when the model does not know the window.
  bool RemoveModel();
  // Called when the model changes; nothing here (labels, buttons and scroll bars repaint).
  virtual bool NotifyChange(i_Model*) { return false; }

  // A text that is empty or exactly "untitled" leaves the title empty. "TITLE" is not written.
  void SetWindowTitle(char16_t const* text);
  // A text label: null, empty or "untitled" leaves the title empty; otherwise the text system
  // turns it into display text (the label as it stands while no text parser is installed).
  void SetWindowTitle(char const* label);
  kernel::cl_UnicodeString const& GetWindowTitle() { return m_pTitle->GetString(); }
  cl_TextModel& GetTitleModel() { return *m_pTitle; }

  bool IsEnabled() const { return m_Enabled; }
  bool CanGetFocus() const { return m_CanGetFocus; }
  int GetTabPosition() const { return m_TabPosition; }
  cl_Window* GetNextTabWindow() const { return m_pNextTab; }
  cl_Window* GetPrevTabWindow() const { return m_pPrevTab; }
  void SetNextTabWindow(cl_Window* window) { m_pNextTab = window; }
  void SetPrevTabWindow(cl_Window* window) { m_pPrevTab = window; }
  // Takes the window out of its ring (the focus moves away first); false when it was alone in it.
  virtual bool RemoveFromTabOrder();
  // Stores the position and mirrors it in "TAB_POSITION"; the ring is not rearranged.
  void SetTabPosition(int position);

  // ---- focus and cursor (set by the window manager and the GUI input) ----
  bool HasFocus() const { return m_HasFocus; }
  void SetHasFocusState(bool on) { m_HasFocus = on; }
  bool IsMouseCursorOver() const { return m_CursorOver; }
  void SetMouseCursorOver(bool on) { m_CursorOver = on; }

  // ---- window flags: 0 drag-able, 1 resize-able, 2 show border ----
  bool GetPropertyState(int index) const;
  void SetProperty(int index, bool on);

  // ---- border ----
  // False, changing nothing, for a border another window holds.
  bool SetBorder(cl_WinBorder& border);
  void RemoveBorder();
  bool HasBorder() const { return m_spBorder != nullptr; }
  cl_WinBorder* GetBorder() const { return m_spBorder; }
  void NotifyBorderChange() { SetPolyChange(EN_CHANGE_BORDER); }

  // ---- font ----
  // By group name; a few older names map to their groups ("sylfaen_10pt_gold" to
  // "sylfaengold"). False, leaving the window without font, for an empty name or a group the font
  // manager cannot give a font for.
  virtual bool SetFont(kernel::cl_String const& name);
  // Takes one reference to the font; nothing for null or the current font.
  virtual void SetFont(cl_WinFont* font);
  bool SetFontScript(char const* name) { return SetFont(kernel::cl_String(name ? name : "")); }
  cl_WinFont* GetFont() const { return m_pFont; }
  // Gives the font back and empties "FONT".
  void RemoveFont();

  // ---- listeners ----
  // An owned listener is deleted when replaced and with the window.
  void SetWinEventListener(i_WinEventListener* listener, bool owns);
  virtual void SetActionEventListener(i_ActionEventListener* listener, bool owns);
  i_WinEventListener* GetWinEventListener() const { return m_pWinListener; }
  bool OwnsWinEventListener() const { return m_bOwnsWinListener; }
  virtual i_ActionEventListener* GetActionEventListener() const { return m_pActionListener; }
  cl_WinScriptListener* GetWinScriptListener() const { return m_pWinScript.get(); }
  cl_ActionScriptListener* GetActionScriptListener() const { return m_pActionScript.get(); }
  // Makes the script listener on the first call; a later call changes only its script. False for
  // an empty script name.
  bool SetWinEventScript(kernel::cl_String const& script, kernel::cl_String const& eventName);
  bool SetActionEventScript(kernel::cl_String const& script, kernel::cl_String const& eventName);
  // A window event to the listener given by code, then to the script listener.
  void SendWinEvent(void (i_WinEventListener::*event)());
  // An action event to the action listener, then to the script listener; the answers or-ed.
  bool SendActionEvent(bool (i_ActionEventListener::*event)(int, int, int, int), int x, int y,
                       int device, int input);
  bool SendKeyEvent(bool (i_ActionEventListener::*event)(int), int key);
  void SendCursorEvent(void (i_ActionEventListener::*event)(int, int), int x, int y);

  static kernel::cl_PropertyID const* ms_pTITLE;
  static kernel::cl_PropertyID const* ms_pENABLED;
  static kernel::cl_PropertyID const* ms_pTAB_POSITION;
  static kernel::cl_PropertyID const* ms_pDRAGABLE;
  static kernel::cl_PropertyID const* ms_pRESIZEABLE;
  static kernel::cl_PropertyID const* ms_pSHOW_BORDER;
  static kernel::cl_PropertyID const* ms_pEVENTSCRIPT;
  static kernel::cl_PropertyID const* ms_pEVENTNAME;
  static kernel::cl_PropertyID const* ms_pFONT;

 protected:
  bool ChangeEnabled(kernel::cl_Property const& property);
  bool ChangeTabPosition(kernel::cl_Property const& property);
  bool ChangeDragable(kernel::cl_Property const& property);
  bool ChangeResizeabel(kernel::cl_Property const& property);
  bool ChangeShowBorder(kernel::cl_Property const& property);
  bool ChangeEventScript(kernel::cl_Property const& property);
  bool ChangeTitle(kernel::cl_Property const& property);
  bool ChangeFont(kernel::cl_Property const& property);

 private:
  void InitWindowMembers();

  // Lets go of the model as the window goes: deleted when owned and it agreed.
  void ReleaseModel();
  // The parts of a copy that construction and assignment share: flags, border, font, title, model.
  void CopyWindowParts(cl_Window const& other);

  std::unique_ptr<cl_TextModel> m_pTitle = std::make_unique<cl_TextModel>();
  i_Model* m_pModel = nullptr;  // owned when m_bOwnsModel
  bool m_bOwnsModel = false;
  bool m_Enabled = true;
  bool m_CanGetFocus = false;
  int m_TabPosition = -1;
  cl_Window* m_pNextTab = this;  // the tab ring; a new window is a ring of its own
  cl_Window* m_pPrevTab = this;
  bool m_HasFocus = false;
  bool m_CursorOver = false;
  bool m_Flags[3] = {};  // drag-able, resize-able, show border
  cl_SmartPointer<cl_WinBorder> m_spBorder;
  cl_SmartPointer<cl_WinBorder> m_spLoadedBorder;      // read by Load, attached after linking
  i_WinEventListener* m_pWinListener = nullptr;        // owned when m_bOwnsWinListener
  i_ActionEventListener* m_pActionListener = nullptr;  // owned when m_bOwnsActionListener
  bool m_bOwnsWinListener = false;
  bool m_bOwnsActionListener = false;
  std::unique_ptr<cl_WinScriptListener> m_pWinScript;
  std::unique_ptr<cl_ActionScriptListener> m_pActionScript;
  cl_WinFont* m_pFont = nullptr;  // one reference, given back through the font manager
};

}  // namespace yarvo::playcore
