// Settings files: sections of "key = value" lines, read through the file system (write root
// first, then data root) and written back atomically into the write root. Values are typed as
// they are read (int, float or text) so that a save and a load give back equal values. Section
// and key names compare without regard to case; their first spelling is kept.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace yarvo::kernel {
class cl_CoreNode;
class cl_String;
}  // namespace yarvo::kernel

namespace yarvo::services {

class cl_IniFile {
 public:
  enum en_ValueType { EN_INI_NONE, EN_INI_INT, EN_INI_FLOAT, EN_INI_TEXT };

  static constexpr int ms_MaxFileBytes = 1024 * 1024;
  static constexpr int ms_MaxLineBytes = 4096;
  // Keys a section may hold when read from a file; later new keys are skipped with a warning.
  static constexpr int ms_MaxKeysPerSection = 4096;

  // Reads the file and merges it into what was read before: later values replace earlier ones.
  // False when the file is missing, unreadable or larger than ms_MaxFileBytes.
  bool Load(char const* name);
  // Load over bytes already in memory; `name` only labels the warnings.
  bool LoadFromMemory(unsigned char const* data, int size, char const* name);

  // Each section becomes a child of `node` (found case-blind, else made with the file's
  // spelling), each key a property of it replacing an older value.
  bool MakeProperties(kernel::cl_CoreNode& node);
  // The keys of one section onto `node` itself; false when the file has no such section.
  bool MakeProperties(kernel::cl_CoreNode& node, char const* section);
  // Adds a section named after `node` holding its int, float and 8-bit string properties.
  bool GetProperties(kernel::cl_CoreNode& node);

  // Writes every section and key in insertion order into the write root, through a temporary
  // file renamed over the old one.
  bool Save(char const* name);
  // The text Save writes. A value whose line would be longer than the reader takes is left
  // out with a warning.
  std::string ToText() const;

  // The value as text (numbers in their written form); false when absent.
  bool GetValue(char const* section, char const* key, kernel::cl_String& value) const;
  // Typed reads: false when absent or of another type.
  bool GetValue(char const* section, char const* key, int& value) const;
  bool GetValue(char const* section, char const* key, float& value) const;
  en_ValueType GetType(char const* section, char const* key) const;
  // Sets a value, making the section and key when missing. Names outside [A-Za-z0-9_.-] and
  // floats that are not finite are refused with a warning.
  void SetValue(char const* section, char const* key, char const* value);
  void SetValue(char const* section, char const* key, int value);
  void SetValue(char const* section, char const* key, float value);

  int GetSectionCount() const { return static_cast<int>(m_Sections.size()); }
  void Clear();

  // The user's name as it may appear in "config<user>.ini": every byte outside
  // [A-Za-z0-9_.-] is dropped, so the name can neither leave the folder nor name another file.
  static std::string ReduceUserName(char const* userName);

 private:
  struct st_Value {
    std::string m_Key;  // first spelling
    en_ValueType m_Type = EN_INI_TEXT;
    std::string m_Text;  // the text, or the number as written
    int m_Int = 0;
    float m_Float = 0;
  };
  struct st_Section {
    std::string m_Name;  // first spelling
    std::vector<st_Value> m_Values;
    std::unordered_map<std::string, int> m_Index;  // lower-case key -> value
  };

  st_Section* FindSection(char const* name);
  st_Section const* FindSection(char const* name) const;
  st_Section& AddSection(std::string const& name);
  st_Value const* FindValue(char const* section, char const* key) const;
  st_Value* SetValue(st_Section& section, std::string const& key);
  bool CheckNames(char const* section, char const* key) const;

  std::vector<st_Section> m_Sections;
  std::unordered_map<std::string, int> m_Index;  // lower-case section name -> section
};

}  // namespace yarvo::services
