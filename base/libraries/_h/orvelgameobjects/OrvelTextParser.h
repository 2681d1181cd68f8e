// The game's text parser, installed into the text system by the text-system module: it expands
// the game's command language of a resolved text (speech quotes, substitutions of names, numbers
// and dates, format commands for the label, emotions and fade-out, comments) into a
// cl_OrvelTextObject, and maps spoken labels to the speech samples of their speakers' voices.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/TextSystem.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_OrvelTextObject;
class cl_Sim;
// 1 male, 0 female, as the character system keeps it.
using en_Gender = int32_t;

class cl_OrvelTextParser : public playcore::i_TextSystemParser {
  YARVO_DECLARE_CLASS()

 public:
  using t_Params = std::vector<services::cl_Variant>;
  // `index` is the command's number less one: a zero-based index into the parameters.
  using fn_Substitution = bool (*)(kernel::cl_UnicodeString& result, t_Params& params, int index);
  using fn_Format = bool (*)(kernel::cl_UnicodeString& result, int number,
                             kernel::cl_UnicodeString& bracketParam, cl_OrvelTextObject* textObject,
                             bool apply);

  static constexpr int kSubstitutionCount = 30;
  static constexpr int kFormatCount = 10;
  // Characters the game's fonts draw as symbols.
  static constexpr char16_t kMoneySymbol = 2002;
  static constexpr char16_t kOpenBracketSymbol = 2008;
  static constexpr char16_t kCloseBracketSymbol = 2009;
  static constexpr char16_t kFirstDynastySymbol = 2029;
  static constexpr char16_t kLevelSymbolBase = 2045;

  // Builds the command tables, reads the dialog speed and the speakers of the table "Sound".
  cl_OrvelTextParser();
  ~cl_OrvelTextParser() override;
  char const* NameOfClass() const override { return "cl_OrvelTextParser"; }
  char const* NameOfBaseClass() const override { return "i_TextSystemParser"; }

  // Rewrites `text` in place and describes it as a new text object; null when a comment command
  // fails (a text ending in "/").
  cl_SmartPointer<playcore::i_TextObject> ParseText(kernel::cl_UnicodeString& text, bool substitute,
                                                    bool format, bool direct,
                                                    t_Params& params) override;

  float GetDialogSpeed() const { return m_fDialogSpeed; }

  // ---- speech samples ----
  // Stores the sample of the text object's sound label for the speaker; false for no text
  // object or when there is no sample.
  static bool ParseSoundLabel(playcore::i_TextObject* textObject, cl_OrvelObject* speaker);
  static bool ParseSoundLabel(char const* soundLabel, kernel::cl_String& sampleName,
                              cl_OrvelObject* speaker);
  // The sample of a spoken label in the voice its speaker type asks for.
  static bool GetSample(char const* soundLabel, kernel::cl_String& sampleName,
                        cl_OrvelObject* speaker);
  // "speech/<voice>/<label>.ogg", at most 128 characters.
  static bool BuildSampleName(char const* soundLabel, char const* voice,
                              kernel::cl_String& sampleName);
  static bool GetVoice(cl_OrvelObject* object, char const* prefix, int count,
                       kernel::cl_String& voice);
  static bool GetMaleVoice(cl_OrvelObject* object, kernel::cl_String& voice) {
    return GetVoice(object, "M", 3, voice);
  }
  static bool GetFemaleVoice(cl_OrvelObject* object, kernel::cl_String& voice) {
    return GetVoice(object, "F", 3, voice);
  }
  static bool CheckGender(cl_OrvelObject* object, en_Gender gender);
  static bool CheckOlder(cl_OrvelObject* object, int years);
  // The speaker type of a sound label, 0 when the table names none.
  static int GetSpeakerType(char const* soundLabel);

  // ---- parameter readers (false out of range or of another type) ----
  static bool GetInt(t_Params& params, int index, int& value);
  static bool GetFloat(t_Params& params, int index, float& value);
  static bool GetString(t_Params& params, int index, kernel::cl_String& value);
  static bool GetUnicodeString(t_Params& params, int index, kernel::cl_UnicodeString& value);
  // The object of the identifier in the parameter; null with a log line when it is no integer.
  static cl_Sim* SubstSim(t_Params& params, int index, char const* command);
  static cl_OrvelObject* SubstOrvelObject(t_Params& params, int index, char const* command);

  // ---- substitution handlers, in table order ----
  static bool SubstBeginSpeak(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstEndSpeak(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstLabel(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstName(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstNumber(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstInt(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstMoneySymbol(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstTime(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstDate(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimNameGenitive(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimName(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimClass(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimTitle(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimOffice(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimNobility(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimProfession(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstString(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstBuildingDesc(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstBuildingName(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstBuildingType(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstDynastyName(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstTimeValue(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstFloat(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimForeName(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimForeNameGenetive(kernel::cl_UnicodeString& result, t_Params& params,
                                       int index);
  static bool SubstSimFullDesc(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimFullDescGenetive(kernel::cl_UnicodeString& result, t_Params& params,
                                       int index);
  static bool SubstDynastySymbol(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstPercent(kernel::cl_UnicodeString& result, t_Params& params, int index);
  static bool SubstSimLevel(kernel::cl_UnicodeString& result, t_Params& params, int index);

  // ---- format handlers, in table order ----
  static bool FormatAlignCenter(kernel::cl_UnicodeString& result, int number,
                                kernel::cl_UnicodeString& bracketParam,
                                cl_OrvelTextObject* textObject, bool apply);
  static bool FormatAlignLeft(kernel::cl_UnicodeString& result, int number,
                              kernel::cl_UnicodeString& bracketParam,
                              cl_OrvelTextObject* textObject, bool apply);
  static bool FormatAlignRight(kernel::cl_UnicodeString& result, int number,
                               kernel::cl_UnicodeString& bracketParam,
                               cl_OrvelTextObject* textObject, bool apply);
  static bool FormatTab(kernel::cl_UnicodeString& result, int number,
                        kernel::cl_UnicodeString& bracketParam, cl_OrvelTextObject* textObject,
                        bool apply);
  static bool FormatLeftMargin(kernel::cl_UnicodeString& result, int number,
                               kernel::cl_UnicodeString& bracketParam,
                               cl_OrvelTextObject* textObject, bool apply);
  static bool FormatRightMargin(kernel::cl_UnicodeString& result, int number,
                                kernel::cl_UnicodeString& bracketParam,
                                cl_OrvelTextObject* textObject, bool apply);
  static bool FormatFont(kernel::cl_UnicodeString& result, int number,
                         kernel::cl_UnicodeString& bracketParam, cl_OrvelTextObject* textObject,
                         bool apply);
  static bool FormatFontColor(kernel::cl_UnicodeString& result, int number,
                              kernel::cl_UnicodeString& bracketParam,
                              cl_OrvelTextObject* textObject, bool apply);
  static bool FormatSymbol(kernel::cl_UnicodeString& result, int number,
                           kernel::cl_UnicodeString& bracketParam, cl_OrvelTextObject* textObject,
                           bool apply);
  static bool FormatLabelBackground(kernel::cl_UnicodeString& result, int number,
                                    kernel::cl_UnicodeString& bracketParam,
                                    cl_OrvelTextObject* textObject, bool apply);

  // True when the screen is narrower than the window manager's default width.
  static bool m_ScaleResolution;
  // Lower-case hash of a sound label to its speaker type (1 to 21), from the table "Sound".
  static std::map<int, int> m_Speakers;
  // The text position of the format or direct command being processed.
  static int m_CurrentTextIdx;

 private:
  cl_OrvelTextParser(cl_OrvelTextParser const&) = delete;
  cl_OrvelTextParser& operator=(cl_OrvelTextParser const&) = delete;

  // The simple substitution that runs once over the whole text before the walk.
  static void SimpleSubstitution(kernel::cl_UnicodeString& text);
  // The commands at `pos`: each leaves `pos` on the last character it produced (or one before
  // the place it emptied).
  bool ParseSubstitution(kernel::cl_UnicodeString& text, int& pos, t_Params& params);
  bool ParseFormat(kernel::cl_UnicodeString& text, int& pos, cl_OrvelTextObject* textObject,
                   bool apply);
  bool ParseDirect(kernel::cl_UnicodeString& text, int& pos, cl_OrvelTextObject* textObject);
  static bool ParseComment(kernel::cl_UnicodeString& text, int& pos);
  // The seconds of dialog per character that "#E" uses: the session's value while a world runs.
  float EmotionDialogSpeed() const;

  std::vector<fn_Substitution> m_SubstitutionHandlers;
  std::vector<kernel::cl_String> m_SubstitutionNames;
  int m_iSubstitutionCount = 0;
  std::vector<fn_Format> m_FormatHandlers;
  std::vector<kernel::cl_String> m_FormatNames;
  int m_iFormatCount = 0;
  float m_fDialogSpeed = 0.05f;
};

}  // namespace yarvo::orvelgameobjects
