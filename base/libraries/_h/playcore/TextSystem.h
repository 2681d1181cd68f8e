// The text system: turns tagged text strings ("@L<label>", "@S<sound>", "@T<default>") into the
// display text of the current language. Labels come from the database table "Text", one column
// per language; a label's variants ("_+<n>") are chosen alike on every peer from the world's
// seed and time. The game installs the parser (i_TextSystemParser) that expands placeholders and
// collects formatting into a text object (i_TextObject). One instance per process, kept by the
// kernel's singleton manager.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"
#include "services/Variant.h"

namespace yarvo::playcore {

class cl_SimWorld;
class cl_WinLabel;

// One parsed text: the final text, its sound, the chosen variant and the arguments it was made
// with. The game derives the concrete class, which knows how to format a label.
class i_TextObject : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_TextObject() = default;
  ~i_TextObject() override = default;
  char const* NameOfClass() const override { return "i_TextObject"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The saved form keeps the arguments' types, not their values (they load as -1, 0.0, "").
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  virtual kernel::cl_UnicodeString const& GetLocalizedText() const { return m_LocalizedText; }
  virtual void SetLocalizedText(kernel::cl_UnicodeString const& text) { m_LocalizedText = text; }
  virtual kernel::cl_String const& GetSoundLabel() const { return m_SoundLabel; }
  // Null is ignored; a label without "_+" gets "_+<text index>" appended, so set the index first.
  virtual void SetSoundLabel(char const* soundLabel);
  // Applies the formatting the parser collected (alignment, font, colour) to a label.
  virtual bool FormatTextLabel(cl_WinLabel& label) = 0;
  virtual void SetTextIdx(int index) { m_TextIdx = index; }
  virtual int GetTextIdx() const { return m_TextIdx; }
  virtual std::vector<services::cl_Variant>& GetParams() { return m_Params; }
  virtual void SetParams(std::vector<services::cl_Variant> const& params) { m_Params = params; }
  virtual kernel::cl_String const& GetSoundSample() const { return m_SoundSample; }
  virtual void SetSoundSample(char const* sample) {
    if (sample) m_SoundSample = sample;
  }

 protected:
  kernel::cl_UnicodeString m_LocalizedText;
  kernel::cl_String m_SoundLabel;
  kernel::cl_String m_SoundSample;
  int32_t m_TextIdx = 0;
  std::vector<services::cl_Variant> m_Params;
};

// The game's text parser: rewrites a text in place (placeholders, format commands) and describes
// it as a text object.
class i_TextSystemParser : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_TextSystemParser"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // `substitute`: expand the commands that take their values from `params`; `format`: run the
  // format pass; `direct`: expand the direct commands. Null when nothing could be made.
  virtual cl_SmartPointer<i_TextObject> ParseText(kernel::cl_UnicodeString& text, bool substitute,
                                                  bool format, bool direct,
                                                  std::vector<services::cl_Variant>& params) = 0;
};

class cl_TextSystem : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // One variant of a label, under its key's hash.
  struct st_TextEntry {
    uint32_t m_Hash = 0;
    int32_t m_Number = 0;
    kernel::cl_UnicodeString m_Text;
  };

  static cl_TextSystem* GetInstance();
  // The instance when there is one; never makes it.
  static cl_TextSystem* FindInstance() { return ms_pInstance; }
  // Ends the instance early (tests, a restart of the game); the next GetInstance makes a new one.
  static void ReleaseInstance();

  cl_TextSystem();
  ~cl_TextSystem() override;
  char const* NameOfClass() const override { return "cl_TextSystem"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Installs the parser and builds the label map from the table "Text" in the resource manager's
  // language. False when already initialised or when there is no such table. Keys whose
  // lower-case hashes are equal are one key: every such pair is logged.
  virtual bool Init(i_TextSystemParser* parser);
  // Empties the label map; false when not initialised. The parser stays.
  virtual bool CleanUp();
  void SetParser(i_TextSystemParser* parser) { m_spParser = parser; }
  i_TextSystemParser* GetParser() const { return m_spParser; }
  bool IsInitialized() const { return m_Initialized; }

  // Resolves a text string into the display text: true with `text`, `label`, `index` (the variant
  // shown) and `maxIndex` (variants less one, when the label was found); false for a string with
  // "@S" and no "@L". An empty source gives true and writes nothing.
  bool FindText(kernel::cl_UnicodeString& text, kernel::cl_String& label, char const* source,
                int& index, int& maxIndex);
  // The "@S" field of the source; false when there is none.
  bool FindSound(kernel::cl_String& sound, char const* source);
  // The number of variants of the source's label less one; -1 for null and unknown labels.
  int GetMaxIndex(char const* source);

  // A parsed text object for the source, shown in the label when one is given; null for a null
  // source, without a parser, for a sound-only string or when the parser makes nothing.
  cl_SmartPointer<i_TextObject> MakeText(char const* source, cl_WinLabel* label,
                                         std::vector<services::cl_Variant>& params);
  cl_SmartPointer<i_TextObject> MakeText(char const* source, cl_WinLabel* label = nullptr,
                                         services::cl_Variant const& p1 = services::cl_Variant(),
                                         services::cl_Variant const& p2 = services::cl_Variant(),
                                         services::cl_Variant const& p3 = services::cl_Variant(),
                                         services::cl_Variant const& p4 = services::cl_Variant(),
                                         services::cl_Variant const& p5 = services::cl_Variant());
  // The display text of the source into `text` (the raw source without a parser, then false).
  bool MakeText(kernel::cl_UnicodeString& text, char const* source, cl_WinLabel* label,
                std::vector<services::cl_Variant>& params);
  bool MakeText(kernel::cl_UnicodeString& text, char const* source, cl_WinLabel* label,
                services::cl_Variant const& p1,
                services::cl_Variant const& p2 = services::cl_Variant(),
                services::cl_Variant const& p3 = services::cl_Variant(),
                services::cl_Variant const& p4 = services::cl_Variant(),
                services::cl_Variant const& p5 = services::cl_Variant());
  // Only the parser's format pass over a text for a label; false for a null label or no object.
  bool ProcessFormat(kernel::cl_UnicodeString& text, cl_WinLabel* label);

  char const* GetLanguage() const { return m_Language.GetBuffer(); }
  bool IsDebugMode() const { return m_DebugMode; }
  int GetRandSeed() const { return m_RandSeed; }
  void SetRandSeed(int seed) { m_RandSeed = seed; }

  // The 1-based position of the last occurrence of the pattern, -1 when there is none.
  static int ReverseFind(kernel::cl_String text, char const* pattern);

 protected:
  // The value behind the first occurrence of the tag, up to the next "@"; false when the tag is
  // null or missing, or the value empty.
  bool GetParameter(kernel::cl_String& value, char const* tag, int tagLength,
                    kernel::cl_String const& source);
  // The text of the first entry of [first, last) whose variant number is `number`.
  bool GetTextByIdx(std::vector<st_TextEntry>::const_iterator first,
                    std::vector<st_TextEntry>::const_iterator last, int number,
                    kernel::cl_UnicodeString& text);
  // A variant in 0..n-1: from the world's seed and time, alike on every peer; without a world from
  // the presentation generator.
  int Rand(int n);

 private:
  bool m_Initialized = false;
  cl_SmartPointer<i_TextSystemParser> m_spParser;
  std::vector<st_TextEntry> m_TextMap;
  kernel::cl_String m_Language;
  bool m_DebugMode = false;
  bool m_ShowEmptyLabels = false;
  bool m_ReplaceGermanText = false;
  cl_WeakPointer<cl_SimWorld> m_World;
  int32_t m_RandSeed = 0;

  static cl_TextSystem* ms_pInstance;
};

}  // namespace yarvo::playcore
