/*
 * Turns raw text with embedded commands into display text plus a text object holding formatting,
 * emotes and fade-out time, and picks the speech sample for a sound label. ParseText runs
 * SimpleSubstitution for the plain escapes, then walks the text once, handing "%", "$", "#" and
 * "/" to their own parse methods. These edit the text in place and move the shared position so
 * that inserted text is not read again. Handlers may request further labels, which leads back into
 * ParseText; s_ParseDepth bounds that. The constructor fills the command tables and speaker map
 * the rest relies on.
 */
#include "orvelgameobjects/OrvelTextParser.h"

#include <cstdio>
#include <string>

#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Game.h"
#include "playcore/SimulationController.h"
#include "playcore/WindowManager.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelTextParser, playcore::i_TextSystemParser, 0)

bool cl_OrvelTextParser::m_ScaleResolution = false;
// Speaker type by the lower-case hash of a sound label. The constructor fills it and
// GetSpeakerType reads it, so both must build the key the same way.
std::map<int, int> cl_OrvelTextParser::m_Speakers;
// Position of the format or direct command being handled. It is static because the handlers are
// plain functions without access to a parser object; FormatFontColor reads it from here.
int cl_OrvelTextParser::m_CurrentTextIdx = 0;

namespace {

using kernel::cl_String;
using kernel::cl_UnicodeString;
using t_Params = cl_OrvelTextParser::t_Params;

constexpr char const* kDashes = "-----------------------------------";
// Labels made inside labels ("%nl", the quotes, a sim's full description) stop this deep: a
// label that names itself would otherwise never end.
constexpr int kMaxLabelDepth = 8;
// Includes the closing zero, so a sample path is cut after 127 characters.
constexpr int kSampleNameSize = 128;

// Number of ParseText calls now running inside one another. ParseText raises and lowers it;
// LabelText and QuoteOf compare it with the limit.
int s_ParseDepth = 0;

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

std::string Utf8(cl_UnicodeString const& text) { return text.ToUtf8().GetBuffer(); }

// Looked up anew on each call, so callers have to cope with null whenever the core or the world
// node does not exist.
cl_OrvelWorld* World() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
              : nullptr;
}

bool DebugMode() {
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::FindInstance();
  return texts && texts->IsDebugMode();
}

// The text of a text string made with the parameters, parsed by the installed parser; false
// without a parser or too deep inside other labels.
bool LabelText(char const* source, t_Params& params, cl_UnicodeString& out) {
  // Emptied before the first check, so after a failure the caller holds an empty text and not an
  // older one. This is also why callers that join several labels need a separate variable for each
  // part.
  out.Empty();
  if (!source) return false;
  // The depth is raised in ParseText and not here: with eight parses running, a ninth is refused
  // and the log names the label that was asked for.
  if (s_ParseDepth >= kMaxLabelDepth) {
    Log()->LogError("@TextSystem Error at Label %s, labels nested deeper than %d", source,
                    kMaxLabelDepth);
    return false;
  }
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  if (!texts->GetParser()) return false;
  return texts->MakeText(out, source, nullptr, params);
}

// For labels without parameters of their own; a numbered command such as "%1s" inside one finds an
// empty list and fails.
bool LabelText(char const* source, cl_UnicodeString& out) {
  t_Params none;
  return LabelText(source, none, out);
}

// Unicode text as a parameter: inserted by "%<n>s" of a label, never parsed again.
services::cl_Variant Text(cl_UnicodeString const& text) { return services::cl_Variant(text); }

// Two is the least width, not the most: 7 gives "07" and 123 stays "123".
cl_UnicodeString TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%02d", value);
  return cl_UnicodeString(buffer);
}

// The number with a separator before every third digit from the right.
cl_UnicodeString Thousands(int value) {
  // Stays empty when the label yields no text, and the digits then come out ungrouped.
  cl_UnicodeString separator;
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::FindInstance();
  char const* language = texts ? texts->GetLanguage() : nullptr;
  if (language && std::string(language) == "german") {
    separator = ".";
  } else {
    LabelText("@LNumberPoint", separator);
  }
  // The digits may start with a minus sign, which `first` keeps from getting a separator right
  // behind it: "-123" has length 4, so the loop starts at 1, and 1 > 1 fails.
  std::string const digits = std::to_string(value);
  cl_UnicodeString result(digits.c_str());
  int const first = value < 0 ? 1 : 0;
  // Going from right to left keeps the places still to come valid after an insertion: 1234567 is
  // split at 4, then at 1, and with "." becomes 1.234.567.
  for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3)
    result.Insert(at, separator);
  return result;
}

// The minus sign counts at every place of the number, not just in front. "1-2" is therefore taken
// whole and read as 1; the rebuilt command then differs from the written one and ReplaceAt leaves
// the text alone.
bool IsCommandNumberChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-'; }

// The command's number from `from` on: its value and how many characters it takes.
int ReadNumber(cl_UnicodeString const& text, int from, int& length) {
  length = 0;
  int const size = text.GetLength();
  while (from + length < size && IsCommandNumberChar(text[from + length])) ++length;
  // No digits is not an error: the number is 0 with length 0. For a substitution that becomes
  // parameter index -1, which the parameter getters refuse, while commands without parameters work
  // as they are.
  if (length == 0) return 0;
  std::string digits;
  for (int i = 0; i < length; ++i) digits += static_cast<char>(text[from + i]);
  return std::atoi(digits.c_str());
}

// The index of the first name (in table order) that the text continues with at `from`.
int MatchName(cl_UnicodeString const& text, int from, std::vector<cl_String> const& names) {
  // The first hit wins, so a name that begins with an earlier entry could not be reached: a new
  // "nx" behind "n" would be read as "n". Case counts here, which keeps "Sn" and "SN" apart.
  int const size = text.GetLength();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    cl_String const& name = names[static_cast<std::size_t>(i)];
    int const length = name.GetLength();
    if (length == 0 || from + length > size) continue;
    bool same = true;
    // The detour over unsigned char keeps a byte above 127 from turning into a negative number and
    // then into a wrong character.
    for (int k = 0; k < length && same; ++k)
      same = text[from + k] == static_cast<char16_t>(static_cast<unsigned char>(name[k]));
    if (same) return i;
  }
  return -1;
}

// The bracketed parameter at `from`: true with everything up to the first "]" (empty without a
// "["), false when the text ends before the "]".
bool ReadBracket(cl_UnicodeString const& text, int from, cl_UnicodeString& param) {
  // Emptied first, so the caller sees the same empty parameter for a command without brackets and
  // for one whose "]" is missing; only the return value tells them apart.
  param.Empty();
  if (from >= text.GetLength() || text[from] != u'[') return true;
  // The first "]" ends the parameter; brackets do not nest.
  int const close = text.Find(from + 1, u']');
  if (close < 0) {
    Log()->LogError("@TextSystem Error at Post Command Param, enclosing ] missing, $S");
    return false;
  }
  param = text.Mid(from + 1, close - from - 1);
  return true;
}

// Folds A to Z only. Umlauts and other letters have to match exactly.
char16_t FoldAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Replaces the command at `pos` by `result` when its rebuilt text stands exactly there (compared
// without regard to case). A command written otherwise (a leading zero, a "+") is left alone,
// as is everything else of the text: a name inserted earlier may hold the same letters.
bool ReplaceAt(cl_UnicodeString& text, int pos, cl_UnicodeString const& command,
               cl_UnicodeString const& result) {
  int const length = command.GetLength();
  if (pos + length > text.GetLength()) return false;
  // The whole command is compared before the text is touched, so a false result means an unchanged
  // text.
  for (int i = 0; i < length; ++i) {
    if (FoldAscii(text[pos + i]) != FoldAscii(command[i])) return false;
  }
  text.Delete(pos, length);
  if (!result.IsEmpty()) text.Insert(pos, result);
  return true;
}

cl_UnicodeString Rebuild(char sign, int number, cl_String const& letters,
                         cl_UnicodeString const& param) {
  cl_UnicodeString command;
  command += static_cast<char16_t>(sign);
  // A number of 0 is left out, because a command written without one also reads as 0. "%s" is
  // rebuilt as "%s", while a written "%0s" does not match and stays in the text.
  if (number != 0) command += cl_UnicodeString(std::to_string(number).c_str());
  command += cl_UnicodeString(letters);
  if (!param.IsEmpty()) {
    command += u'[';
    command += param;
    command += u']';
  }
  return command;
}

// `number` is the one written in the text, counted from 1, so handlers pass index + 1. With 2 and
// "SN" the line reads "%2SN".
void LogCommandError(int number, char const* letters, char const* what) {
  Log()->LogError("@Textsystem Error at Substitutioncommand %%%i%s, %s", number, letters, what);
}

void LogParameterError(int number, char const* letters, char const* needed) {
  Log()->LogError("@Textsystem Error at Substitutioncommand %%%i%s, false Parameter at Idx %i. %s",
                  number, letters, number, needed);
}

constexpr char const* kNoSim = "false ObjectID or Sim does not exist";
constexpr char const* kNoBuilding = "false ObjectID or Building does not exist";

// The first character of a quote label's text; the default quote when there is none.
char16_t QuoteOf(char const* source) {
  cl_UnicodeString quote;
  // The depth test in front spares the error line LabelText would log at the limit: a quote that
  // cannot be looked up there just becomes the default one.
  if (s_ParseDepth < kMaxLabelDepth && LabelText(source, quote) && !quote.IsEmpty())
    return quote[0];
  return u'"';
}

// Accepts null, so the result of a failed cast can be passed straight in and one null test at the
// end covers both a missing sim and a missing character.
cl_CharacterSystem* CharacterOf(cl_Sim* sim) { return sim ? sim->GetCharacterSystem() : nullptr; }

bool IsMale(cl_Sim* sim) {
  cl_CharacterSystem* character = CharacterOf(sim);
  return character && character->GetGender() == 1;
}

// The sim named by parameter `index` without any log line: for commands whose parameter may
// also be a label.
cl_Sim* SimIfAny(t_Params& params, int index) {
  int id = 0;
  if (!cl_OrvelTextParser::GetInt(params, index, id)) return nullptr;
  cl_OrvelWorld* world = World();
  return world ? yarvo::DynamicCast<cl_Sim>(world->GetSimByID(id, true)) : nullptr;
}

// A label string in parameter `index`, resolved with the parameters.
bool LabelParameter(cl_UnicodeString& result, t_Params& params, int index) {
  cl_String label;
  if (!cl_OrvelTextParser::GetString(params, index, label)) return false;
  // The label's own result is dropped on purpose of the contract: true says that the parameter was
  // a string, and the text may still be empty.
  LabelText(label.GetBuffer(), params, result);
  return true;
}

}  // namespace

// ---- construction

cl_OrvelTextParser::cl_OrvelTextParser() {
  struct st_Substitution {
    char const* m_Name;
    fn_Substitution m_Handler;
  };
  // The array bound ties the table to the class constant. One entry too many does not compile; one
  // too few leaves a null name at the end, so table and constant change together.
  static st_Substitution const substitutions[kSubstitutionCount] = {
      {">", &SubstBeginSpeak},
      {"<", &SubstEndSpeak},
      {"l", &SubstLabel},
      {"NAME", &SubstName},
      {"n", &SubstNumber},
      {"i", &SubstInt},
      {"t", &SubstMoneySymbol},
      {"c", &SubstTime},
      {"j", &SubstDate},
      {"Sn", &SubstSimNameGenitive},
      {"SN", &SubstSimName},
      {"SK", &SubstSimClass},
      {"ST", &SubstSimTitle},
      {"SA", &SubstSimOffice},
      {"SD", &SubstSimNobility},
      {"SB", &SubstSimProfession},
      {"s", &SubstString},
      {"GG", &SubstBuildingDesc},
      {"GN", &SubstBuildingName},
      {"GT", &SubstBuildingType},
      {"DN", &SubstDynastyName},
      {"z", &SubstTimeValue},
      {"f", &SubstFloat},
      {"SV", &SubstSimForeName},
      {"Sv", &SubstSimForeNameGenetive},
      {"SZ", &SubstSimFullDesc},
      {"Sz", &SubstSimFullDescGenetive},
      {"DS", &SubstDynastySymbol},
      {"%", &SubstPercent},
      {"SL", &SubstSimLevel},
  };
  struct st_Format {
    char const* m_Name;
    fn_Format m_Handler;
  };
  static st_Format const formats[kFormatCount] = {
      {"Z", &FormatAlignCenter}, {"L", &FormatAlignLeft},
      {"R", &FormatAlignRight},  {"T", &FormatTab},
      {">", &FormatLeftMargin},  {"<", &FormatRightMargin},
      {"F", &FormatFont},        {"C", &FormatFontColor},
      {"S", &FormatSymbol},      {"B", &FormatLabelBackground},
  };
  // Names and handlers are pushed side by side, so the index MatchName finds in the one list picks
  // the handler in the other.
  for (st_Substitution const& entry : substitutions) {
    m_SubstitutionNames.emplace_back(entry.m_Name);
    m_SubstitutionHandlers.push_back(entry.m_Handler);
  }
  m_iSubstitutionCount = kSubstitutionCount;
  for (st_Format const& entry : formats) {
    m_FormatNames.emplace_back(entry.m_Name);
    m_FormatHandlers.push_back(entry.m_Handler);
  }
  m_iFormatCount = kFormatCount;

  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance();
  // True only on screens narrower than the default width. The value is shared by all parsers and
  // set again by each one constructed; margins and label backgrounds use it.
  m_ScaleResolution = windows && windows->GetScreenWidth() < windows->GetDefaultScreenWidth();

  if (playcore::i_Game* game = Game())
    m_fDialogSpeed = game->GetSettingFloat("GUI", "DialogSpeed", 0.05f);

  // The table of this database: speakers of an earlier one do not linger.
  m_Speakers.clear();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Sound") : nullptr;
  // Without the table or one of its columns the speaker map stays empty. GetSpeakerType then
  // answers 0 for each label and GetSample finds no sample.
  if (!table) return;
  int const labelColumn = table->GetRecordDesc().GetEntryID("label");
  int const speakerColumn = table->GetRecordDesc().GetEntryID("speaker");
  if (labelColumn < 0 || speakerColumn < 0) return;
  for (services::cl_Record const* record = table->GetNextRecord(-1); record;
       record = table->GetNextRecord(record->GetID())) {
    char const* label = record->GetString(labelColumn);
    if (!label) continue;
    // The key ignores case. When two records share a label, emplace keeps the first one in table
    // order.
    int const key = static_cast<int>(cl_String::CalcHashCodeLowerCase(label));
    m_Speakers.emplace(key, record->GetInt(speakerColumn));
  }
}

cl_OrvelTextParser::~cl_OrvelTextParser() = default;

// ---- the walk

cl_SmartPointer<playcore::i_TextObject> cl_OrvelTextParser::ParseText(cl_UnicodeString& text,
                                                                      bool substitute, bool format,
                                                                      bool direct,
                                                                      t_Params& params) {
  // Lowers the depth on every way out, also on the early return for a failed comment. A count left
  // too high would in time block all labels.
  struct st_Depth {
    st_Depth() { ++s_ParseDepth; }
    ~st_Depth() { --s_ParseDepth; }
  } depth;
  cl_SmartPointer<cl_OrvelTextObject> object = new cl_OrvelTextObject();
  // Has to come before the walk, which would report escapes such as "$N" as unknown commands.
  SimpleSubstitution(text);
  // The length is read anew in each round because commands change it. A parse method leaves `pos`
  // on the last character of what it put in, or one before the command when nothing remains, so
  // the ++pos lands on the first unread character. At the start of the text that may be -1 for a
  // moment.
  for (int pos = 0; pos < text.GetLength(); ++pos) {
    // Kept for the log lines, since the parse methods move `pos`.
    int const at = pos;
    switch (text[pos]) {
      case u'#':
        if (direct && !ParseDirect(text, pos, object)) {
          Log()->LogError("@TextSystem Error at Direct %s, %s\n%s", Utf8(text).c_str(),
                          Utf8(text.Mid(at)).c_str(), kDashes);
        }
        break;
      case u'$':
        // Called with `format` off as well, because the tab and symbol commands put characters
        // into the text. The commands that only set formatting return false then and stay in the
        // text, and the result is not logged.
        ParseFormat(text, pos, object, format);
        break;
      case u'%':
        if (substitute && !ParseSubstitution(text, pos, params)) {
          Log()->LogError("@TextSystem Error at Substitution %s, %s\n%s", Utf8(text).c_str(),
                          Utf8(text.Mid(at)).c_str(), kDashes);
        }
        break;
      case u'/':
        if (!ParseComment(text, pos)) {
          Log()->LogError("@TextSystem Error at Comment %s, %s\n%s", Utf8(text).c_str(),
                          Utf8(text.Mid(at)).c_str(), kDashes);
          // ParseComment fails only for a "/" that is the last character of the text; the caller
          // gets no object then.
          return nullptr;
        }
        break;
      default:
        break;
    }
  }
  // The object takes the text after the edits; the caller's own text has been changed the same
  // way.
  object->SetLocalizedText(text);
  return object;
}

void cl_OrvelTextParser::SimpleSubstitution(cl_UnicodeString& text) {
  // Reads from `text` and writes to `out`, so what is put in is not looked at again and the
  // positions in `text` stay valid. `size` can be fixed for the same reason.
  int const size = text.GetLength();
  auto at = [&](int i) -> char16_t { return i < size ? text[i] : char16_t(0); };
  cl_UnicodeString out;
  int i = 0;
  while (i < size) {
    char16_t const c = text[i];
    char16_t const next = at(i + 1);
    switch (c) {
      case u'%':
        if (i + 1 < size && (next == u'$' || next == u'#' || next == u'<' || next == u'>')) {
          // Only the "%" is dropped. In "%$N" the "$N" is then read as usual and still becomes a
          // line break.
          ++i;  // the escape goes; the character behind it is read by this table
          continue;
        }
        out += c;
        ++i;
        continue;
      case u'$':
        if (i + 1 < size && next == u'N') {
          out += u'\n';
          i += 2;
        } else if (i + 1 < size && next == u'[') {
          out += kOpenBracketSymbol;
          i += 2;
        } else if (i + 1 < size && next == u']') {
          out += kCloseBracketSymbol;
          i += 2;
        } else {
          out += c;
          ++i;
        }
        continue;
      case u'#':
        // "#SP+" and "#SP-" vanish whole; another "#" is kept for ParseDirect.
        if (i + 3 < size && text[i + 1] == u'S' && text[i + 2] == u'P' &&
            (text[i + 3] == u'+' || text[i + 3] == u'-')) {
          i += 4;
        } else {
          out += c;
          ++i;
        }
        continue;
      case u'@':
        if (i + 1 < size && next == u'N') {
          // Drops everything from "@N" up to the next "@", which is kept and read in the next
          // round: "@Nabc@Lxy" becomes "@Lxy". Without a second "@" the rest of the text goes.
          int const end = text.Find(i + 1, u'@');
          i = end < 0 ? size : end;
          continue;
        }
        if (i + 2 < size && next == u'T' && text[i + 2] == u'[') {
          // "@T[...]" is removed with its brackets. When the "]" is missing, nothing is removed
          // and the "@" is copied like other text.
          int const close = text.Find(i + 3, u']');
          if (close >= 0) {
            i = close + 1;
            continue;
          }
        }
        out += c;
        ++i;
        continue;
      case u'>':
        // A bare ">" becomes the opening quote of the current language. Looking it up parses
        // another text, which may hold a ">" itself; the depth limit ends that chain.
        out += QuoteOf("@LBeginSpeak@T\"");
        ++i;
        continue;
      case u'<':
        out += QuoteOf("@LEndSpeak@T\"");
        ++i;
        continue;
      default:
        out += c;
        ++i;
        continue;
    }
  }
  text = out;
}

bool cl_OrvelTextParser::ParseSubstitution(cl_UnicodeString& text, int& pos, t_Params& params) {
  // A "%" at the very end has no room for a command. The false makes ParseText log it, and the
  // sign stays.
  if (pos >= text.GetLength() - 1) return false;
  int numberLength = 0;
  int const number = ReadNumber(text, pos + 1, numberLength);
  int const name = MatchName(text, pos + 1 + numberLength, m_SubstitutionNames);
  if (name < 0) {
    Log()->LogError("@TextSystem Error at Substitution, Command not found, %s", Utf8(text).c_str());
    // Already logged here, so true keeps ParseText from logging it again. `pos` moves to the
    // character behind the number, and the loop carries on after that one.
    pos += 1 + numberLength;
    return true;
  }
  cl_UnicodeString result;
  // Commands count parameters from 1 and the list from 0: "%1s" reads index 0. When a handler
  // fails, text and `pos` are untouched, so the command stays visible.
  if (!m_SubstitutionHandlers[static_cast<std::size_t>(name)](result, params, number - 1))
    return false;
  cl_String const& letters = m_SubstitutionNames[static_cast<std::size_t>(name)];
  if (!ReplaceAt(text, pos, Rebuild('%', number, letters, cl_UnicodeString()), result)) {
    // Not written as the command reads: it stays, and the walk goes on behind it.
    pos += numberLength + letters.GetLength();
    return true;
  }
  // An empty result takes one following space with it, so no double space is left: "Hello %1ST
  // Anna" for a sim without a title becomes "Hello Anna".
  if (result.IsEmpty() && pos < text.GetLength() && text[pos] == u' ') text.Delete(pos, 1);
  // Stops on the last inserted character. A name containing "%" or "$" is therefore shown as it is
  // and not run as a command.
  pos += result.GetLength() - 1;
  return true;
}

bool cl_OrvelTextParser::ParseFormat(cl_UnicodeString& text, int& pos,
                                     cl_OrvelTextObject* textObject, bool apply) {
  // What lies before `pos` is already in its final form, so the index still fits once this command
  // is gone. It has to be set before the handler runs.
  m_CurrentTextIdx = pos;
  if (pos >= text.GetLength() - 1) return false;
  int numberLength = 0;
  int const number = ReadNumber(text, pos + 1, numberLength);
  int const lettersAt = pos + 1 + numberLength;
  int const name = MatchName(text, lettersAt, m_FormatNames);
  if (name < 0) {
    Log()->LogError("@TextSystem Error at Format, Command not found, %s", Utf8(text).c_str());
    pos += 1 + numberLength;
    return true;
  }
  cl_String const& letters = m_FormatNames[static_cast<std::size_t>(name)];
  cl_UnicodeString param;
  // The result is not used: a missing "]" is logged by ReadBracket, and the command runs with an
  // empty parameter.
  ReadBracket(text, lettersAt + letters.GetLength(), param);
  cl_UnicodeString result;
  // Only handlers that insert something fill `result`. For the others it stays empty, and the
  // replacement below simply removes the command.
  if (!m_FormatHandlers[static_cast<std::size_t>(name)](result, number, param, textObject, apply))
    return false;
  cl_UnicodeString const command = Rebuild('$', number, letters, param);
  if (!ReplaceAt(text, pos, command, result)) {
    // The command stays; `pos` goes to the last character it would have had in its rebuilt form.
    pos += command.GetLength() - 1;
    return true;
  }
  pos += result.GetLength() - 1;
  return true;
}

bool cl_OrvelTextParser::ParseDirect(cl_UnicodeString& text, int& pos,
                                     cl_OrvelTextObject* textObject) {
  m_CurrentTextIdx = pos;
  if (pos >= text.GetLength() - 1) return false;
  int numberLength = 0;
  int const number = ReadNumber(text, pos + 1, numberLength);
  int const letterAt = pos + 1 + numberLength;
  char16_t const letter = letterAt < text.GetLength() ? text[letterAt] : char16_t(0);
  // The direct commands are two single letters, so there is no name table. Their number has no
  // effect and is kept only to rebuild the command.
  if (letter != u'E' && letter != u'T') {
    Log()->LogError("@TextSystem Error at Direct, Command not found, %s", Utf8(text).c_str());
    pos += 1 + numberLength;
    return true;
  }
  cl_UnicodeString param;
  // A missing "]" makes the command fail, and it stays in the text without an emote or fade-out
  // time being set.
  if (!ReadBracket(text, letterAt + 1, param)) return false;
  if (letter == u'E') {
    int const comma = param.Find(u',');
    // "#E[smile,2.5]" adds the emote "smile" at 2.5. The first comma splits, so an emote's name
    // cannot contain one.
    if (comma >= 0) {
      textObject->AddEmotion(param.Mid(comma + 1).ToFloat(), param.Left(comma));
    } else {
      // Without a time of its own the emote follows the place it stands at: at index 40 and a
      // speed of 0.05 it comes at 2.0. Commands before it are already replaced, so they do not
      // count as written.
      textObject->AddEmotion(static_cast<float>(m_CurrentTextIdx) * EmotionDialogSpeed(), param);
    }
  } else {
    textObject->SetDirectTextFadeoutTime(param.ToFloat());
  }
  cl_UnicodeString const command = Rebuild('#', number, letter == u'E' ? "E" : "T", param);
  if (!ReplaceAt(text, pos, command, cl_UnicodeString())) {
    pos += command.GetLength() - 1;
    return true;
  }
  // Nothing was put in, so `pos` steps back and the character that moved up is read next.
  pos -= 1;
  return true;
}

bool cl_OrvelTextParser::ParseComment(cl_UnicodeString& text, int& pos) {
  if (pos >= text.GetLength() - 1) return false;
  char16_t const next = text[pos + 1];
  if (next == u'/') {
    // Cuts the rest of the whole text, not just of the line. `pos` then stands on the last
    // character and the walk ends.
    text.SetLength(pos);
    pos -= 1;
  } else if (next == u'*') {
    int const end = text.Find(pos + 2, u"*/");
    if (end >= 0) {
      text.Delete(pos, end + 2 - pos);
      pos -= 1;
    }
  }
  // A lone "/", as in "1/2", is ordinary text and counts as handled.
  return true;
}

float cl_OrvelTextParser::EmotionDialogSpeed() const {
  // Sims pause their movement for these one-shot emotes: every peer times them alike, from the
  // value the session fixed.
  float speed = m_fDialogSpeed;
  // Without a world or a session value the speed read by the constructor is used.
  if (cl_OrvelWorld* world = World()) {
    float session = 0.0f;
    if (world->GetValueFloat(
            playcore::cl_SimulationController::SessionPropertyName("GUI", "DialogSpeed").c_str(),
            session))
      speed = session;
  }
  return speed;
}

// ---- speech samples

bool cl_OrvelTextParser::ParseSoundLabel(playcore::i_TextObject* textObject,
                                         cl_OrvelObject* speaker) {
  if (!textObject) return false;
  cl_String sample;
  // The object keeps its old sample when none is found for its label.
  if (!GetSample(textObject->GetSoundLabel().GetBuffer(), sample, speaker)) return false;
  textObject->SetSoundSample(sample.GetBuffer());
  return true;
}

bool cl_OrvelTextParser::ParseSoundLabel(char const* soundLabel, cl_String& sampleName,
                                         cl_OrvelObject* speaker) {
  if (!soundLabel) return false;
  return GetSample(soundLabel, sampleName, speaker);
}

int cl_OrvelTextParser::GetSpeakerType(char const* soundLabel) {
  if (!soundLabel) return 0;
  // Labels missing from the table give 0, which GetSample takes as having no speech.
  auto const found =
      m_Speakers.find(static_cast<int>(cl_String::CalcHashCodeLowerCase(soundLabel)));
  return found == m_Speakers.end() ? 0 : found->second;
}

bool cl_OrvelTextParser::GetSample(char const* soundLabel, cl_String& sampleName,
                                   cl_OrvelObject* speaker) {
  int const type = GetSpeakerType(soundLabel);
  // Also guards the index into `fixed` below, which has entries for 0 to 21.
  if (type < 1 || type > 21) return false;
  // The folders that need no speaker: type 1, and 5 to 21 but for 7 and 8.
  static char const* const fixed[22] = {
      nullptr, "N1", nullptr, nullptr, nullptr, "B1", "G1", nullptr, nullptr, "T1", "C1",
      "D1",    "U1", "Z1",    "Y1",    "X1",    "W1", "V1", "S1",    "R1",    "Q1", "P1"};
  cl_String voice;
  // Both are false for an object that is no sim or has no character; the types that go by gender
  // then find no voice.
  bool const male = CheckGender(speaker, 1);
  bool const female = CheckGender(speaker, 0);
  auto byGender = [&]() {
    if (male) return GetMaleVoice(speaker, voice);
    if (female) return GetFemaleVoice(speaker, voice);
    return false;
  };
  // Anyone not known as male gets the second folder, so this cannot fail. The callers check for a
  // missing speaker first.
  auto child = [&]() {
    voice = male ? "B1" : "G1";
    return true;
  };
  bool found = false;
  switch (type) {
    case 2:
      found = male && GetMaleVoice(speaker, voice);
      break;
    case 3:
      found = female && GetFemaleVoice(speaker, voice);
      break;
    case 4:
      found = byGender();
      break;
    case 7:
      found = speaker && child();
      break;
    case 8:
      if (!speaker) break;
      // The test is strict: a sim aged 12 still gets a child's voice, one aged 13 an adult's.
      found = CheckOlder(speaker, 12) ? byGender() : child();
      break;
    default:
      voice = fixed[type];
      found = true;
      break;
  }
  return found && BuildSampleName(soundLabel, voice.GetBuffer(), sampleName);
}

bool cl_OrvelTextParser::BuildSampleName(char const* soundLabel, char const* voice,
                                         cl_String& sampleName) {
  if (!soundLabel || !voice) return false;
  char buffer[kSampleNameSize];
  // Voice "N1" and label "greet" give "speech/N1/greet.ogg".
  std::snprintf(buffer, sizeof(buffer), "speech/%s/%s.ogg", voice, soundLabel);
  sampleName = buffer;
  return true;
}

bool cl_OrvelTextParser::GetVoice(cl_OrvelObject* object, char const* prefix, int count,
                                  cl_String& voice) {
  if (!object || !prefix) return false;
  char buffer[64];
  if (auto* sim = yarvo::DynamicCast<cl_Sim>(object)) {
    cl_CharacterModel* model = sim->GetCharModel();
    // A voice set in the character's description goes before the computed one; -1 means that none
    // is set.
    if (model && model->GetDesc().m_VoiceID != -1) {
      std::snprintf(buffer, sizeof(buffer), "%s%d", prefix, model->GetDesc().m_VoiceID);
      voice = buffer;
      return true;
    }
  }
  // Keeps the remainder below from dividing by zero; a count of 0 or less behaves like a single
  // voice.
  int const voices = count > 0 ? count : 1;
  int const id = object->GetID();
  // Derived from the ID, so an object keeps its voice without storing it. The second remainder
  // brings negative IDs into range: with 5 voices, -3 gives (-3 + 5) % 5 + 1 = 3. The result lies
  // between 1 and `voices`.
  std::snprintf(buffer, sizeof(buffer), "%s%d", prefix, (id % voices + voices) % voices + 1);
  voice = buffer;
  return true;
}

bool cl_OrvelTextParser::CheckGender(cl_OrvelObject* object, en_Gender gender) {
  cl_CharacterSystem* character = CharacterOf(yarvo::DynamicCast<cl_Sim>(object));
  return character && character->GetGender() == gender;
}

bool cl_OrvelTextParser::CheckOlder(cl_OrvelObject* object, int years) {
  cl_CharacterSystem* character = CharacterOf(yarvo::DynamicCast<cl_Sim>(object));
  // Strictly older: an age equal to `years` gives false, as does an object without a character.
  return character && character->GetAge() > years;
}

// ---- parameters

bool cl_OrvelTextParser::GetInt(t_Params& params, int index, int& value) {
  // The lower bound matters in daily use: a command without a number arrives here with index -1.
  // The value's own conversion decides the rest, and no getter logs, so callers can try a
  // parameter quietly.
  if (index < 0 || index >= static_cast<int>(params.size())) return false;
  return params[static_cast<std::size_t>(index)].GetInt32(value);
}

bool cl_OrvelTextParser::GetFloat(t_Params& params, int index, float& value) {
  if (index < 0 || index >= static_cast<int>(params.size())) return false;
  return params[static_cast<std::size_t>(index)].GetFloat(value);
}

bool cl_OrvelTextParser::GetString(t_Params& params, int index, cl_String& value) {
  if (index < 0 || index >= static_cast<int>(params.size())) return false;
  return params[static_cast<std::size_t>(index)].GetString(value);
}

bool cl_OrvelTextParser::GetUnicodeString(t_Params& params, int index, cl_UnicodeString& value) {
  if (index < 0 || index >= static_cast<int>(params.size())) return false;
  return params[static_cast<std::size_t>(index)].GetUnicodeString(value);
}

cl_OrvelObject* cl_OrvelTextParser::SubstOrvelObject(t_Params& params, int index,
                                                     char const* command) {
  int id = 0;
  if (!GetInt(params, index, id)) {
    // Only a parameter that is no ID is logged here. An ID without an object just gives null, and
    // the calling handler logs that; `command` serves the log alone.
    LogParameterError(index + 1, command ? command : "", "ObjectID needed.");
    return nullptr;
  }
  cl_OrvelWorld* world = World();
  return world ? world->GetSimByID(id, true) : nullptr;
}

// Null also when the ID belongs to an object that is no sim, so a handler's single null test
// covers that too.
cl_Sim* cl_OrvelTextParser::SubstSim(t_Params& params, int index, char const* command) {
  return yarvo::DynamicCast<cl_Sim>(SubstOrvelObject(params, index, command));
}

// ---- substitutions

bool cl_OrvelTextParser::SubstBeginSpeak(cl_UnicodeString& result, t_Params& params, int) {
  LabelText("@LBeginSpeak", params, result);
  return true;
}

bool cl_OrvelTextParser::SubstEndSpeak(cl_UnicodeString& result, t_Params& params, int) {
  LabelText("@LEndSpeak", params, result);
  return true;
}

bool cl_OrvelTextParser::SubstLabel(cl_UnicodeString& result, t_Params& params, int index) {
  cl_String label;
  if (!GetString(params, index, label)) {
    LogParameterError(index + 1, "l", "String needed");
    return false;
  }
  // The label gets the same parameters, so "%1s" inside it means the same as outside. Unlike most
  // handlers this one passes a failure on, and the command then stays in the text.
  return LabelText(label.GetBuffer(), params, result);
}

bool cl_OrvelTextParser::SubstName(cl_UnicodeString& result, t_Params& params, int index) {
  cl_OrvelObject* object = SubstOrvelObject(params, index, "NAME");
  if (!object) {
    LogCommandError(index + 1, "NAME", "false ObjectID or Object does not exist");
    return false;
  }
  result = object->GetObjectName();
  return true;
}

bool cl_OrvelTextParser::SubstNumber(cl_UnicodeString& result, t_Params& params, int index) {
  int value = 0;
  if (!GetInt(params, index, value)) {
    LogParameterError(index + 1, "n", "int32 needed");
    return false;
  }
  // Plain digits without separators, which suits years: 1405 stays "1405". SubstInt is the grouped
  // form.
  result = std::to_string(value).c_str();
  return true;
}

bool cl_OrvelTextParser::SubstInt(cl_UnicodeString& result, t_Params& params, int index) {
  int value = 0;
  if (!GetInt(params, index, value)) {
    LogParameterError(index + 1, "i", "int32 needed");
    return false;
  }
  result = Thousands(value);
  return true;
}

bool cl_OrvelTextParser::SubstMoneySymbol(cl_UnicodeString& result, t_Params& params, int index) {
  int value = 0;
  if (!GetInt(params, index, value)) {
    LogParameterError(index + 1, "t", "int32 needed");
    return false;
  }
  result = Thousands(value);
  // Joined to the number without a space.
  result += kMoneySymbol;
  return true;
}

bool cl_OrvelTextParser::SubstTime(cl_UnicodeString& result, t_Params& params, int index) {
  int total = 0;
  if (!GetInt(params, index, total)) {
    LogParameterError(index + 1, "c", "Timetotal needed");
    return false;
  }
  cl_OrvelTime time;
  time = total;
  // The label gets a parameter list of its own, with the hour as 1 and the minute as 2. They go in
  // as text because a number would lose its leading zero.
  t_Params parts{Text(TwoDigits(time.Hour())), Text(TwoDigits(time.Minute()))};
  LabelText("@LTime: %1s Uhr %2s", parts, result);
  return true;
}

bool cl_OrvelTextParser::SubstDate(cl_UnicodeString& result, t_Params& params, int index) {
  int total = 0;
  if (!GetInt(params, index, total)) {
    LogParameterError(index + 1, "j", "Timetotal needed");
    return false;
  }
  cl_OrvelWorld* world = World();
  cl_OrvelTime time;
  time = total;
  char const* season = world ? cl_OrvelWorld::en_Season2Label(world->Season(time)) : nullptr;
  // This also covers a missing world, since the season is null then; that is why `world` may be
  // used without a test below.
  if (!season || season == cl_OrvelWorld::UnknownLabel()) {
    LogCommandError(index + 1, "j", "Season does not exists");
    return false;
  }
  // The season is passed as a label for "%1l" to resolve, the year as a number for "%2n", which
  // adds no separator.
  t_Params parts{services::cl_Variant(season),
                 services::cl_Variant(static_cast<int32_t>(world->Year(time)))};
  LabelText("@LDate: %1l %2n", parts, result);
  return true;
}

bool cl_OrvelTextParser::SubstSimNameGenitive(cl_UnicodeString& result, t_Params& params,
                                              int index) {
  // A missing sim is logged by SubstSimName, so the log names "SN" for this command too.
  if (!SubstSimName(result, params, index)) return false;
  result += "'s";
  if (DebugMode()) result += "TODO Genitive";
  return true;
}

bool cl_OrvelTextParser::SubstSimName(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SN");
  if (!sim) {
    LogCommandError(index + 1, "SN", kNoSim);
    return false;
  }
  // The names go in as text, so command signs in a name are not run. The label decides on their
  // order.
  t_Params names{Text(sim->GetFirstName()), Text(sim->GetObjectName())};
  LabelText("@LSimName: %1s %2s", names, result);
  return true;
}

bool cl_OrvelTextParser::SubstSimClass(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SK");
  if (!sim) {
    LogCommandError(index + 1, "SK", kNoSim);
    return false;
  }
  cl_CharacterSystem* character = CharacterOf(sim);
  // A sim without a character is no error: the result stays empty and the command disappears from
  // the text.
  if (!character) return true;
  cl_String label;
  cl_OrvelWorld::en_CharacterClassType2Label(en_CharacterClassType(character->GetClass()),
                                             character->GetGender(), label);
  LabelText(label.GetBuffer(), params, result);
  return true;
}

bool cl_OrvelTextParser::SubstSimTitle(cl_UnicodeString& result, t_Params& params, int index) {
  // Tried without logging, since the parameter may be a label string instead of a sim's ID; that
  // case is handled at the end, and an error is logged only when both fail.
  if (cl_Sim* sim = SimIfAny(params, index)) {
    // The dead are shown without a title: the result is empty and the command goes, with the space
    // behind it.
    if (sim->GetState(STATE_DEAD)) return true;
    if (!CharacterOf(sim)) {
      LogCommandError(index + 1, "ST", kNoSim);
      return false;
    }
    cl_String label;
    sim->GetNobilityTitleLabel(label, -1);
    // A doctor's title is no rank of the dynasty: it stands in front of whatever rank the sim has.
    if (CharacterOf(sim)->IsDoctor())
      LabelText("@L_CHARACTERS_3_TITLES_SPECIAL_+0", params, result);
    // Needs its own variable because LabelText empties its output first and would wipe the
    // doctor's title. No space is added between the two.
    cl_UnicodeString title;
    LabelText(label.GetBuffer(), params, title);
    result += title;
    return true;
  }
  if (LabelParameter(result, params, index)) return true;
  LogCommandError(index + 1, "ST", kNoSim);
  return false;
}

bool cl_OrvelTextParser::SubstSimOffice(cl_UnicodeString& result, t_Params& params, int index) {
  if (cl_Sim* sim = SimIfAny(params, index)) {
    cl_Office* office = sim->HasOffice() ? sim->GetOffice() : nullptr;
    // A sim without an office gives an empty text and not an error.
    if (!office) return true;
    cl_String label;
    office->GetTitleLabel(label, IsMale(sim));
    LabelText(label.GetBuffer(), params, result);
    return true;
  }
  if (LabelParameter(result, params, index)) return true;
  LogCommandError(index + 1, "SA", kNoSim);
  return false;
}

bool cl_OrvelTextParser::SubstSimNobility(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SD");
  if (!sim) {
    LogCommandError(index + 1, "SD", kNoSim);
    return false;
  }
  result = DebugMode() ? cl_UnicodeString("TODO SimNobility") : sim->GetObjectName();
  return true;
}

bool cl_OrvelTextParser::SubstSimProfession(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SB");
  cl_CharacterSystem* character = CharacterOf(sim);
  // Covers the missing sim as well, since CharacterOf passes null through; `sim` may be used
  // freely from here on.
  if (!character) {
    LogCommandError(index + 1, "SB", kNoSim);
    return false;
  }
  int const gender = character->GetGender();
  // Picks the variant at the end of the label keys: "+0" for men, "+1" otherwise.
  int const female = gender == 1 ? 0 : 1;
  cl_String label;
  t_BuildingInfo const* workplace = BuildingRecord(AsBuilding(sim->GetWorkingPlace()));
  // The order decides: a member of a dynasty is named by class even when working somewhere, and a
  // sim free for hire counts as unemployed before its workplace is looked at.
  if (sim->IsDynastySim()) {
    cl_OrvelWorld::en_CharacterClassType2Label(en_CharacterClassType(character->GetClass()), gender,
                                               label);
  } else if (sim->CanBeHired(static_cast<cl_Dynasty*>(nullptr))) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "@L_CHARACTERS_2_PROFESSIONS_unemployed_NAME_+%i",
                  female);
    label = buffer;
  } else if (workplace && workplace->class_ == EN_BUILDINGCLASS_WORKSHOP) {
    char const* profession = cl_OrvelWorld::en_ProfessionType2String(sim->GetProfession());
    int const sub = workplace->sublevel;
    char buffer[160];
    // Workshop staff are named by the house's level: a woman with the profession string "smith" at
    // level 2, sublevel 1 gives "@L_CHARACTERS_2_PROFESSIONS_smith_LEVEL_2A_+1". Sublevels other
    // than 1 and 2 add no letter.
    std::snprintf(buffer, sizeof(buffer), "@L_CHARACTERS_2_PROFESSIONS_%s_LEVEL_%i%s_+%i",
                  profession ? profession : "", workplace->level,
                  sub == 1   ? "A"
                  : sub == 2 ? "B"
                             : "",
                  female);
    label = buffer;
  } else {
    cl_OrvelWorld::en_ProfessionType2Label(sim->GetProfession(), gender, label);
  }
  if (label.IsEmpty()) {
    LogCommandError(index + 1, "SB", kNoSim);
    return false;
  }
  LabelText(label.GetBuffer(), params, result);
  // An unresolved label comes back as its key.
  if (!result.IsEmpty() && result[0] == u'_') result.Empty();
  return true;
}

bool cl_OrvelTextParser::SubstString(cl_UnicodeString& result, t_Params& params, int index) {
  if (!GetUnicodeString(params, index, result)) {
    LogParameterError(index + 1, "s", "Unicodestring needed");
    return false;
  }
  return true;
}

bool cl_OrvelTextParser::SubstBuildingDesc(cl_UnicodeString& result, t_Params& params, int index) {
  cl_OrvelObject* object = SubstOrvelObject(params, index, "GG");
  cl_UnicodeString type;
  // The object is needed for its name, so a bare label is not enough here as it is for the type.
  // SubstBuildingType logs its own failures, which leaves just the missing object to log.
  if (!object || !SubstBuildingType(type, params, index)) {
    if (!object) LogCommandError(index + 1, "GG", kNoBuilding);
    return false;
  }
  result = type;
  cl_UnicodeString const& name = object->GetObjectName();
  // A building without a name of its own shows only its type, without a pair of empty quotes. With
  // one, the type is followed by a space and the quoted name.
  if (!name.IsEmpty()) {
    cl_UnicodeString quote;
    result += u' ';
    LabelText("@L>", quote);
    result += quote;
    result += name;
    LabelText("@L<", quote);
    result += quote;
  }
  return true;
}

bool cl_OrvelTextParser::SubstBuildingName(cl_UnicodeString& result, t_Params& params, int index) {
  cl_OrvelObject* object = SubstOrvelObject(params, index, "GN");
  if (!object) {
    LogCommandError(index + 1, "GN", kNoBuilding);
    return false;
  }
  result = object->GetObjectName();
  return true;
}

bool cl_OrvelTextParser::SubstBuildingType(cl_UnicodeString& result, t_Params& params, int index) {
  int id = 0;
  cl_OrvelWorld* world = World();
  cl_Building* building = nullptr;
  // Read without logging, as the parameter may also be a label. An object that is no building
  // leads to the label branch too.
  if (world && GetInt(params, index, id)) building = AsBuilding(world->GetSimByID(id, true));
  if (building) {
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(BuildingProto(building));
    if (!info) {
      Log()->LogError(
          "@Textsystem Error at Substitutioncommand %%%iGT, BuildingInfo for Proto %i doesn noth "
          "exist",
          index + 1, BuildingProto(building));
      return false;
    }
    char buffer[160];
    // A building record named "Mill" gives the key "@L_BUILDING_Mill_NAME_+0".
    std::snprintf(buffer, sizeof(buffer), "@L_BUILDING_%s_NAME_+0", info->name.GetBuffer());
    LabelText(buffer, params, result);
    return true;
  }
  if (LabelParameter(result, params, index)) return true;
  LogCommandError(index + 1, "GT", kNoBuilding);
  return false;
}

bool cl_OrvelTextParser::SubstDynastyName(cl_UnicodeString& result, t_Params& params, int index) {
  cl_OrvelObject* object = SubstOrvelObject(params, index, "DN");
  if (!object) {
    LogCommandError(index + 1, "DN", "false ObjectID or Dynasty does not exist");
    return false;
  }
  result = object->GetObjectName();
  return true;
}

bool cl_OrvelTextParser::SubstTimeValue(cl_UnicodeString& result, t_Params& params, int index) {
  int total = 0;
  if (!GetInt(params, index, total)) {
    LogParameterError(index + 1, "z", "Timetotal needed");
    return false;
  }
  cl_OrvelTime time;
  time = total;
  // A length of time, not a time of day: hour 5 in round 2 counts as 5 + 2 * kHoursPerRound, where
  // SubstTime would show 05. From 100 hours on, TwoDigits prints three digits.
  int const hours = time.Hour() + cl_OrvelTime::kHoursPerRound * time.Round();
  t_Params parts{Text(TwoDigits(hours)), Text(TwoDigits(time.Minute()))};
  LabelText("@LTimeValue:%1s:%2s", parts, result);
  return true;
}

bool cl_OrvelTextParser::SubstFloat(cl_UnicodeString& result, t_Params& params, int index) {
  float value = 0.0f;
  if (!GetFloat(params, index, value)) {
    LogParameterError(index + 1, "f", "float needed");
    return false;
  }
  result.Empty();
  // The float is appended, hence the emptying just before.
  result += value;
  return true;
}

bool cl_OrvelTextParser::SubstSimForeName(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SV");
  if (!sim) {
    LogCommandError(index + 1, "SV", kNoSim);
    return false;
  }
  result = sim->GetFirstName();
  return true;
}

bool cl_OrvelTextParser::SubstSimForeNameGenetive(cl_UnicodeString& result, t_Params& params,
                                                  int index) {
  cl_Sim* sim = SubstSim(params, index, "Sv");
  if (!sim) {
    LogCommandError(index + 1, "Sv", kNoSim);
    return false;
  }
  result = DebugMode() ? cl_UnicodeString("TODO SimForenameGenetive %xSv") : sim->GetFirstName();
  return true;
}

namespace {

bool FullDescription(cl_UnicodeString& result, t_Params& params, int index, char const* letters,
                     char const* withOffice, char const* withoutOffice) {
  cl_Sim* sim = cl_OrvelTextParser::SubstSim(params, index, letters);
  if (!sim) {
    LogCommandError(index + 1, letters, kNoSim);
    return false;
  }
  // The place is only named together with an office, so a sim without one, or whose settlement is
  // not found, takes the shorter label.
  cl_Settlement* settlement = sim->HasOffice() ? sim->GetSettlement() : nullptr;
  if (settlement) {
    // The label gets IDs instead of finished texts: 1 is the sim, 2 the settlement. Its own
    // commands fetch the parts, and a sim without a title leaves no gap, since the empty "%1ST"
    // takes the space behind it.
    t_Params ids{services::cl_Variant(static_cast<int32_t>(sim->GetID())),
                 services::cl_Variant(static_cast<int32_t>(settlement->GetID()))};
    LabelText(withOffice, ids, result);
  } else {
    t_Params ids{services::cl_Variant(static_cast<int32_t>(sim->GetID()))};
    LabelText(withoutOffice, ids, result);
  }
  return true;
}

}  // namespace

bool cl_OrvelTextParser::SubstSimFullDesc(cl_UnicodeString& result, t_Params& params, int index) {
  return FullDescription(result, params, index, "SZ",
                         "@LSubstSimFullDescOffice@T%1ST %1SV %1SD, %1SA in %2NAME",
                         "@LSubstSimFullDescNoOffice@T%1ST %1SV %1SD");
}

bool cl_OrvelTextParser::SubstSimFullDescGenetive(cl_UnicodeString& result, t_Params& params,
                                                  int index) {
  return FullDescription(result, params, index, "Sz", "@SubstSimFullDescOffice",
                         "@SubstSimFullDescNoOffice");
}

bool cl_OrvelTextParser::SubstDynastySymbol(cl_UnicodeString& result, t_Params& params, int index) {
  cl_OrvelObject* object = SubstOrvelObject(params, index, "DS");
  if (!object) {
    LogCommandError(index + 1, "DS", "false ObjectID or OrvelObject does not exist");
    return false;
  }
  result.Empty();
  cl_Dynasty* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
  // The command accepts a dynasty itself or an object that belongs to one.
  if (!dynasty) dynasty = object->GetDynasty();
  int const symbol = dynasty ? dynasty->GetFlagNumber() : -1;
  // Flags 0 to 15 lie one after another in the font: flag 3 is kFirstDynastySymbol + 3. Without a
  // dynasty or with another number the result stays empty and the command disappears.
  if (symbol >= 0 && symbol <= 15) result += static_cast<char16_t>(kFirstDynastySymbol + symbol);
  return true;
}

bool cl_OrvelTextParser::SubstPercent(cl_UnicodeString& result, t_Params&, int) {
  // The walk steps over the inserted sign, so "100%%" shows as "100%" and the rest is not taken
  // for a command.
  result = "%";
  return true;
}

bool cl_OrvelTextParser::SubstSimLevel(cl_UnicodeString& result, t_Params& params, int index) {
  cl_Sim* sim = SubstSim(params, index, "SL");
  if (!sim) {
    LogCommandError(index + 1, "SL", kNoSim);
    return false;
  }
  // Levels below 1 are shown with the symbol of level 1.
  int const level = sim->GetLevel() < 1 ? 1 : sim->GetLevel();
  result.Empty();
  result += static_cast<char16_t>(kLevelSymbolBase + level);
  return true;
}

// ---- format commands

bool cl_OrvelTextParser::FormatAlignCenter(cl_UnicodeString&, int, cl_UnicodeString&,
                                           cl_OrvelTextObject* textObject, bool apply) {
  // With formatting off the command fails, and ParseFormat leaves it in the text; the other
  // handlers that only set a field on the object do the same.
  if (!apply || !textObject) return false;
  textObject->SetAlignment(4);
  return true;
}

bool cl_OrvelTextParser::FormatAlignLeft(cl_UnicodeString&, int, cl_UnicodeString&,
                                         cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  textObject->SetAlignment(0);
  return true;
}

bool cl_OrvelTextParser::FormatAlignRight(cl_UnicodeString&, int, cl_UnicodeString&,
                                          cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  textObject->SetAlignment(1);
  return true;
}

bool cl_OrvelTextParser::FormatTab(cl_UnicodeString& result, int number, cl_UnicodeString&,
                                   cl_OrvelTextObject*, bool) {
  // "$3T" becomes a tab character followed by "3,16;". This is part of the text and not a field of
  // the object, so it is written whether formatting is applied or not.
  result = "\t";
  result += cl_UnicodeString(std::to_string(number).c_str());
  result += ",16;";
  return true;
}

namespace {

int MarginPixels(int number) {
  // Margins are written in steps of 16 pixels, so 2 means 32. They are scaled only on screens
  // narrower than the default.
  int const pixels = number * 16;
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance();
  return cl_OrvelTextParser::m_ScaleResolution && windows ? windows->ScaleX(pixels) : pixels;
}

}  // namespace

bool cl_OrvelTextParser::FormatLeftMargin(cl_UnicodeString&, int number, cl_UnicodeString&,
                                          cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  textObject->SetLeftMargin(MarginPixels(number));
  return true;
}

bool cl_OrvelTextParser::FormatRightMargin(cl_UnicodeString&, int number, cl_UnicodeString&,
                                           cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  textObject->SetRightMargin(MarginPixels(number));
  return true;
}

bool cl_OrvelTextParser::FormatFont(cl_UnicodeString&, int, cl_UnicodeString& bracketParam,
                                    cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  textObject->SetFont(bracketParam.ToUtf8());
  return true;
}

bool cl_OrvelTextParser::FormatFontColor(cl_UnicodeString&, int, cl_UnicodeString& bracketParam,
                                         cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  // Red, green, blue and alpha. The first starts at 0 because digits are added to it at once;
  // parts not written stay at 255, so "200,30" gives 200, 30, 255, 255.
  int components[4] = {0, 255, 255, 255};
  int count = 1;
  int digits = 0;
  for (int i = 0; i < bracketParam.GetLength(); ++i) {
    char16_t const c = bracketParam[i];
    if (c == u' ') continue;
    if (c == u',') {
      // A fourth comma would mean a fifth part. The whole command fails then, and no colour is
      // added.
      if (count == 4) return false;
      // The preset 255 goes as soon as the comma announces a part, so an empty part counts as 0:
      // "10,,5" gives 10, 0, 5, 255.
      components[count++] = 0;
      digits = 0;
      continue;
    }
    // At most four digits a part: 9999 still fits the short it is cast to below. Signs and letters
    // fail here as well.
    if (c < u'0' || c > u'9' || ++digits > 4) return false;
    components[count - 1] = components[count - 1] * 10 + (c - u'0');
  }
  // The colour is tied to the place where the command stood, which ParseFormat stored before
  // calling.
  textObject->AddColor(
      m_CurrentTextIdx,
      playcore::cl_WinColor(static_cast<short>(components[0]), static_cast<short>(components[1]),
                            static_cast<short>(components[2]), static_cast<short>(components[3])));
  return true;
}

bool cl_OrvelTextParser::FormatSymbol(cl_UnicodeString& result, int, cl_UnicodeString& bracketParam,
                                      cl_OrvelTextObject*, bool) {
  result.Empty();
  // "$S[65]" inserts the character with code 65, an "A". It works without `apply`, and the walk
  // steps over the character, so a code for "%" or "$" starts no command.
  result += static_cast<char16_t>(bracketParam.ToInteger());
  return true;
}

bool cl_OrvelTextParser::FormatLabelBackground(cl_UnicodeString&, int number,
                                               cl_UnicodeString& bracketParam,
                                               cl_OrvelTextObject* textObject, bool apply) {
  if (!apply || !textObject) return false;
  // The number is kept as written and read in FormatTextLabel: "$-1B[name]" takes the texture's
  // size, "$B[name]" the label's, and "$300B[name]" asks for a width of 300, scaled there when the
  // last argument is true.
  textObject->SetBackground(number, bracketParam.ToUtf8(), m_ScaleResolution);
  return true;
}

}  // namespace yarvo::orvelgameobjects
