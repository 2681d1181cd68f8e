// Button properties: the table of the 37 properties with their defaults and change handlers,
// and the handler families. Handlers write properties back only with callbacks off, so that no
// handler runs another.
#include <cmath>
#include <limits>

#include "drawcore/VectorProperty.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "playcore/WinButton.h"
#include "playcore/WinConstants.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

// Connects the button's properties to its behaviour through one table, whose rows give the name,
// identity, default and handler of each property. InitPropertyIDs fills in the identities and has
// to run before CreateCallbacks and WriteDefaultProperties, which read them through the table.
// When a property changes, its handler passes a fixed state or sound to a shared family method,
// which reads the value, compares it with the present one and calls the ordinary setter only if
// they differ. The Store methods go the other way and write values into the properties without
// starting a handler.
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinButton)

cl_PropertyID const* cl_WinButton::ms_pRTEXTURE = nullptr;
// These identities are null until InitPropertyIDs fills them through the addresses in the table. A
// new property therefore needs a definition here as well as a row in PropertyRows.
cl_PropertyID const* cl_WinButton::ms_pCOTEXTURE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPTEXTURE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCOLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCOLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCOLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCOLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCOLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCOLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pREMAINPRESSED = nullptr;
cl_PropertyID const* cl_WinButton::ms_pSTATE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCAPTION = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCAPTION_POS = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCAPTION_ALIGN = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCAPTION_POS = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCAPTION_ALIGN = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCAPTION_POS = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCAPTION_ALIGN = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCAPTION_COLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCAPTION_COLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCAPTION_COLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCAPTION_COLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCAPTION_COLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCAPTION_COLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pFCAPTION_COLOR = nullptr;
cl_PropertyID const* cl_WinButton::ms_pFCAPTION_COLOR_A = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRCAPTION_FADE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCOCAPTION_FADE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPCAPTION_FADE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pFCAPTION_FADE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pBRESIZE = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCAPTION_LINEFEED = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPRESSED_SOUND = nullptr;
cl_PropertyID const* cl_WinButton::ms_pRELEASED_SOUND = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCURSORMOVEIN_SOUND = nullptr;
cl_PropertyID const* cl_WinButton::ms_pCURSORMOVEOUT_SOUND = nullptr;
cl_PropertyID const* cl_WinButton::ms_pPLAY_SOUND = nullptr;

namespace {

// A float channel from a layout, truncated toward zero and held within short (not a number
// gives 0): values far outside a colour's range must not overflow the conversion.
short WinButtonPropertiesChannel(float value) {
  // This test has to come first, because a not-a-number fails both range comparisons below and
  // would reach the cast, whose result is then undefined.
  if (std::isnan(value)) return 0;
  // Some results: 300.7 gives 300, -1.9 gives -1, and 1000000 gives 32767, the largest short.
  float const cut = std::trunc(value);
  if (cut <= static_cast<float>(std::numeric_limits<short>::min()))
    return std::numeric_limits<short>::min();
  if (cut >= static_cast<float>(std::numeric_limits<short>::max()))
    return std::numeric_limits<short>::max();
  return static_cast<short>(cut);
}

}  // namespace

// The kind lives in the row, not in an anonymous namespace: the row is a type of outside linkage,
// which may not hold one of none (g++ warns about that when this file is compiled inside another).
struct cl_WinButton::st_PropertyRow {
  // The kind decides which call WriteDefaultProperties uses to write the default.
  enum en_Kind { EN_STRING, EN_INT, EN_FLOAT, EN_VECTOR };
  char const* m_Name;
  // This is the address of the static pointer, not its value. The table may be built while the
  // identities are still null, and readers see them once they are filled in.
  cl_PropertyID const** m_pID;
  en_Kind m_Kind;
  // String rows do not use it, as their default is an empty text. Float rows convert it.
  int m_Default;  // the integer default, and each channel of a vector's
  t_PropertyCallback m_Handler;
};

// The property's text and its identity variable are made from the same word, so they cannot drift
// apart: RTEXTURE gives the text "RTEXTURE" and the variable ms_pRTEXTURE. The cast turns the
// handler into the callback type that registration expects.
#define BUTTON_ROW(name, kind, value, handler)                     \
  {                                                                \
#name, &cl_WinButton::ms_p##name, st_PropertyRow::kind, value, \
        static_cast < t_PropertyCallback>(&cl_WinButton::handler)  \
  }

cl_WinButton::st_PropertyRow const* cl_WinButton::PropertyRows(int& count) {
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // pointer. RTEXTURE has to stay the first row, because InitPropertyIDs tests its identity to see
  // whether the work is done.
  static st_PropertyRow const rows[] = {
      BUTTON_ROW(RTEXTURE, EN_STRING, 0, ChangeRTexture),
      BUTTON_ROW(COTEXTURE, EN_STRING, 0, ChangeCOTexture),
      BUTTON_ROW(PTEXTURE, EN_STRING, 0, ChangePTexture),
      BUTTON_ROW(RCOLOR, EN_VECTOR, 255, ChangeRColor),
      BUTTON_ROW(RCOLOR_A, EN_INT, 255, ChangeRColorA),
      BUTTON_ROW(COCOLOR, EN_VECTOR, 255, ChangeCOColor),
      BUTTON_ROW(COCOLOR_A, EN_INT, 255, ChangeCOColorA),
      BUTTON_ROW(PCOLOR, EN_VECTOR, 255, ChangePColor),
      BUTTON_ROW(PCOLOR_A, EN_INT, 255, ChangePColorA),
      BUTTON_ROW(REMAINPRESSED, EN_INT, 0, ChangeRemainPressed),
      BUTTON_ROW(STATE, EN_INT, 0, ChangeState),
      BUTTON_ROW(CAPTION, EN_STRING, 0, ChangeCaption),
      BUTTON_ROW(RCAPTION_POS, EN_INT, 4, ChangeRCaptionPos),
      BUTTON_ROW(RCAPTION_ALIGN, EN_INT, 4, ChangeRCaptionAlign),
      BUTTON_ROW(COCAPTION_POS, EN_INT, 4, ChangeCOCaptionPos),
      BUTTON_ROW(COCAPTION_ALIGN, EN_INT, 4, ChangeCOCaptionAlign),
      BUTTON_ROW(PCAPTION_POS, EN_INT, 4, ChangePCaptionPos),
      BUTTON_ROW(PCAPTION_ALIGN, EN_INT, 4, ChangePCaptionAlign),
      BUTTON_ROW(RCAPTION_COLOR, EN_VECTOR, 255, ChangeRCaptionColor),
      BUTTON_ROW(RCAPTION_COLOR_A, EN_INT, 255, ChangeRCaptionColorA),
      BUTTON_ROW(COCAPTION_COLOR, EN_VECTOR, 255, ChangeCOCaptionColor),
      BUTTON_ROW(COCAPTION_COLOR_A, EN_INT, 255, ChangeCOCaptionColorA),
      BUTTON_ROW(PCAPTION_COLOR, EN_VECTOR, 255, ChangePCaptionColor),
      BUTTON_ROW(PCAPTION_COLOR_A, EN_INT, 255, ChangePCaptionColorA),
      BUTTON_ROW(FCAPTION_COLOR, EN_VECTOR, 255, ChangeFCaptionColor),
      BUTTON_ROW(FCAPTION_COLOR_A, EN_INT, 255, ChangeFCaptionColorA),
      BUTTON_ROW(RCAPTION_FADE, EN_FLOAT, 0, ChangeRCaptionFade),
      BUTTON_ROW(COCAPTION_FADE, EN_FLOAT, 0, ChangeCOCaptionFade),
      BUTTON_ROW(PCAPTION_FADE, EN_FLOAT, 0, ChangePCaptionFade),
      BUTTON_ROW(FCAPTION_FADE, EN_FLOAT, 0, ChangeFCaptionFade),
      BUTTON_ROW(BRESIZE, EN_INT, 0, ChangeBResize),
      BUTTON_ROW(CAPTION_LINEFEED, EN_INT, 0, ChangeCaptionLinefeed),
      BUTTON_ROW(PRESSED_SOUND, EN_STRING, 0, ChangePressedSound),
      BUTTON_ROW(RELEASED_SOUND, EN_STRING, 0, ChangeReleasedSound),
      BUTTON_ROW(CURSORMOVEIN_SOUND, EN_STRING, 0, ChangeCursorMoveInSound),
      BUTTON_ROW(CURSORMOVEOUT_SOUND, EN_STRING, 0, ChangeCursorMoveOutSound),
      BUTTON_ROW(PLAY_SOUND, EN_INT, 0, ChangePlaySound),
  };
  // The count comes from the array itself, so adding a row needs no other number changed.
  count = static_cast<int>(std::size(rows));
  return rows;
}

#undef BUTTON_ROW

void cl_WinButton::InitPropertyIDs() {
  // Later calls return here, so the identities are looked up once for the class and not for each
  // button.
  if (ms_pRTEXTURE) return;
  kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
  int count = 0;
  st_PropertyRow const* rows = PropertyRows(count);
  // The first row's identity marks the set as interned: it goes last.
  for (int row = count - 1; row >= 0; --row)
    *rows[row].m_pID = ids->GetPropertyID(rows[row].m_Name);
}

// The base class enters its callbacks first, then each row adds its handler. The identities are
// read here, so InitPropertyIDs must have run.
void cl_WinButton::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  int count = 0;
  st_PropertyRow const* rows = PropertyRows(count);
  for (int row = 0; row < count; ++row)
    RegisterChangePropertyCallback(map, *rows[row].m_pID, rows[row].m_Handler);
}

// Only the stored properties are written. Since the handlers stay off, face, caption and listeners
// are not touched by the defaults.
void cl_WinButton::WriteDefaultProperties() {
  int count = 0;
  st_PropertyRow const* rows = PropertyRows(count);
  for (int row = 0; row < count; ++row) {
    st_PropertyRow const& r = rows[row];
    switch (r.m_Kind) {
      case st_PropertyRow::EN_STRING:
        StoreString(*r.m_pID, "");
        break;
      case st_PropertyRow::EN_INT:
        StoreInt(*r.m_pID, r.m_Default);
        break;
      case st_PropertyRow::EN_FLOAT:
        StoreFloat(*r.m_pID, static_cast<float>(r.m_Default));
        break;
      case st_PropertyRow::EN_VECTOR: {
        // The vector row switches the callbacks off itself, because the integer, float and string
        // rows go through Store methods that do so and there is none for a vector alone.
        bool const callbacks = m_bUseCallbacks;
        m_bUseCallbacks = false;
        // One number fills the three channels: 255 becomes (255, 255, 255).
        float const channel = static_cast<float>(r.m_Default);
        drawcore::cl_VectorProperty::SetValueVector(
            *this, *r.m_pID, services::cl_Vector3(channel, channel, channel));
        m_bUseCallbacks = callbacks;
        break;
      }
    }
  }
}

// ---- quiet writes ----

void cl_WinButton::StoreInt(cl_PropertyID const* id, int value) {
  // The old flag is saved and put back, not simply set to true. If callbacks were already off for
  // a wider stretch of work, they stay off after this write. The other Store methods follow the
  // same pattern.
  bool const callbacks = m_bUseCallbacks;
  m_bUseCallbacks = false;
  SetValueInt(id, value);
  m_bUseCallbacks = callbacks;
}

void cl_WinButton::StoreFloat(cl_PropertyID const* id, float value) {
  bool const callbacks = m_bUseCallbacks;
  m_bUseCallbacks = false;
  SetValueFloat(id, value);
  m_bUseCallbacks = callbacks;
}

void cl_WinButton::StoreString(cl_PropertyID const* id, char const* value) {
  bool const callbacks = m_bUseCallbacks;
  m_bUseCallbacks = false;
  SetValueString(id, value);
  m_bUseCallbacks = callbacks;
}

// A colour is kept in two properties, a vector for red, green and blue and an integer for alpha.
// Both are written in one quiet stretch, so no handler runs between them and sees a new colour
// with an old alpha.
void cl_WinButton::StoreColor(cl_PropertyID const* rgb, cl_PropertyID const* alpha,
                              cl_WinColor const& colour) {
  bool const callbacks = m_bUseCallbacks;
  m_bUseCallbacks = false;
  drawcore::cl_VectorProperty::SetValueVector(
      *this, rgb,
      services::cl_Vector3(static_cast<float>(colour.GetRed()),
                           static_cast<float>(colour.GetGreen()),
                           static_cast<float>(colour.GetBlue())));
  SetValueInt(alpha, colour.GetAlpha());
  m_bUseCallbacks = callbacks;
}

// ---- handler families ----

namespace {

// States other than pressed and cursor over use the released colour, the same fallback as in
// PlacementIndex.
cl_PropertyID const* FaceColorID(EN_2DC_BUTTONSTATE state) {
  if (state == EN_BUTTON_PRESSED) return cl_WinButton::ms_pPCOLOR;
  if (state == EN_BUTTON_CURSOROVER) return cl_WinButton::ms_pCOCOLOR;
  return cl_WinButton::ms_pRCOLOR;
}

// The default case serves the released caption.
cl_PropertyID const* CaptionColorID(cl_WinButton::en_CaptionState state) {
  switch (state) {
    case cl_WinButton::EN_CAPTION_PRESSED:
      return cl_WinButton::ms_pPCAPTION_COLOR;
    case cl_WinButton::EN_CAPTION_CURSOROVER:
      return cl_WinButton::ms_pCOCAPTION_COLOR;
    case cl_WinButton::EN_CAPTION_FOCUS:
      return cl_WinButton::ms_pFCAPTION_COLOR;
    default:
      return cl_WinButton::ms_pRCAPTION_COLOR;
  }
}

}  // namespace

// False means that there is no face to change. An unchanged name returns true without setting the
// texture again, and a null value counts as an empty name.
bool cl_WinButton::ChangeFaceTexture(cl_Property const& property, EN_2DC_BUTTONSTATE state) {
  if (!m_spFace) return false;
  char const* value = property.GetValueString();
  kernel::cl_String const name(value ? value : "");
  kernel::cl_UnicodeString const& present =
      state == EN_BUTTON_PRESSED      ? m_spFace->GetPressedTextureName()
      : state == EN_BUTTON_CURSOROVER ? m_spFace->GetCursorOverTextureName()
                                      : m_spFace->GetReleasedTextureName();
  // The property's plain string is converted first, because the face keeps its texture names as
  // Unicode strings.
  if (kernel::cl_UnicodeString(name) == present) return true;
  cl_WinColor const noDelimiter = cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR;
  cl_WinColor const key = cl_WinConstants::DEFAULT_COLOR_KEY;
  int const neighbour = cl_WinConstants::NEIGHBOUR_ALPHA;
  // The face's textures take the texture mode of the button's background. ChangeTextureMode keeps
  // the two in step when the mode changes later.
  EN_2DC_TEXTUREMODE const mode = GetBackgroundTextureMode();
  if (state == EN_BUTTON_PRESSED)
    SetPressedTexture(name, mode, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);
  else if (state == EN_BUTTON_CURSOROVER)
    SetCursorOverTexture(name, mode, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);
  else
    SetReleasedTexture(name, mode, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);
  return true;
}

// The property passed in is not used: the vector is read from the button through the identity that
// belongs to the state. If it cannot be read, the colour stays and the change still counts as
// handled.
bool cl_WinButton::ChangeFaceColor(cl_Property const&, EN_2DC_BUTTONSTATE state) {
  if (!m_spFace) return false;
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(*this, FaceColorID(state), rgb)) return true;
  cl_WinColor const& present = GetColor(state);
  // The alpha of 0 is only a filler until the next statement puts in the present one. With a
  // present alpha of 128, a vector of (10.9, 20, 30) gives the colour 10, 20, 30 with alpha 128.
  cl_WinColor colour(WinButtonPropertiesChannel(rgb.x), WinButtonPropertiesChannel(rgb.y),
                     WinButtonPropertiesChannel(rgb.z), 0);
  colour.SetAlpha(present.GetAlpha());
  if (colour != present) SetFaceColor(state, colour);
  return true;
}

bool cl_WinButton::ChangeFaceAlpha(cl_Property const& property, EN_2DC_BUTTONSTATE state) {
  if (!m_spFace) return false;
  int alpha = 0;
  if (!property.GetValueInt(alpha)) return true;
  // This works on a copy of the whole colour, so red, green and blue keep their values when only
  // the alpha changes.
  cl_WinColor colour = GetColor(state);
  if (alpha == colour.GetAlpha()) return true;
  colour.SetAlpha(alpha);
  SetFaceColor(state, colour);
  return true;
}

// The part is 0 for the position and 1 for the alignment. The cursor-over alignment, for example,
// lands in entry 4 + 1 = 5.
bool cl_WinButton::ChangePlacement(cl_Property const& property, EN_2DC_BUTTONSTATE state,
                                   int part) {
  if (!m_spCaption) return false;
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  int& field = m_Placement[PlacementIndex(state) + part];
  // Leaving early on an equal value saves a layout, which could also resize the button.
  if (field == value) return true;
  field = value;
  // A placement for another state is only stored, since it does not affect what is shown now.
  if (GetButtonState() == state) CalcCaptionPosition();
  return true;
}

// Unlike the placement handlers this one does not need a caption: the colour is stored in the
// button and is there when the state is next coloured.
bool cl_WinButton::ChangeCaptionRgb(cl_Property const&, en_CaptionState state) {
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(*this, CaptionColorID(state), rgb)) return true;
  cl_WinColor colour(WinButtonPropertiesChannel(rgb.x), WinButtonPropertiesChannel(rgb.y),
                     WinButtonPropertiesChannel(rgb.z), 0);
  // The alpha has a property of its own, so the stored one is carried over before the comparison.
  // Otherwise the filler 0 would make an unchanged colour look new.
  colour.SetAlpha(m_CaptionColor[state].GetAlpha());
  if (colour == m_CaptionColor[state]) return true;
  // The 0 also replaces the state's stored fade, so a fade that should last has to be set after
  // the colour.
  SetCaptionColorOf(state, colour, 0.0f);
  // The released setter recolours the label at once, whatever the state. If the button is under
  // the cursor at that moment, this call brings the cursor-over colour back.
  if (state == EN_CAPTION_RELEASED || state == EN_CAPTION_CURSOROVER) UpdateCaptionColor();
  return true;
}

bool cl_WinButton::ChangeCaptionAlpha(cl_Property const& property, en_CaptionState state) {
  int alpha = 0;
  // An unreadable value and an unchanged one end the same way, with nothing touched and the change
  // reported as handled.
  if (!property.GetValueInt(alpha) || alpha == m_CaptionColor[state].GetAlpha()) return true;
  cl_WinColor colour = m_CaptionColor[state];
  colour.SetAlpha(alpha);
  // As with the other channels, the state's stored fade goes to 0 here.
  SetCaptionColorOf(state, colour, 0.0f);
  UpdateCaptionColor();
  return true;
}

bool cl_WinButton::ChangeCaptionFade(cl_Property const& property, en_CaptionState state) {
  float fade = 0.0f;
  if (!property.GetValueFloat(fade)) return true;
  // A value that compares unordered counts as a change.
  if (fade == m_CaptionFade[state]) return true;
  // The colour is handed back unchanged, because the setters take colour and fade together. It is
  // copied out first, so the call does not get a reference into the array it writes to. A
  // not-a-number fade is stored as well, and ColourCaption then changes the colour at once, since
  // its test for a fade above 0 fails.
  cl_WinColor const colour = m_CaptionColor[state];
  SetCaptionColorOf(state, colour, fade);
  return true;
}

// The sample names are kept in the cursor-over listener, so without one there is nowhere to put
// them and the result is false.
bool cl_WinButton::ChangeSound(cl_Property const& property, en_Sound kind) {
  if (!m_pCursorOver) return false;
  char const* value = property.GetValueString();
  kernel::cl_String const sample(value ? value : "");
  if (sample == m_pCursorOver->GetSound(kind)) return true;
  // The name is not checked against the sample folder here. That happens in the listener's Play
  // method each time the sound is due.
  SetSound(kind, sample.GetBuffer());
  return true;
}

// ---- the handlers ----

bool cl_WinButton::ChangeRTexture(cl_Property const& p) {
  return ChangeFaceTexture(p, EN_BUTTON_RELEASED);
}
// A callback receives nothing but the property, so each handler down to the sounds only adds the
// state, part or sound its family method needs.
bool cl_WinButton::ChangeCOTexture(cl_Property const& p) {
  return ChangeFaceTexture(p, EN_BUTTON_CURSOROVER);
}
bool cl_WinButton::ChangePTexture(cl_Property const& p) {
  return ChangeFaceTexture(p, EN_BUTTON_PRESSED);
}
bool cl_WinButton::ChangeRColor(cl_Property const& p) {
  return ChangeFaceColor(p, EN_BUTTON_RELEASED);
}
bool cl_WinButton::ChangeCOColor(cl_Property const& p) {
  return ChangeFaceColor(p, EN_BUTTON_CURSOROVER);
}
bool cl_WinButton::ChangePColor(cl_Property const& p) {
  return ChangeFaceColor(p, EN_BUTTON_PRESSED);
}
// The alpha handlers take the value from the property they are given, while the colour handlers
// above read a vector by its identity.
bool cl_WinButton::ChangeRColorA(cl_Property const& p) {
  return ChangeFaceAlpha(p, EN_BUTTON_RELEASED);
}
bool cl_WinButton::ChangeCOColorA(cl_Property const& p) {
  return ChangeFaceAlpha(p, EN_BUTTON_CURSOROVER);
}
bool cl_WinButton::ChangePColorA(cl_Property const& p) {
  return ChangeFaceAlpha(p, EN_BUTTON_PRESSED);
}
// The last argument picks the half of the pair: 0 is the position and 1 the alignment.
bool cl_WinButton::ChangeRCaptionPos(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_RELEASED, 0);
}
bool cl_WinButton::ChangeRCaptionAlign(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_RELEASED, 1);
}
bool cl_WinButton::ChangeCOCaptionPos(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_CURSOROVER, 0);
}
bool cl_WinButton::ChangeCOCaptionAlign(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_CURSOROVER, 1);
}
bool cl_WinButton::ChangePCaptionPos(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_PRESSED, 0);
}
bool cl_WinButton::ChangePCaptionAlign(cl_Property const& p) {
  return ChangePlacement(p, EN_BUTTON_PRESSED, 1);
}
bool cl_WinButton::ChangeRCaptionColor(cl_Property const& p) {
  return ChangeCaptionRgb(p, EN_CAPTION_RELEASED);
}
bool cl_WinButton::ChangeCOCaptionColor(cl_Property const& p) {
  return ChangeCaptionRgb(p, EN_CAPTION_CURSOROVER);
}
bool cl_WinButton::ChangePCaptionColor(cl_Property const& p) {
  return ChangeCaptionRgb(p, EN_CAPTION_PRESSED);
}
// Focus has a caption colour and a fade, but no texture, face colour or placement of its own.
bool cl_WinButton::ChangeFCaptionColor(cl_Property const& p) {
  return ChangeCaptionRgb(p, EN_CAPTION_FOCUS);
}
bool cl_WinButton::ChangeRCaptionColorA(cl_Property const& p) {
  return ChangeCaptionAlpha(p, EN_CAPTION_RELEASED);
}
bool cl_WinButton::ChangeCOCaptionColorA(cl_Property const& p) {
  return ChangeCaptionAlpha(p, EN_CAPTION_CURSOROVER);
}
bool cl_WinButton::ChangePCaptionColorA(cl_Property const& p) {
  return ChangeCaptionAlpha(p, EN_CAPTION_PRESSED);
}
bool cl_WinButton::ChangeFCaptionColorA(cl_Property const& p) {
  return ChangeCaptionAlpha(p, EN_CAPTION_FOCUS);
}
bool cl_WinButton::ChangeRCaptionFade(cl_Property const& p) {
  return ChangeCaptionFade(p, EN_CAPTION_RELEASED);
}
bool cl_WinButton::ChangeCOCaptionFade(cl_Property const& p) {
  return ChangeCaptionFade(p, EN_CAPTION_CURSOROVER);
}
bool cl_WinButton::ChangePCaptionFade(cl_Property const& p) {
  return ChangeCaptionFade(p, EN_CAPTION_PRESSED);
}
bool cl_WinButton::ChangeFCaptionFade(cl_Property const& p) {
  return ChangeCaptionFade(p, EN_CAPTION_FOCUS);
}
bool cl_WinButton::ChangePressedSound(cl_Property const& p) {
  return ChangeSound(p, EN_SOUND_PRESSED);
}
bool cl_WinButton::ChangeReleasedSound(cl_Property const& p) {
  return ChangeSound(p, EN_SOUND_RELEASED);
}
bool cl_WinButton::ChangeCursorMoveInSound(cl_Property const& p) {
  return ChangeSound(p, EN_SOUND_MOVEIN);
}
bool cl_WinButton::ChangeCursorMoveOutSound(cl_Property const& p) {
  return ChangeSound(p, EN_SOUND_MOVEOUT);
}

bool cl_WinButton::ChangeRemainPressed(cl_Property const& property) {
  if (!m_spFace) return false;
  int value = 0;
  // Only positive values switch it on, so 0 and -1 both mean off. The setter is called only for a
  // real change.
  if (property.GetValueInt(value) && (value > 0) != m_spFace->GetRemainPressed())
    m_spFace->SetRemainPressed(value > 0);
  return true;
}

bool cl_WinButton::ChangeState(cl_Property const& property) {
  if (!m_spFace) return false;
  int value = 0;
  // An unreadable value or the present state ends here, before any layout or colouring.
  if (!property.GetValueInt(value) || value == GetButtonState()) return true;
  // The state has to be set before the two calls below, because both choose their placement or
  // colour by the present state.
  if (cl_WinSimpleButton::cl_ButtonStateModel* model = m_spFace->GetStateModel())
    model->SetState(static_cast<EN_2DC_BUTTONSTATE>(value), false);
  CalcCaptionPosition();
  UpdateCaptionColor();
  return true;
}

bool cl_WinButton::ChangeCaption(cl_Property const& property) {
  // A caption can be changed through the property only once SetCaption has created the label.
  if (!m_spCaption) return false;
  char const* value = property.GetValueString();
  kernel::cl_UnicodeString const text(value ? value : "");
  // SetCaption stores the position and alignment it is given for the present state, and here it
  // gets the released pair.
  if (text != m_spCaption->GetText()) SetCaption(text, m_Placement[0], m_Placement[1]);
  return true;
}

bool cl_WinButton::ChangeBResize(cl_Property const& property) {
  int value = 0;
  // Any value other than 0 switches fitting on, negative ones included. Only the flag changes
  // here; the button takes its new size the next time the caption is laid out or the subwindows
  // are resized.
  if (property.GetValueInt(value)) m_ResizeToFit = value != 0;
  return true;
}

bool cl_WinButton::ChangeCaptionLinefeed(cl_Property const& property) {
  int value = 0;
  // Without a caption the value is ignored, but unlike in ChangeCaption the result is still true.
  if (m_spCaption && property.GetValueInt(value) && (value != 0) != m_spCaption->UsesLineFeed())
    m_spCaption->UseLineFeed(value != 0);
  return true;
}

bool cl_WinButton::ChangePlaySound(cl_Property const& property) {
  int value = 0;
  // As with REMAINPRESSED, only values above 0 count as on.
  if (property.GetValueInt(value) && (value > 0) != m_PlaySounds) SetPlaySounds(value > 0);
  return true;
}

bool cl_WinButton::ChangeTextureMode(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value) || value == GetBackgroundTextureMode()) return true;
  auto const mode = static_cast<EN_2DC_TEXTUREMODE>(value);
  // The button's own mode is set even without a face, and ChangeFaceTexture uses it for textures
  // set later.
  SetBackgroundTextureMode(mode);
  if (m_spFace) {
    // All three face states get the same mode, so the look does not change between released,
    // pressed and cursor over.
    m_spFace->SetReleasedTextureMode(mode);
    m_spFace->SetPressedTextureMode(mode);
    m_spFace->SetCursorOverTextureMode(mode);
  }
  return true;
}

}  // namespace yarvo::playcore
