// The clickable face of every button: a container whose background texture and colour follow
// a state (released, pressed, cursor over). The state lives in a small model the face owns; the
// face's own cl_ButtonListener feeds it presses, releases and cursor moves. cl_WinButton uses a
// face as its inner part; radio groups, sliders and scroll bars build on that.
#pragma once

#include <memory>

#include "kernel/UnicodeString.h"
#include "playcore/GuiEnums.h"
#include "playcore/Model.h"
#include "playcore/WinColor.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinSimpleButton : public cl_WinContainer {
  YARVO_DECLARE_CLASS()

 public:
  // The face's state machine. A toggle (remain pressed) stays pressed until pressed again.
  class cl_ButtonStateModel : public i_Model {
   public:
    // Moves the state for a request; `inside` says whether the cursor is over the face. The
    // registered windows are told afterwards, also when nothing changed.
    void SetState(EN_2DC_BUTTONSTATE request, bool inside);
    EN_2DC_BUTTONSTATE GetState() const { return m_State; }
    void SetRemainPressed(bool on) { m_RemainPressed = on; }
    bool GetRemainPressed() const { return m_RemainPressed; }

   private:
    EN_2DC_BUTTONSTATE m_State = EN_BUTTON_RELEASED;
    bool m_RemainPressed = false;
  };

  cl_WinSimpleButton();
  cl_WinSimpleButton(int x, int y, int width, int height);
  // Faces are not copied; a copy goes through Clone (the layout record).
  cl_WinSimpleButton(cl_WinSimpleButton const&) = delete;
  cl_WinSimpleButton& operator=(cl_WinSimpleButton const&) = delete;
  ~cl_WinSimpleButton() override;

  char const* NameOfClass() const override { return "cl_WinSimpleButton"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // Shows the look of the model's state; the result of the last texture setting.
  bool NotifyChange(i_Model*) override;

  kernel::cl_UnicodeString const& GetReleasedTextureName() const { return m_ReleasedName; }
  kernel::cl_UnicodeString const& GetPressedTextureName() const { return m_PressedName; }
  kernel::cl_UnicodeString const& GetCursorOverTextureName() const { return m_CursorOverName; }
  cl_WinColor const& GetReleasedColor() const { return m_ReleasedColor; }
  cl_WinColor const& GetPressedColor() const { return m_PressedColor; }
  cl_WinColor const& GetCursorOverColor() const { return m_CursorOverColor; }
  EN_2DC_TEXTUREMODE GetReleasedTextureMode() const { return m_ReleasedMode; }
  EN_2DC_TEXTUREMODE GetPressedTextureMode() const { return m_PressedMode; }
  EN_2DC_TEXTUREMODE GetCursorOverTextureMode() const { return m_CursorOverMode; }

  // Store the name and mode of a state and re-draw; the arguments after the mode are accepted
  // for the button's texture setters and not used (a re-draw uses the toolkit's defaults).
  bool SetReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                          cl_WinColor = cl_WinColor(), int = -1, int = 0, int = 0, int = 0, int = 0,
                          cl_WinColor = cl_WinColor(), int = 0);
  bool SetPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                         cl_WinColor = cl_WinColor(), int = -1, int = 0, int = 0, int = 0, int = 0,
                         cl_WinColor = cl_WinColor(), int = 0);
  bool SetCursorOverTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                            cl_WinColor = cl_WinColor(), int = -1, int = 0, int = 0, int = 0,
                            int = 0, cl_WinColor = cl_WinColor(), int = 0);
  // Has no effect; false.
  bool SetTextures(kernel::cl_String const&, bool, EN_2DC_TEXTUREMODE, cl_WinColor, int, int, int,
                   int, cl_WinColor) {
    return false;
  }
  void SetReleasedColor(cl_WinColor colour);
  void SetPressedColor(cl_WinColor colour);
  void SetCursorOverColor(cl_WinColor colour);
  void SetReleasedTextureMode(EN_2DC_TEXTUREMODE mode);
  void SetPressedTextureMode(EN_2DC_TEXTUREMODE mode);
  void SetCursorOverTextureMode(EN_2DC_TEXTUREMODE mode);
  // Whether a re-draw also sets the face's colour to the state's; nothing is re-drawn.
  void UpdateButtonColor(bool on) { m_UpdateColor = on; }
  bool GetUpdateButtonColor() const { return m_UpdateColor; }

  void SetRemainPressed(bool on);
  bool GetRemainPressed() const;
  EN_2DC_BUTTONSTATE GetButtonState() const;
  cl_ButtonStateModel* GetStateModel() const { return m_pModel.get(); }
  // A request with the cursor taken as outside.
  void SetButtonState(EN_2DC_BUTTONSTATE request);
  // A request from the listeners: the cursor is inside when the face is hit at (x, y).
  void Update(EN_2DC_BUTTONSTATE request, int x, int y);
  // A click made by the program, through the listeners as a press and a release; nothing on a
  // disabled face. -1, -1 stands for any device and button.
  void PressButton(int device, int button);

 protected:
  void Resize(int width, int height) { SetClientAreaSize(width, height); }

 private:
  void InitMembers();
  bool ShowTexture(kernel::cl_UnicodeString const& name, EN_2DC_TEXTUREMODE mode);

  kernel::cl_UnicodeString m_ReleasedName;
  kernel::cl_UnicodeString m_PressedName;
  kernel::cl_UnicodeString m_CursorOverName;
  EN_2DC_TEXTUREMODE m_ReleasedMode = EN_TEXTUREMODE_STRETCH;
  EN_2DC_TEXTUREMODE m_PressedMode = EN_TEXTUREMODE_STRETCH;
  EN_2DC_TEXTUREMODE m_CursorOverMode = EN_TEXTUREMODE_STRETCH;
  cl_WinColor m_PressedColor{255, 255, 255, 255};
  cl_WinColor m_ReleasedColor{255, 255, 255, 255};
  cl_WinColor m_CursorOverColor{255, 255, 255, 255};
  bool m_UpdateColor = true;
  std::unique_ptr<cl_ButtonStateModel> m_pModel;
};

}  // namespace yarvo::playcore
