// A container with one draggable knob (a button named "SliderButton") that picks a number between
// a minimum and a maximum along a horizontal (alignment 5) or vertical (6) track. The number
// lives in a numeric model other windows can observe, as a float or as an integer; dragging the
// knob sets it, setting it moves the knob, and a click on the track beside the knob moves it one
// step towards the click. A step width with snapping keeps the number on multiples of the step.
// Every setting is also a property ("SLIDER_MINRANGE", ...), saved and loaded with the window.
#pragma once

#include <memory>

#include "playcore/EventListener.h"
#include "playcore/FloatModel.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinColor.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinButton;

class cl_WinSlider : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The knob's window listener: holds the slider's numbers and turns knob moves into values.
  class cl_SliderEventListener : public i_WinEventListener {
   public:
    explicit cl_SliderEventListener(cl_WinSlider& slider);
    ~cl_SliderEventListener() override;
    cl_SliderEventListener(cl_SliderEventListener const&) = delete;
    cl_SliderEventListener& operator=(cl_SliderEventListener const&) = delete;

    void WM_Move(int x, int y) override;
    void SetUserListener(i_WinEventListener* listener, bool owns);
    i_WinEventListener* GetUserListener() const { return m_pUser; }

   private:
    friend class cl_WinSlider;
    std::unique_ptr<cl_NumericModel> m_pModel = std::make_unique<cl_NumericModel>(0);
    cl_WinSlider& m_Slider;
    float m_Minimum = 0.0f;
    float m_Maximum = 0.0f;
    int m_PixelRange = 0;
    bool m_UseFloat = false;
    float m_StepWidth = 0.0f;
    i_WinEventListener* m_pUser = nullptr;  // owned when m_bOwnsUser
    bool m_bOwnsUser = false;
    int m_Alignment = EN_ALIGN_HORIZONTAL;
    bool m_Snap = false;
  };

  // The knob's action listener: a press starts a drag, the release ends it and puts the knob
  // where the value says.
  class cl_SliderIsDraggedListener : public cl_ButtonListener {
   public:
    explicit cl_SliderIsDraggedListener(cl_WinSlider& slider) : m_Slider(slider) {}
    ~cl_SliderIsDraggedListener() override;
    cl_SliderIsDraggedListener(cl_SliderIsDraggedListener const&) = delete;
    cl_SliderIsDraggedListener& operator=(cl_SliderIsDraggedListener const&) = delete;

    bool WM_ButtonPressed(int x, int y, int device, int input) override;
    bool WM_ButtonReleased(int x, int y, int device, int input) override;
    bool WM_KeyDown(int key) override;
    bool WM_KeyUp(int key) override;
    void WM_CursorMoveIn(int x, int y) override;
    void WM_CursorMoveOut(int x, int y) override;
    void SetUserListener(i_ActionEventListener* listener, bool owns);

   private:
    cl_WinSlider& m_Slider;
    i_ActionEventListener* m_pUser = nullptr;  // owned when m_bOwnsUser
    bool m_bOwnsUser = false;
  };

  // The slider's own action listener: a click on the track beside the knob steps the value.
  class cl_SnapSliderListener : public cl_WinContainerListener {
   public:
    explicit cl_SnapSliderListener(cl_WinSlider& slider) : m_Slider(slider) {}

    bool WM_ButtonPressed(int x, int y, int device, int input) override;
    bool WM_Doubleklick(int x, int y, int device, int input) override;
    bool WM_ButtonReleased(int x, int y, int device, int input) override;
    bool WM_KeyDown(int key) override;
    bool WM_KeyUp(int key) override;
    void WM_CursorMoveIn(int x, int y) override;
    void WM_CursorMoveOut(int x, int y) override;

   private:
    cl_WinSlider& m_Slider;
  };

  cl_WinSlider();
  cl_WinSlider(int x, int y, int width, int height);
  cl_WinSlider(cl_WinSlider const&) = delete;
  cl_WinSlider& operator=(cl_WinSlider const&) = delete;
  ~cl_WinSlider() override;

  char const* NameOfClass() const override { return "cl_WinSlider"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // A button becomes the knob (the one before leaves); any other window is a plain child.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  bool Unregister(cl_Window& window) override;
  using cl_WinContainer::Unregister;
  void SetCanGetFocus(bool on) override;
  // The program's listener of the slider's own input (after the track clicks).
  void SetActionEventListener(i_ActionEventListener* listener, bool owns) override;
  // The knob takes the track's thickness; the pixel range follows.
  void ResizeSubwindows(int width, int height) override;

  void SetRange(float minimum, float maximum);
  void GetRange(float& minimum, float& maximum) const;
  void SetStepwidth(float step);
  float GetStepwidth() const;
  void SetUseFloat(bool on);
  bool UseFloat() const;
  // 5 (horizontal) or 6 (vertical); the knob is turned to match.
  void SetAlignment(EN_2DC_ALIGNMENT alignment);
  EN_2DC_ALIGNMENT GetAlignment() const { return static_cast<EN_2DC_ALIGNMENT>(m_Alignment); }
  // 1 snaps every value set to a multiple of the step width; anything else does not.
  void SetSliderProcessingMode(int mode);
  // Clamped into the range (and snapped), stored, shown by the knob when asked, told to the
  // observer and mirrored in "SLIDER_CURRENTVALUE".
  void SetCurrentValue(float value, bool moveKnob);
  float GetCurrentValue() const;
  void AddValue(float change);
  // The distance to the next multiple of the step width above the value, or below it.
  float GetNextStepWidth(bool downwards) const;
  // The distance the knob can travel, from the track's length and the knob's.
  void CalcRanges();
  bool IsSliderButtonDragged() const { return m_KnobDragged; }
  void SetObserver(cl_Window* observer) { m_pObserver = observer; }
  cl_NumericModel* GetSliderModel() const;
  cl_WinButton* GetSliderButton() const { return m_spKnob; }
  int GetPixelRange() const;

  bool SetSliderButtonWinEventListener(i_WinEventListener* listener, bool owns);
  bool SetSliderButtonActionEventListener(i_ActionEventListener* listener, bool owns);
  bool SetSliderPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                               cl_WinColor colourKey, int neighbourAlpha, cl_WinColor delimiter,
                               int number, int x, int y, int width, int height);
  bool SetSliderReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                cl_WinColor colourKey, int neighbourAlpha, cl_WinColor delimiter,
                                int number, int x, int y, int width, int height);
  bool SetSliderCursorOverTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                  cl_WinColor colourKey, int neighbourAlpha, cl_WinColor delimiter,
                                  int number, int x, int y, int width, int height);

  static kernel::cl_PropertyID const* ms_pSLIDER_MINRANGE;
  static kernel::cl_PropertyID const* ms_pSLIDER_MAXRANGE;
  static kernel::cl_PropertyID const* ms_pSLIDER_ALIGNMENT;
  static kernel::cl_PropertyID const* ms_pSLIDER_STEPWIDTH;
  static kernel::cl_PropertyID const* ms_pSLIDER_CURRENTVALUE;
  static kernel::cl_PropertyID const* ms_pSLIDER_USEFLOAT;

 protected:
  void InitMembers();
  void SynchronizeSliderToValue();
  void SetSliderButtonDragged(bool on) { m_KnobDragged = on; }

  bool ChangeSliderMinrange(kernel::cl_Property const& property);
  bool ChangeSliderMaxrange(kernel::cl_Property const& property);
  bool ChangeSliderAlignment(kernel::cl_Property const& property);
  bool ChangeSliderStepwidth(kernel::cl_Property const& property);
  bool ChangeSliderCurrentvalue(kernel::cl_Property const& property);
  bool ChangeSliderUsefloat(kernel::cl_Property const& property);

 private:
  // The model's form of a value: the float itself, or the integer part kept half a unit away
  // from the next integer towards zero, so that the model's truncating integer reads it back.
  void StoreInModel(float value);
  // After the knob took a texture: the knob across the track (mode 1) or laid out again.
  bool FitKnobAfterTexture(bool accepted, EN_2DC_TEXTUREMODE mode);
  void MoveKnobTo(int offset);

  cl_SmartPointer<cl_WinButton> m_spKnob;
  int m_Alignment = EN_ALIGN_HORIZONTAL;
  cl_Window* m_pObserver = nullptr;  // not owned
  std::unique_ptr<cl_SliderEventListener> m_pState;
  cl_SnapSliderListener* m_pSnap = nullptr;  // owned by the container as its action listener
  cl_SliderIsDraggedListener* m_pDragged = nullptr;  // owned by the knob
  bool m_KnobDragged = false;
};

}  // namespace yarvo::playcore
