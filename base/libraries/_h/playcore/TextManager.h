// A keyed store of texts read from text files (".txt", plain or enciphered), apart from the text
// system's database labels. A file's indented key lines compose keys ("MENU" then "\tFILE" gives
// "menufile"), quoted pieces make the text, ";" completes an entry and "(...)" in a key is its
// user data. Keys are kept in lower case; the first definition of a key stays.
#pragma once

#include <cstdint>
#include <map>

#include "kernel/Root.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::playcore {

class cl_TextResource;

class cl_TextManager : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  struct st_TextData {
    kernel::cl_String m_Key;  // lower case
    kernel::cl_String m_UserData;
    kernel::cl_UnicodeString m_Text;
  };

  // The shared instance, kept by the kernel's singleton manager.
  static cl_TextManager* GetInstance();
  // Ends the shared instance early (tests); the next GetInstance makes a new one.
  static void ReleaseInstance();

  cl_TextManager() = default;
  ~cl_TextManager() override = default;
  char const* NameOfClass() const override { return "cl_TextManager"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Files text resources of that extension (".txt") with the resource manager.
  bool Init(kernel::cl_String const& extension);
  void SetForceUseOnlyCryptedTexts(bool only) { m_OnlyEnciphered = only; }
  bool GetForceUseOnlyCryptedTexts() const { return m_OnlyEnciphered; }

  // Reads a text file under the data root into the store; false for a name outside it, a
  // missing or unreadable file, an enciphered file without the seed setting or with a wrong
  // checksum. Text that no ";" completes before the end of the file is logged and dropped.
  bool AddFileToDataBase(kernel::cl_String const& fileName);
  // Parses the lines of a filled text resource (`name` for log lines); false when it holds no unit.
  bool AddResourceToDataBase(cl_TextResource& resource, char const* name);
  // False when the key (lowered) is present already. "<" and ">" in the text become '"'.
  bool AddText(kernel::cl_String const& key, kernel::cl_String const& userData,
               kernel::cl_UnicodeString const& text);
  bool RemoveText(kernel::cl_String const& key);
  // Every look-up lowers the key first.
  bool HasText(kernel::cl_String const& key);
  // Absent: `text` is the key as given, and false.
  bool GetText(kernel::cl_String const& key, kernel::cl_UnicodeString& text);
  // Absent: `data` is emptied, and false.
  bool GetUserData(kernel::cl_String const& key, kernel::cl_String& data);
  int GetTextLength(kernel::cl_String const& key);
  bool HasTextScript(char const* key) { return HasText(kernel::cl_String(key)); }
  bool GetTextScript(char const* key, kernel::cl_UnicodeString& text) {
    return GetText(kernel::cl_String(key), text);
  }
  bool GetUserDataScript(char const* key, kernel::cl_String& data) {
    return GetUserData(kernel::cl_String(key), data);
  }
  int GetTextLengthScript(char const* key) { return GetTextLength(kernel::cl_String(key)); }

  // The sample "<name>.wav" through the sound engine; false without one.
  bool PlayLocalizedSample(kernel::cl_String const& name);
  bool IsLocalizedSamplePlaying(kernel::cl_String const& name);

  int GetTextCount() const { return static_cast<int>(m_Texts.size()); }

 private:
  using TextMap = std::multimap<uint32_t, st_TextData>;

  // Makes the entry of that key (compared with regard to case) the current one.
  bool ChooseEntry(kernel::cl_String const& key);

  TextMap m_Texts;
  TextMap::iterator m_Current = m_Texts.end();
  bool m_OnlyEnciphered = false;

  static cl_TextManager* ms_pInstance;
};

}  // namespace yarvo::playcore
