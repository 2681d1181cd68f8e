#include "orvelgameobjects/OrvelTextParser.h"

#include "orvelgameobjects/OrvelTextObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelTextParser, playcore::i_TextSystemParser, 0)

bool cl_OrvelTextParser::m_ScaleResolution = false;
std::map<int, int> cl_OrvelTextParser::m_Speakers;
int cl_OrvelTextParser::m_CurrentTextIdx = 0;

cl_OrvelTextParser::cl_OrvelTextParser() = default;
cl_OrvelTextParser::~cl_OrvelTextParser() = default;

cl_SmartPointer<playcore::i_TextObject> cl_OrvelTextParser::ParseText(kernel::cl_UnicodeString& text, bool, bool,
                                                                      bool, t_Params&) {
  cl_SmartPointer<cl_OrvelTextObject> object = new cl_OrvelTextObject();
  object->SetLocalizedText(text);
  return object;
}

bool cl_OrvelTextParser::ParseSoundLabel(playcore::i_TextObject*, cl_OrvelObject*) { return false; }
bool cl_OrvelTextParser::ParseSoundLabel(char const*, kernel::cl_String&, cl_OrvelObject*) { return false; }
bool cl_OrvelTextParser::GetSample(char const*, kernel::cl_String&, cl_OrvelObject*) { return false; }
bool cl_OrvelTextParser::BuildSampleName(char const*, char const*, kernel::cl_String&) { return false; }
bool cl_OrvelTextParser::GetVoice(cl_OrvelObject*, char const*, int, kernel::cl_String&) { return false; }
bool cl_OrvelTextParser::CheckGender(cl_OrvelObject*, en_Gender) { return false; }
bool cl_OrvelTextParser::CheckOlder(cl_OrvelObject*, int) { return false; }
int cl_OrvelTextParser::GetSpeakerType(char const*) { return 0; }
bool cl_OrvelTextParser::GetInt(t_Params&, int, int&) { return false; }
bool cl_OrvelTextParser::GetFloat(t_Params&, int, float&) { return false; }
bool cl_OrvelTextParser::GetString(t_Params&, int, kernel::cl_String&) { return false; }
bool cl_OrvelTextParser::GetUnicodeString(t_Params&, int, kernel::cl_UnicodeString&) { return false; }
cl_Sim* cl_OrvelTextParser::SubstSim(t_Params&, int, char const*) { return nullptr; }
cl_OrvelObject* cl_OrvelTextParser::SubstOrvelObject(t_Params&, int, char const*) { return nullptr; }
bool cl_OrvelTextParser::SubstBeginSpeak(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstEndSpeak(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstLabel(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstName(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstNumber(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstInt(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstMoneySymbol(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstTime(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstDate(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimNameGenitive(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimName(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimClass(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimTitle(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimOffice(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimNobility(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimProfession(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstString(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstBuildingDesc(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstBuildingName(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstBuildingType(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstDynastyName(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstTimeValue(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstFloat(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimForeName(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimForeNameGenetive(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimFullDesc(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimFullDescGenetive(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstDynastySymbol(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstPercent(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::SubstSimLevel(kernel::cl_UnicodeString&, t_Params&, int) { return false; }
bool cl_OrvelTextParser::FormatAlignCenter(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatAlignLeft(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatAlignRight(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatTab(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatLeftMargin(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatRightMargin(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatFont(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatFontColor(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatSymbol(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
bool cl_OrvelTextParser::FormatLabelBackground(kernel::cl_UnicodeString&, int, kernel::cl_UnicodeString&, cl_OrvelTextObject*, bool) {
  return false;
}
void cl_OrvelTextParser::SimpleSubstitution(kernel::cl_UnicodeString&) {}
bool cl_OrvelTextParser::ParseSubstitution(kernel::cl_UnicodeString&, int&, t_Params&) { return true; }
bool cl_OrvelTextParser::ParseFormat(kernel::cl_UnicodeString&, int&, cl_OrvelTextObject*, bool) { return true; }
bool cl_OrvelTextParser::ParseDirect(kernel::cl_UnicodeString&, int&, cl_OrvelTextObject*) { return true; }
bool cl_OrvelTextParser::ParseComment(kernel::cl_UnicodeString&, int&) { return true; }
float cl_OrvelTextParser::EmotionDialogSpeed() const { return m_fDialogSpeed; }

}  // namespace yarvo::orvelgameobjects
