// The button of panels, sheets and message boxes: a container of a face (cl_WinSimpleButton,
// the state textures and colours) and a caption label named "Caption". The button places the
// caption beside, above, below or over the face per state, colours it per state (at once or by
// a fade), plays sounds on press, release and cursor moves, may grow to fit face and caption,
// and is set up by its 37 properties. Its reactions run in two listeners the face owns.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/EventListener.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinColor.h"
#include "playcore/WinContainer.h"
#include "playcore/WinLabel.h"
#include "playcore/WinSimpleButton.h"

namespace yarvo::playcore {

class cl_WinBorder;
class cl_WinRadioButton;

class cl_WinButton : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The states a caption colour and fade time belong to.
  enum en_CaptionState : int {
    EN_CAPTION_RELEASED = 0,
    EN_CAPTION_PRESSED = 1,
    EN_CAPTION_CURSOROVER = 2,
    EN_CAPTION_FOCUS = 3,
  };
  // The kinds of button sound.
  enum en_Sound : int {
    EN_SOUND_PRESSED = 0,
    EN_SOUND_RELEASED = 1,
    EN_SOUND_MOVEIN = 2,
    EN_SOUND_MOVEOUT = 3,
  };

  // The face's action listener: drives the face, colours the caption per state, plays the
  // sounds, tells the radio group of presses and hands input to the program's own listener.
  class cl_CursorOverListener : public cl_ButtonListener {
    YARVO_DECLARE_CLASS()

   public:
    // Reacts to the mouse's left button.
    cl_CursorOverListener();
    cl_CursorOverListener(cl_CursorOverListener const&) = delete;
    cl_CursorOverListener& operator=(cl_CursorOverListener const&) = delete;
    ~cl_CursorOverListener() override;
    char const* NameOfClass() const override { return "cl_WinButton::cl_CursorOverListener"; }
    char const* NameOfBaseClass() const override { return "cl_ButtonListener"; }

    bool WM_KeyDown(int key) override;
    bool WM_KeyUp(int key) override;
    bool WM_ButtonPressed(int x, int y, int device, int input) override;
    bool WM_Doubleklick(int x, int y, int device, int input) override;
    bool WM_ButtonReleased(int x, int y, int device, int input) override;
    void WM_CursorMoveIn(int x, int y) override;
    void WM_CursorMoveOut(int x, int y) override;

    void SetOwner(cl_WinButton* owner) { m_pOwner = owner; }
    cl_WinButton* GetOwner() const { return m_pOwner; }
    void SetCaptionReaction(bool on) { m_CaptionReaction = on; }
    bool GetCaptionReaction() const { return m_CaptionReaction; }
    // An owned user listener is deleted when replaced and with this listener.
    void SetUserListener(i_ActionEventListener* listener, bool owns);
    i_ActionEventListener* GetUserListener() const { return m_pUser; }
    void SetRadioGroup(cl_WinRadioButton* group) { m_pGroup = group; }
    cl_WinRadioButton* GetRadioGroup() const { return m_pGroup; }
    void SetInteraction(int device, int button) { m_Device = device, m_Button = button; }
    void SetSound(en_Sound kind, kernel::cl_String const& sample) { m_Sounds[kind] = sample; }
    kernel::cl_String const& GetSound(en_Sound kind) const { return m_Sounds[kind]; }
    bool IsCursorInside() const { return m_Inside; }

   private:
    // The event's device and button are the listener's, or both -1 (a click by the program).
    bool Matches(int device, int button) const;
    void ColourCaption(en_CaptionState state);
    void Play(en_Sound kind, float volume);

    cl_WinButton* m_pOwner = nullptr;  // not owned
    bool m_CaptionReaction = false;
    i_ActionEventListener* m_pUser = nullptr;  // owned when m_bOwnsUser
    bool m_bOwnsUser = false;
    bool m_Inside = false;
    cl_WinRadioButton* m_pGroup = nullptr;  // not owned
    kernel::cl_String m_Sounds[4];
    int m_Device;
    int m_Button;
  };

  // The face's window listener: re-colours and re-lays the caption when the face gains or
  // loses the keyboard focus.
  class cl_ButtonFocusListener : public i_WinEventListener {
    YARVO_DECLARE_CLASS()

   public:
    char const* NameOfClass() const override { return "cl_WinButton::cl_ButtonFocusListener"; }
    char const* NameOfBaseClass() const override { return "i_WinEventListener"; }

    void WM_GotFocus() override;
    void WM_LostFocus() override;

    void SetOwner(cl_WinButton* owner) { m_pOwner = owner; }
    void SetCaptionReaction(bool on) { m_CaptionReaction = on; }
    bool GetCaptionReaction() const { return m_CaptionReaction; }

   private:
    cl_WinButton* m_pOwner = nullptr;  // not owned
    bool m_CaptionReaction = false;
  };

  cl_WinButton();
  cl_WinButton(int x, int y, int width, int height);
  // Buttons are not copied member by member; a copy goes through Clone (the layout record).
  cl_WinButton(cl_WinButton const&) = delete;
  cl_WinButton& operator=(cl_WinButton const&) = delete;
  ~cl_WinButton() override;

  char const* NameOfClass() const override { return "cl_WinButton"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  void SetName(char const* name) override;
  bool ChangeTextureMode(kernel::cl_Property const& property) override;
  // The face's present colour.
  cl_WinColor GetColor() const override;
  void Enable() override;
  void Disable() override;
  // The program's listener goes to the face's cursor-over listener as its user listener.
  void SetActionEventListener(i_ActionEventListener* listener, bool owns) override;
  void ResizeSubwindows(int width, int height) override;
  // A label named "Caption" goes in front as a child node; any other window as asked.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  // The face at (-1, -1) or where the face is hit; else the container's answer.
  i_2DObject* GetSubwindowByPoint(int x, int y, bool deep);
  using cl_WinContainer::GetSubwindowByPoint;

  cl_WinSimpleButton* GetButton() const { return m_spFace; }
  cl_WinLabel* GetCaption() const { return m_spCaption; }
  cl_CursorOverListener* GetCursorOverListener() const { return m_pCursorOver; }
  cl_ButtonFocusListener* GetFocusListener() const { return m_pFocus; }
  // Pixels between caption and face; nothing is laid out again.
  void SetSpaceing(int spacing) { m_Spacing = spacing; }
  int GetSpaceing() const { return m_Spacing; }
  void SetInteractionDevice(int device, int button);
  void SetParentButtonGroup(cl_WinRadioButton* group);
  bool SetButtonBorder(cl_WinBorder* border);
  void SetRemainPressed(bool on);
  bool GetRemainPressed() const;
  EN_2DC_BUTTONSTATE GetButtonState() const;
  void PressButton(int device, int button);
  void SetButtonAlpha(short alpha, bool all);
  // The face's update-button-colour flag and the button's update-caption-colour flag.
  void SetUpdateButtonColor(bool face, bool caption);
  bool GetUpdateCaptionColor() const { return m_UpdateCaptionColor; }

  // ---- face textures and colours ----
  // Re-calculates, sets the face's texture of the state and fits the button on success; the
  // texture properties are not written.
  bool SetReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                          cl_WinColor delimiter, int number, int x, int y, int width, int height,
                          cl_WinColor colourKey, int neighbourAlpha);
  bool SetPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                         cl_WinColor delimiter, int number, int x, int y, int width, int height,
                         cl_WinColor colourKey, int neighbourAlpha);
  bool SetCursorOverTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                            cl_WinColor delimiter, int number, int x, int y, int width, int height,
                            cl_WinColor colourKey, int neighbourAlpha);
  // Short forms with the toolkit's defaults.
  bool SetReleasedTexture(kernel::cl_String const& name,
                          EN_2DC_TEXTUREMODE mode = EN_TEXTUREMODE_STRETCH);
  bool SetPressedTexture(kernel::cl_String const& name,
                         EN_2DC_TEXTUREMODE mode = EN_TEXTUREMODE_STRETCH);
  bool SetCursorOverTexture(kernel::cl_String const& name,
                            EN_2DC_TEXTUREMODE mode = EN_TEXTUREMODE_STRETCH);
  // The face's own background texture, whatever its state.
  bool SetButtonBackgroundTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                  cl_WinColor delimiter, int number, int x, int y, int width,
                                  int height, cl_WinColor colourKey, int neighbourAlpha);
  // The face's colour of the state, mirrored in its two properties.
  void SetReleasedColor(cl_WinColor colour);
  void SetPressedColor(cl_WinColor colour);
  void SetCursorOverColor(cl_WinColor colour);
  cl_WinColor GetColor(EN_2DC_BUTTONSTATE state) const;

  // ---- caption ----
  bool SetCaption(kernel::cl_UnicodeString const& text, int position, int alignment);
  bool SetCaption(char const* text, int position, int alignment);
  bool SetCaption(char const* text);
  bool SetCaption(kernel::cl_UnicodeString const& text);
  void SetReleasedCaptionAlignment(EN_2DC_ALIGNMENT position, EN_2DC_ALIGNMENT alignment);
  void SetPressedCaptionAlignment(EN_2DC_ALIGNMENT position, EN_2DC_ALIGNMENT alignment);
  void SetCursorOverCaptionAlignment(EN_2DC_ALIGNMENT position, EN_2DC_ALIGNMENT alignment);
  // The position and alignment stored for a face state.
  int GetCaptionPosition(EN_2DC_BUTTONSTATE state) const {
    return m_Placement[PlacementIndex(state)];
  }
  int GetCaptionAlignment(EN_2DC_BUTTONSTATE state) const {
    return m_Placement[PlacementIndex(state) + 1];
  }
  // Lays caption and face out for the face's present state.
  void CalcCaptionPosition();
  void UpdateButtonState() { CalcCaptionPosition(); }
  void SetCaptionColor(cl_WinColor colour, float fade);
  void SetCaptionColor(short red, short green, short blue, short alpha, float fade);
  void SetCaptionCursorOverColor(cl_WinColor colour, float fade);
  void SetCaptionCursorOverColor(short red, short green, short blue, short alpha, float fade);
  void SetCaptionPressedColor(cl_WinColor colour, float fade);
  void SetCaptionPressedColor(short red, short green, short blue, short alpha, float fade);
  void SetCaptionHasFocusColor(cl_WinColor colour, float fade);
  void SetCaptionHasFocusColor(short red, short green, short blue, short alpha, float fade);
  cl_WinColor const& GetCaptionColor(en_CaptionState state) const { return m_CaptionColor[state]; }
  float GetCaptionFade(en_CaptionState state) const { return m_CaptionFade[state]; }
  // The caption's font colour for the face's present state.
  void UpdateCaptionColor();

  // ---- sounds ----
  void SetPlaySounds(bool on);
  bool PlaySounds() const { return m_PlaySounds; }
  bool SetPressedSound(char const* sample);
  bool SetReleasedSound(char const* sample);
  bool SetCursorMoveInSound(char const* sample);
  bool SetCursorMoveOutSound(char const* sample);

  bool GetResizeToFit() const { return m_ResizeToFit; }

  static kernel::cl_PropertyID const* ms_pRTEXTURE;
  static kernel::cl_PropertyID const* ms_pCOTEXTURE;
  static kernel::cl_PropertyID const* ms_pPTEXTURE;
  static kernel::cl_PropertyID const* ms_pRCOLOR;
  static kernel::cl_PropertyID const* ms_pRCOLOR_A;
  static kernel::cl_PropertyID const* ms_pCOCOLOR;
  static kernel::cl_PropertyID const* ms_pCOCOLOR_A;
  static kernel::cl_PropertyID const* ms_pPCOLOR;
  static kernel::cl_PropertyID const* ms_pPCOLOR_A;
  static kernel::cl_PropertyID const* ms_pREMAINPRESSED;
  static kernel::cl_PropertyID const* ms_pSTATE;
  static kernel::cl_PropertyID const* ms_pCAPTION;
  static kernel::cl_PropertyID const* ms_pRCAPTION_POS;
  static kernel::cl_PropertyID const* ms_pRCAPTION_ALIGN;
  static kernel::cl_PropertyID const* ms_pCOCAPTION_POS;
  static kernel::cl_PropertyID const* ms_pCOCAPTION_ALIGN;
  static kernel::cl_PropertyID const* ms_pPCAPTION_POS;
  static kernel::cl_PropertyID const* ms_pPCAPTION_ALIGN;
  static kernel::cl_PropertyID const* ms_pRCAPTION_COLOR;
  static kernel::cl_PropertyID const* ms_pRCAPTION_COLOR_A;
  static kernel::cl_PropertyID const* ms_pCOCAPTION_COLOR;
  static kernel::cl_PropertyID const* ms_pCOCAPTION_COLOR_A;
  static kernel::cl_PropertyID const* ms_pPCAPTION_COLOR;
  static kernel::cl_PropertyID const* ms_pPCAPTION_COLOR_A;
  static kernel::cl_PropertyID const* ms_pFCAPTION_COLOR;
  static kernel::cl_PropertyID const* ms_pFCAPTION_COLOR_A;
  static kernel::cl_PropertyID const* ms_pRCAPTION_FADE;
  static kernel::cl_PropertyID const* ms_pCOCAPTION_FADE;
  static kernel::cl_PropertyID const* ms_pPCAPTION_FADE;
  static kernel::cl_PropertyID const* ms_pFCAPTION_FADE;
  static kernel::cl_PropertyID const* ms_pBRESIZE;
  static kernel::cl_PropertyID const* ms_pCAPTION_LINEFEED;
  static kernel::cl_PropertyID const* ms_pPRESSED_SOUND;
  static kernel::cl_PropertyID const* ms_pRELEASED_SOUND;
  static kernel::cl_PropertyID const* ms_pCURSORMOVEIN_SOUND;
  static kernel::cl_PropertyID const* ms_pCURSORMOVEOUT_SOUND;
  static kernel::cl_PropertyID const* ms_pPLAY_SOUND;

 protected:
  void SetCaptionPosition(EN_2DC_ALIGNMENT position, EN_2DC_ALIGNMENT alignment);
  int GetCurCaptionPosition() const { return GetCaptionPosition(GetButtonState()); }
  int GetCurCaptionAlignment() const { return GetCaptionAlignment(GetButtonState()); }
  // Grows the button around face and caption; it never shrinks.
  void Resize();

  bool ChangeRTexture(kernel::cl_Property const& property);
  bool ChangeCOTexture(kernel::cl_Property const& property);
  bool ChangePTexture(kernel::cl_Property const& property);
  bool ChangeRColor(kernel::cl_Property const& property);
  bool ChangeCOColor(kernel::cl_Property const& property);
  bool ChangePColor(kernel::cl_Property const& property);
  bool ChangeRColorA(kernel::cl_Property const& property);
  bool ChangeCOColorA(kernel::cl_Property const& property);
  bool ChangePColorA(kernel::cl_Property const& property);
  bool ChangeRemainPressed(kernel::cl_Property const& property);
  bool ChangeState(kernel::cl_Property const& property);
  bool ChangeCaption(kernel::cl_Property const& property);
  bool ChangeRCaptionPos(kernel::cl_Property const& property);
  bool ChangeRCaptionAlign(kernel::cl_Property const& property);
  bool ChangeCOCaptionPos(kernel::cl_Property const& property);
  bool ChangeCOCaptionAlign(kernel::cl_Property const& property);
  bool ChangePCaptionPos(kernel::cl_Property const& property);
  bool ChangePCaptionAlign(kernel::cl_Property const& property);
  bool ChangeRCaptionColor(kernel::cl_Property const& property);
  bool ChangeCOCaptionColor(kernel::cl_Property const& property);
  bool ChangePCaptionColor(kernel::cl_Property const& property);
  bool ChangeFCaptionColor(kernel::cl_Property const& property);
  bool ChangeRCaptionColorA(kernel::cl_Property const& property);
  bool ChangeCOCaptionColorA(kernel::cl_Property const& property);
  bool ChangePCaptionColorA(kernel::cl_Property const& property);
  bool ChangeFCaptionColorA(kernel::cl_Property const& property);
  bool ChangeRCaptionFade(kernel::cl_Property const& property);
  bool ChangeCOCaptionFade(kernel::cl_Property const& property);
  bool ChangePCaptionFade(kernel::cl_Property const& property);
  bool ChangeFCaptionFade(kernel::cl_Property const& property);
  bool ChangeBResize(kernel::cl_Property const& property);
  bool ChangeCaptionLinefeed(kernel::cl_Property const& property);
  bool ChangePressedSound(kernel::cl_Property const& property);
  bool ChangeReleasedSound(kernel::cl_Property const& property);
  bool ChangeCursorMoveInSound(kernel::cl_Property const& property);
  bool ChangeCursorMoveOutSound(kernel::cl_Property const& property);
  bool ChangePlaySound(kernel::cl_Property const& property);

 private:
  friend class cl_CursorOverListener;
  friend class cl_ButtonFocusListener;

  struct st_PropertyRow;
  // The 37 properties: name, identity, kind, default and change handler.
  static st_PropertyRow const* PropertyRows(int& count);
  void InitMembers();
  static void InitPropertyIDs();
  void WriteDefaultProperties();
  // Writes a property without running its change handler.
  void StoreInt(kernel::cl_PropertyID const* id, int value);
  void StoreFloat(kernel::cl_PropertyID const* id, float value);
  void StoreString(kernel::cl_PropertyID const* id, char const* value);
  void StoreColor(kernel::cl_PropertyID const* rgb, kernel::cl_PropertyID const* alpha,
                  cl_WinColor const& colour);
  // The index of the position in the placement fields: released, pressed or cursor-over pair.
  static int PlacementIndex(EN_2DC_BUTTONSTATE state);
  // Colours the caption with the state's colour: by a fade when its time is above 0, else at
  // once (with `dropEffect` removing a running caption effect first).
  void ColourCaption(en_CaptionState state, bool dropEffect);
  bool SetSound(en_Sound kind, char const* sample);

  // ---- the handler families ----
  bool ChangeFaceTexture(kernel::cl_Property const& property, EN_2DC_BUTTONSTATE state);
  bool ChangeFaceColor(kernel::cl_Property const& property, EN_2DC_BUTTONSTATE state);
  bool ChangeFaceAlpha(kernel::cl_Property const& property, EN_2DC_BUTTONSTATE state);
  bool ChangePlacement(kernel::cl_Property const& property, EN_2DC_BUTTONSTATE state, int part);
  bool ChangeCaptionRgb(kernel::cl_Property const& property, en_CaptionState state);
  bool ChangeCaptionAlpha(kernel::cl_Property const& property, en_CaptionState state);
  bool ChangeCaptionFade(kernel::cl_Property const& property, en_CaptionState state);
  bool ChangeSound(kernel::cl_Property const& property, en_Sound kind);
  // The caption colour setter of a state (the released one also colours at once).
  void SetCaptionColorOf(en_CaptionState state, cl_WinColor const& colour, float fade);
  bool SetFaceTexture(EN_2DC_BUTTONSTATE state, kernel::cl_String const& name,
                      EN_2DC_TEXTUREMODE mode);
  void SetFaceColor(EN_2DC_BUTTONSTATE state, cl_WinColor const& colour);

  cl_SmartPointer<cl_WinSimpleButton> m_spFace;
  cl_SmartPointer<cl_WinLabel> m_spCaption;
  int m_Spacing = 5;
  // Released position and alignment, pressed pair, cursor-over pair.
  int m_Placement[6] = {4, 4, 4, 4, 4, 4};
  cl_WinColor m_CaptionColor[4];  // by en_CaptionState
  float m_CaptionFade[4] = {};    // by en_CaptionState
  bool m_PlaySounds = false;
  bool m_UpdateCaptionColor = true;
  int m_LineFeedWidth = 0;
  bool m_ResizeToFit = false;
  cl_ButtonFocusListener* m_pFocus = nullptr;      // owned by the face
  cl_CursorOverListener* m_pCursorOver = nullptr;  // owned by the face
};

}  // namespace yarvo::playcore
