/*
 * Turns source strings such as "@Lhello_+2" into texts of the current language and, through the
 * parser, into text objects. Init copies the table "Text" into a vector sorted by key hash.
 * FindText takes the label out of the source, searches that vector and picks a variant by number
 * or through Rand. The MakeText methods build on it and also format and fill a label if one is
 * given. The parser has to be set before a text object can be made, and without the table lookups
 * fall back to the key.
 */
#include "playcore/TextSystem.h"

#include "GuiSettings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "kernel/Core.h"
#include "kernel/SingletonManager.h"
#include "playcore/SimWorld.h"
#include "playcore/TextLabel.h"
#include "playcore/WinLabel.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Random.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextSystem, cl_Root, 0)

cl_TextSystem* cl_TextSystem::ms_pInstance = nullptr;

namespace {

using kernel::cl_String;
using kernel::cl_UnicodeString;
using services::cl_LogSystem;

cl_LogSystem* Log() { return cl_LogSystem::GetInstance(); }

// Texts from the program and the scripts are UTF-8.
cl_UnicodeString FromUtf8(char const* text) {
  cl_UnicodeString wide;
  services::cl_Variant(text).GetUnicodeString(wide);
  return wide;
}

// The key and the variant number of a label; false when it has no "_+".
bool SplitLabel(cl_String const& label, cl_String& key, int& number) {
  std::string_view keyPart;
  bool const numbered = SplitTextLabel(
      std::string_view(label.GetBuffer(), static_cast<std::size_t>(label.GetLength())), keyPart,
      number);
  key = std::string(keyPart).c_str();
  return numbered;
}

bool SwitchOn(char const* key) {
  // A setting that is missing counts as off.
  int value = 0;
  return GetGuiSetting(key, value) && value != 0;
}

bool ByHash(cl_TextSystem::st_TextEntry const& a, cl_TextSystem::st_TextEntry const& b) {
  return a.m_Hash < b.m_Hash;
}

}  // namespace

cl_TextSystem* cl_TextSystem::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_TextSystem();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

void cl_TextSystem::ReleaseInstance() {
  if (!ms_pInstance) return;
  cl_TextSystem* instance = ms_pInstance;
  ms_pInstance = nullptr;
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(instance);
  delete instance;
}

// Presentation randomness, never the C runtime's generator.
cl_TextSystem::cl_TextSystem() : m_RandSeed(services::cl_LocalRand::Rand()) {}

cl_TextSystem::~cl_TextSystem() {
  // Covers an instance destroyed without ReleaseInstance, which would otherwise leave the pointer
  // dangling.
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

bool cl_TextSystem::Init(i_TextSystemParser* parser) {
  if (m_Initialized) return false;
  // The parser is taken before the table is looked for, so it stays set even if Init then fails.
  SetParser(parser);
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Text") : nullptr;
  if (!table) return false;

  m_TextMap.clear();
  m_TextMap.reserve(static_cast<std::size_t>(table->GetRecordCount()));
  cl_TextKeyClashes clashes;
  clashes.Reserve(static_cast<std::size_t>(table->GetRecordCount()));
  std::string earlier;
  // The language names the column; it is taken with the first record (an empty table names none).
  char const* language = services::cl_ResourceManager::GetInstance()->GetLanguage();
  services::cl_RecordDesc const& columns = table->GetRecordDesc();
  int const labelColumn = columns.GetEntryID("label");
  int const textColumn = columns.GetEntryID(language);
  // Passing -1 starts the walk at the first record; after that the last record's ID leads to the
  // next.
  for (services::cl_Record const* record = table->GetNextRecord(-1); record;
       record = table->GetNextRecord(record->GetID())) {
    if (m_Language != language) m_Language = language;
    char const* label = record->GetString(labelColumn);
    st_TextEntry entry;
    // Rows without a label or without a text in this language are left out and so do not count as
    // variants.
    if (!label || !record->GetUnicodeString(textColumn, entry.m_Text)) continue;
    std::string_view key;
    SplitTextLabel(label, key, entry.m_Number);
    entry.m_Hash = TextKeyHash(key);
    // A hash of 0 stands for a label without a usable key, so such rows are not stored.
    if (entry.m_Hash == 0) {
      Log()->LogError(
          "@Textsystem Error at build the Textmap, undefined label \"%s\" for text: \"%s\"", label,
          entry.m_Text.ToUtf8().GetBuffer());
      continue;
    }
    // A clash is only logged and the entry is still added. Lookups compare hashes alone, so both
    // keys then share one set of variants.
    if (!clashes.Add(key, entry.m_Hash, earlier)) {
      Log()->LogError(
          "@Textsystem The keys \"%s\" and \"%s\" share the hash %u: they read as one key",
          earlier.c_str(), std::string(key).c_str(), entry.m_Hash);
    }
    m_TextMap.push_back(std::move(entry));
  }
  // One sort instead of a tree insert per row; entries of one hash keep the table's order.
  std::stable_sort(m_TextMap.begin(), m_TextMap.end(), ByHash);

  m_DebugMode = SwitchOn("UseTextSystemDebugMode");
  m_ShowEmptyLabels = SwitchOn("TextSystemShowEmptyTextLabels");
  m_ReplaceGermanText = SwitchOn("ReplaceGermanText");
  m_Initialized = true;
  return true;
}

// Allows Init to run again. The parser and the language stay as they are.
bool cl_TextSystem::CleanUp() {
  if (!m_Initialized) return false;
  m_TextMap.clear();
  m_Initialized = false;
  return true;
}

// Gives the start of the last match counted from 1, or -1 if there is none: "." in "a.b.c" gives
// 4.
int cl_TextSystem::ReverseFind(cl_String text, char const* pattern) {
  if (!pattern || !*pattern) return -1;
  std::string_view const whole(text.GetBuffer(), static_cast<std::size_t>(text.GetLength()));
  std::size_t const found = whole.rfind(pattern);
  return found == std::string_view::npos ? -1 : static_cast<int>(found) + 1;
}

// The value runs from behind the tag to the next '@' or the end: "@L" in "@Lhello_+2@Sding" gives
// "hello_+2". An empty value counts as missing, and the output is then left alone.
bool cl_TextSystem::GetParameter(cl_String& value, char const* tag, int tagLength,
                                 cl_String const& source) {
  if (!tag) return false;
  int const start = source.Find(tag);
  if (start < 0) return false;
  int const from = std::min(start + tagLength, source.GetLength());
  int end = source.Find(from, '@');
  if (end < 0) end = source.GetLength();
  if (end <= from) return false;
  value = source.Mid(from, end - from);
  return true;
}

// Compares the stored variant numbers, not positions, so a gap in the numbering makes the search
// fail. If a number occurs twice, the earlier table row wins.
bool cl_TextSystem::GetTextByIdx(std::vector<st_TextEntry>::const_iterator first,
                                 std::vector<st_TextEntry>::const_iterator last, int number,
                                 cl_UnicodeString& text) {
  for (; first != last; ++first) {
    if (first->m_Number == number) {
      text = first->m_Text;
      return true;
    }
  }
  return false;
}

int cl_TextSystem::Rand(int n) {
  // The world is looked up again on each call until one is found.
  if (!m_World) {
    m_World = ::yarvo::DynamicCast<cl_SimWorld>(
        kernel::cl_Core::GetInstance()->FindNode("\\World", false));
  }
  if (cl_SimWorld* world = m_World) {
    if (n <= 0) return 0;
    // Seed and simulated time only: every peer shows the same variant at the same moment.
    uint32_t const x = world->GetRandomSeed() ^ std::bit_cast<uint32_t>(world->GetTimeIndex());
    // The three rounds fold the upper bytes into the lowest, which counts most for a small n. For
    // x = 0x01020304 the result is 0x01030004, its low byte being 1 ^ 2 ^ 3 ^ 4 = 4; with n = 4
    // that picks variant 0.
    uint32_t y = (x >> 8) ^ x;
    y = (y >> 8) ^ x;
    y = (y >> 8) ^ x;
    return static_cast<int>(y % static_cast<uint32_t>(n));
  }
  // Without a world the generator is seeded from this object's own value and the next seed is
  // drawn from it, so other users of the generator do not disturb the sequence. The seed moves on
  // even when n is 0.
  services::cl_LocalRand::Srand(static_cast<uint32_t>(m_RandSeed));
  int const result = n > 0 ? services::cl_LocalRand::Rand() % n : 0;
  m_RandSeed = services::cl_LocalRand::Rand();
  return result;
}

// Returns false only for a source that names a sound but no label. An unknown label still returns
// true, with its key as the text. maxIndex is written only when entries are found, so callers
// preset it to -1; a null or empty source changes nothing.
bool cl_TextSystem::FindText(cl_UnicodeString& text, cl_String& label, char const* source,
                             int& index, int& maxIndex) {
  if (!source || !*source) return true;
  cl_String trimmed(source);
  trimmed.Trim();
  bool const hasLabel = GetParameter(label, "@L", 2, trimmed);

  if (m_ReplaceGermanText && m_Language == "german") {
    cl_String fallback;
    // With this switch on and German as the language, a text given in the source itself wins over
    // the table.
    if (GetParameter(fallback, "@T", 2, trimmed)) {
      text = FromUtf8(fallback.GetBuffer());
      index = 0;
      return true;
    }
  }
  if (!hasLabel) {
    // The sound's name ends up in label here, although the result is false.
    if (GetParameter(label, "@S", 2, trimmed)) return false;
    if (m_DebugMode) Log()->LogError("@TextSystem Invalid TextLabel %s", source);
    // A source without tags is taken as the label itself.
    label = trimmed;
  }

  cl_String key;
  int requested = 0;
  bool const numbered = SplitLabel(label, key, requested);
  st_TextEntry probe;
  probe.m_Hash = TextKeyHash(key.GetBuffer());
  // Binary search over the hashes, which depends on the sort done in Init.
  auto const [first, last] = std::equal_range(m_TextMap.cbegin(), m_TextMap.cend(), probe, ByHash);
  bool found = false;
  if (first != last) {
    int const count = static_cast<int>(last - first);
    maxIndex = count - 1;
    if (count >= 2) {
      // A number past the end falls back to the last variant: with 3 entries "_+7" looks up number
      // 2, while index still reports 7. Without a number one is chosen by Rand.
      int const number = numbered ? (requested < count ? requested : count - 1) : Rand(count);
      found = GetTextByIdx(first, last, number, text);
      index = numbered ? requested : number;
    } else {
      // A lone entry is looked up as number 0 whatever number the label asks for.
      found = GetTextByIdx(first, last, 0, text);
      index = 0;
      if (found && text.IsEmpty() && m_DebugMode) {
        Log()->LogError("@TextSystem Label %s contains no text for %s", key.GetBuffer(),
                        m_Language.GetBuffer());
        text = FromUtf8(key.GetBuffer());
      }
    }
  }
  if (!found) {
    // Shows the key so that the gap is visible; debug mode puts "@L" in front. The joined string
    // is a temporary that lives until the end of this statement, long enough for the conversion.
    text = FromUtf8(m_DebugMode ? (cl_String("@L") + key).GetBuffer() : key.GetBuffer());
    index = 0;
  }
  // Applies to texts that were found but are empty.
  if (m_ShowEmptyLabels && text.IsEmpty()) text = FromUtf8(key.GetBuffer());
  return true;
}

bool cl_TextSystem::FindSound(cl_String& sound, char const* source) {
  return source && GetParameter(sound, "@S", 2, cl_String(source));
}

// Three variants give 2, an unknown label -1. This runs the full lookup, so without a world a
// label that has several variants and no number also advances the random seed.
int cl_TextSystem::GetMaxIndex(char const* source) {
  if (!source) return -1;
  cl_UnicodeString text;
  cl_String label;
  int index = 0, maxIndex = -1;
  FindText(text, label, source, index, maxIndex);
  return maxIndex;
}

// Gives null without a source or parser, for a source that names only a sound, and when parsing
// fails. In those cases the label is not touched.
cl_SmartPointer<i_TextObject> cl_TextSystem::MakeText(char const* source, cl_WinLabel* label,
                                                      std::vector<services::cl_Variant>& params) {
  if (!source || !m_spParser) return nullptr;
  cl_UnicodeString text;
  cl_String resolved;
  int index = 0, maxIndex = -1;
  if (!FindText(text, resolved, source, index, maxIndex)) return nullptr;
  cl_SmartPointer<i_TextObject> object = m_spParser->ParseText(text, true, true, true, params);
  if (!object) return nullptr;
  // Has to come before SetSoundLabel, which may append this index to the label.
  object->SetTextIdx(index);
  cl_String sound;
  // An explicit sound wins; otherwise the text's own label serves as the sound label.
  object->SetSoundLabel(FindSound(sound, source) ? sound.GetBuffer() : resolved.GetBuffer());
  if (label) {
    object->FormatTextLabel(*label);
    label->SetText(text, false);
  }
  object->SetParams(params);
  return object;
}

cl_SmartPointer<i_TextObject> cl_TextSystem::MakeText(char const* source, cl_WinLabel* label,
                                                      services::cl_Variant const& p1,
                                                      services::cl_Variant const& p2,
                                                      services::cl_Variant const& p3,
                                                      services::cl_Variant const& p4,
                                                      services::cl_Variant const& p5) {
  std::vector<services::cl_Variant> params{p1, p2, p3, p4, p5};
  return MakeText(source, label, params);
}

// Unlike the overload that returns an object, this one still gives a usable text when parsing
// fails.
bool cl_TextSystem::MakeText(cl_UnicodeString& text, char const* source, cl_WinLabel* label,
                             std::vector<services::cl_Variant>& params) {
  if (!source) return false;
  if (!m_spParser) {
    // Without a parser the raw source is shown, tags included, and the result is false.
    text = FromUtf8(source);
    if (label) label->SetText(text, false);
    return false;
  }
  cl_String resolved;
  int index = 0, maxIndex = -1;
  if (!FindText(text, resolved, source, index, maxIndex)) return false;
  cl_SmartPointer<i_TextObject> object =
      m_spParser->ParseText(text, true, label != nullptr, true, params);
  if (object && label) {
    object->FormatTextLabel(*label);
    label->SetText(text, false);
  } else if (!object && m_DebugMode) {
    // Marks a text that the parser rejected, in debug mode only; the method still returns true.
    text.Insert(0, u"!! ERROR !! ");
  }
  return true;
}

bool cl_TextSystem::MakeText(cl_UnicodeString& text, char const* source, cl_WinLabel* label,
                             services::cl_Variant const& p1, services::cl_Variant const& p2,
                             services::cl_Variant const& p3, services::cl_Variant const& p4,
                             services::cl_Variant const& p5) {
  std::vector<services::cl_Variant> params{p1, p2, p3, p4, p5};
  return MakeText(text, source, label, params);
}

// Formats a label from a text that is already resolved: there is no table lookup, and setting the
// label's text is left to the caller.
bool cl_TextSystem::ProcessFormat(cl_UnicodeString& text, cl_WinLabel* label) {
  if (!label || !m_spParser) return false;
  std::vector<services::cl_Variant> none;
  cl_SmartPointer<i_TextObject> object = m_spParser->ParseText(text, false, true, false, none);
  if (!object) return false;
  object->FormatTextLabel(*label);
  return true;
}

}  // namespace yarvo::playcore
