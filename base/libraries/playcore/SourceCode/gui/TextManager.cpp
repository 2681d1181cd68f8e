/*
 * Loads keyed texts from text files into a table and answers lookups by key. A file name is
 * checked, its resource is read and deciphered, the line reader cuts it into lines, and the parser
 * builds nested keys and hands finished entries to AddText. Entries are filed under the hash of
 * the lowercased key. Lookups go through ChooseEntry, which leaves its hit in the shared m_Current
 * for the caller to read straight away. The sample methods at the end use the sound engine and not
 * this table.
 */
#include "playcore/TextManager.h"

#include "GuiSettings.h"

#include <array>

#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SingletonManager.h"
#include "playcore/TextResource.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextManager, cl_Root, 0)

cl_TextManager* cl_TextManager::ms_pInstance = nullptr;

namespace {

using kernel::cl_String;
using kernel::cl_UnicodeString;

// Key parts nested deeper than this are ignored by the parser.
constexpr int kLevels = 16;
constexpr int kSpacesPerLevel = 8;

// The cipher's seed from the setting GUI/TextResourceSeed; false when it is not set. The value
// only hides shipped texts from a casual look and is never logged.
bool CipherSeed(uint32_t& seed) {
  int value = 0;
  if (!GetGuiSetting("TextResourceSeed", value)) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

// The lines of a file's contents: wide (UTF-16 behind a byte-order mark, CR, LF or CR LF ending a
// line, runs of LF giving no empty lines) or narrow (bytes, each taken as one code unit).
class cl_LineReader {
 public:
  cl_LineReader(cl_TextResource& resource, bool wide) : m_Resource(resource), m_Wide(wide) {}

  // Returns false once nothing is left. Empty lines can come back with true, so callers must skip
  // them themselves.
  bool Next(cl_UnicodeString& line) {
    if (!m_Wide) {
      cl_String narrow;
      if (!m_Resource.ReadLine(narrow)) return false;
      line = narrow;
      return true;
    }
    if (m_Ended) return false;
    line.Empty();
    bool read = false;
    unsigned short unit = 0;
    while (m_Resource.ReadUInt16(unit)) {
      read = true;
      if (unit == 0) {
        m_Ended = true;
        return true;
      }
      // With CR LF the LF is left for the next call, which then gives an empty line.
      if (unit == '\r') return true;
      if (unit == '\n') {
        unsigned short next = 0;
        while (m_Resource.ReadUInt16(next)) {
          if (next != '\n') {
            // The unit that ended the run of LFs belongs to the next line, so the position goes
            // back by its two bytes.
            m_Resource.SeekRelative(-2);
            break;
          }
        }
        return true;
      }
      line += static_cast<char16_t>(unit);
    }
    m_Ended = true;
    // A last line without a line end is still delivered; the call after it returns false through
    // m_Ended.
    return read;
  }

 private:
  cl_TextResource& m_Resource;
  bool m_Wide;
  bool m_Ended = false;
};

// The indentation of a key part: 1 for a space, 8 for a tab, up to the first other character.
int IndentLevel(cl_UnicodeString const& part) {
  int count = 0;
  for (int i = 0; i < part.GetLength(); ++i) {
    char16_t const unit = part[i];
    if (unit == ' ') {
      count += 1;
    } else if (unit == '\t') {
      count += kSpacesPerLevel;
    } else {
      break;
    }
  }
  // The division rounds down: 7 spaces are level 0, 8 spaces or one tab level 1, two tabs level 2.
  // A tab adds a full 8 wherever it stands, so 4 spaces and a tab make 12, which is level 1.
  return count / kSpacesPerLevel;
}

}  // namespace

cl_TextManager* cl_TextManager::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_TextManager();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

void cl_TextManager::ReleaseInstance() {
  if (!ms_pInstance) return;
  cl_TextManager* instance = ms_pInstance;
  // Cleared before the shutdown, so a nested call to ReleaseInstance returns at once. A
  // GetInstance call from here on would build a new manager.
  ms_pInstance = nullptr;
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(instance);
  delete instance;
}

bool cl_TextManager::Init(cl_String const& extension) {
  services::cl_ResourceManager::GetInstance()->RegisterResourceClass(cl_TextResource::ms_ClassName,
                                                                     extension.GetBuffer(), true);
  return true;
}

bool cl_TextManager::AddFileToDataBase(cl_String const& fileName) {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  // The check comes before the name reaches the resource manager, so nothing is created for a
  // refused name.
  if (!kernel::IsConfinedPath(
          std::string_view(fileName.GetBuffer(), static_cast<std::size_t>(fileName.GetLength())))) {
    log->LogError("@Textsystem #E text file \"%s\" refused: not a name inside the data folder",
                  fileName.GetBuffer());
    return false;
  }
  cl_SmartPointer<services::i_Resource> made =
      services::cl_ResourceManager::GetInstance()->CreateResource(cl_TextResource::ms_ClassName,
                                                                  fileName.GetBuffer(), false);
  cl_SmartPointer<cl_TextResource> resource = ::yarvo::DynamicCast<cl_TextResource>(made.Get());
  if (!resource) return false;
  uint32_t seed = 0;
  bool const hasSeed = CipherSeed(seed);
  // Read anew, so that the seed and the only-enciphered switch of this call hold.
  resource->Free();
  // MakeBuffer works from these settings, so they must be in place before FillBuffer.
  resource->SetCipher(hasSeed, seed, m_OnlyEnciphered);
  if (!resource->FillBuffer() || resource->GetBufferSize() < 1 || !resource->GetData())
    return false;
  bool const read = AddResourceToDataBase(*resource, fileName.GetBuffer());
  resource->Free();
  return read;
}

// A line holds an optional key part, an optional quoted text and, at the end of an entry, a
// semicolon. Quoted pieces from several lines are joined in pending until the semicolon comes: key
// "a" followed by "b"; stores the text ab.
bool cl_TextManager::AddResourceToDataBase(cl_TextResource& resource, char const* name) {
  unsigned short first = 0;
  // An empty file has no unit to read and fails here.
  if (!resource.ReadUInt16(first)) return false;
  bool const wide = first == 0xFEFF;
  // Without the mark these two bytes are already text, so reading starts again at the beginning.
  if (!wide) resource.SeekAbsolute(0);

  std::array<cl_UnicodeString, kLevels> levels;
  cl_UnicodeString key, pending, line;
  bool complete = false;
  cl_LineReader reader(resource, wide);
  while (reader.Next(line)) {
    int const feed = line.Find('\n');
    if (feed >= 0) line = line.Left(feed);
    int const comment = line.Find("//");
    if (comment >= 0) line = line.Left(comment);
    if (line.IsEmpty()) continue;
    // A semicolon anywhere on the line completes the entry, inside the quotes too. Comments are
    // cut off first, so one inside a comment does not count.
    if (line.Find(';') >= 0) complete = true;

    int const open = line.Find('"');
    cl_UnicodeString const keyPart = open < 0 ? line : line.Left(open);
    if (open >= 0) {
      int const close = line.Find(open + 1, '"');
      cl_UnicodeString const piece =
          close < 0 ? line.Mid(open + 1) : line.Mid(open + 1, close - open - 1);
      if (!(piece == ";")) pending += piece;
    }
    if (!keyPart.IsEmpty()) {
      int const level = IndentLevel(keyPart);
      cl_UnicodeString part = keyPart;
      part.Trim();
      // A part of blanks only, as before an indented continuation text, leaves the current key as
      // it was.
      if (!part.IsEmpty() && level < kLevels) {
        levels[static_cast<std::size_t>(level)] = part;
        key.Empty();
        // Parts are joined without a separator: "menu_" at level 0 and "start" at level 1 give
        // "menu_start". A line that skips a level picks up whatever part was last stored in
        // between.
        for (int i = 0; i <= level; ++i) key += levels[static_cast<std::size_t>(i)];
      }
    }
    if (complete) {
      cl_UnicodeString userData;
      // The first pair of parentheses holds user data: "start(red)" becomes the key "start" with
      // "red". The stored level keeps its parentheses, so keys nested below inherit that data.
      int const from = key.Find('(');
      int const to = key.Find(')');
      if (from >= 0 && to > from) {
        userData = key.Mid(from + 1, to - from - 1);
        key = key.Left(from) + key.Mid(to + 1);
        key.Trim();
      }
      AddText(cl_String(key), cl_String(userData), pending);
      pending.Empty();
      complete = false;
    }
  }
  if (!pending.IsEmpty()) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@Textsystem #W text file \"%s\" ends with a text that no \";\" completes: dropped", name);
  }
  return true;
}

// The first text of a key wins: a later one with the same key, whatever its case, is refused and
// changes nothing.
bool cl_TextManager::AddText(cl_String const& key, cl_String const& userData,
                             cl_UnicodeString const& text) {
  cl_String lowered = key;
  lowered.ToLower();
  if (ChooseEntry(lowered)) return false;
  st_TextData entry;
  entry.m_Key = lowered;
  entry.m_UserData = userData;
  entry.m_Text = text;
  // A double quote ends a text in the file, so files write < and > where quotes are to be shown.
  entry.m_Text.Replace(u'<', u'"');
  entry.m_Text.Replace(u'>', u'"');
  m_Current = m_Texts.emplace(lowered.GetHashCode(), std::move(entry));
  return true;
}

// Expects a lowercased key. Different keys may share a hash, so the key itself is compared within
// the range. On a miss m_Current keeps its old value and must not be read.
bool cl_TextManager::ChooseEntry(cl_String const& key) {
  if (key.IsEmpty()) return false;
  auto [first, last] = m_Texts.equal_range(key.GetHashCode());
  for (; first != last; ++first) {
    if (first->second.m_Key == key) {
      m_Current = first;
      return true;
    }
  }
  return false;
}

bool cl_TextManager::RemoveText(cl_String const& key) {
  cl_String lowered = key;
  lowered.ToLower();
  if (!ChooseEntry(lowered)) return false;
  m_Texts.erase(m_Current);
  // Erasing invalidates the iterator, so it must not go on pointing at the removed entry.
  m_Current = m_Texts.end();
  return true;
}

bool cl_TextManager::HasText(cl_String const& key) {
  cl_String lowered = key;
  lowered.ToLower();
  return ChooseEntry(lowered);
}

bool cl_TextManager::GetText(cl_String const& key, cl_UnicodeString& text) {
  cl_String lowered = key;
  lowered.ToLower();
  if (!ChooseEntry(lowered)) {
    // A missing text shows up as its own key, in the caller's spelling.
    text = key;
    return false;
  }
  text = m_Current->second.m_Text;
  return true;
}

bool cl_TextManager::GetUserData(cl_String const& key, cl_String& data) {
  cl_String lowered = key;
  lowered.ToLower();
  if (!ChooseEntry(lowered)) {
    data.Empty();
    return false;
  }
  data = m_Current->second.m_UserData;
  return true;
}

// A missing key gives 0, the same as an empty text, although GetText would fill in the key.
int cl_TextManager::GetTextLength(cl_String const& key) {
  cl_UnicodeString text;
  return GetText(key, text) ? text.GetLength() : 0;
}

namespace {
// The node is looked up anew for each call; the two callers report false when there is no engine.
drawcore::cl_SoundEngine* SoundEngine() {
  return ::yarvo::DynamicCast<drawcore::cl_SoundEngine>(
      kernel::cl_Core::GetInstance()->FindNode("\\SoundSystem", false));
}
}  // namespace

bool cl_TextManager::PlayLocalizedSample(cl_String const& name) {
  drawcore::cl_SoundEngine* engine = SoundEngine();
  return engine && engine->DoSingleShotSample((name + ".wav").GetBuffer(), 1.0f, 1, nullptr);
}

bool cl_TextManager::IsLocalizedSamplePlaying(cl_String const& name) {
  drawcore::cl_SoundEngine* engine = SoundEngine();
  return engine && engine->IsSamplePlaying((name + ".wav").GetBuffer());
}

}  // namespace yarvo::playcore
