/*
 * Reads and writes settings as text lines of [section] headers and key = value pairs, holds them
 * in file order and copies them to and from the properties of core nodes. Loading runs the bytes
 * through a line parser that sorts values into int, float and text; a bad line is skipped with a
 * warning and does not fail the load. Sections and keys are found through lower-case indexes, so
 * look-ups ignore ASCII case while the first spelling is kept. Loading and setting both merge into
 * what is already held, so a caller who wants a fresh start clears first.
 */
#include "services/IniFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "kernel/Ascii.h"
#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/String.h"
#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

namespace {

using kernel::cl_CoreNode;
using kernel::cl_Property;

// A file with many bad lines says so a few times, then once that it stopped saying so.
constexpr int kMaxWarningsPerLoad = 16;

// The set holds no blank, bracket, quote, '=', ';' or '#', so a valid name can be written bare
// into a header or key line and reads back the same.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// What the reader trims from names and unquoted values; a written value that starts or ends
// with one of these must be quoted to read back the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the caller's text and lives only as long as that text. Text made of
// blanks alone comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the digits from `at` on.
std::size_t Digits(std::string_view text, std::size_t at) {
  // A start at the end of the text gives 0, so callers may probe behind the last character: for
  // "5." the fraction is counted from index 2 and is 0.
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

// [+-]?[0-9]{1,10} within 32 bits.
bool ParseInt(std::string_view text, int& value) {
  std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  std::size_t digits = Digits(text, at);
  // At most ten digits keep the sum below well within 64 bits. The digits must also reach the end
  // of the text, which refuses "12px".
  if (digits < 1 || digits > 10 || at + digits != text.size()) return false;
  int64_t number = 0;
  for (std::size_t i = at; i < text.size(); ++i) number = number * 10 + (text[i] - '0');
  if (text[0] == '-') number = -number;
  // The sign is applied before this check because the range is lopsided: -2147483648 fits, while
  // 2147483648 is refused and, having no point, is no float either, so the loader keeps it as
  // text.
  if (number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

// [+-]?([0-9]+\.[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? and within the range of a float.
bool ParseFloat(std::string_view text, float& value) {
  std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  std::size_t whole = Digits(text, at);
  std::size_t pos = at + whole;
  // The point is what tells a float from an int: "5" and "1e5" are refused here, while "5." and
  // ".5" go on. A lone "." fails on the next check.
  if (pos >= text.size() || text[pos] != '.') return false;
  std::size_t fraction = Digits(text, pos + 1);
  if (whole == 0 && fraction == 0) return false;
  pos += 1 + fraction;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t sign = (pos + 1 < text.size() && (text[pos + 1] == '+' || text[pos + 1] == '-'));
    std::size_t exponent = Digits(text, pos + 1 + sign);
    // An 'e' needs digits behind it, so "1.5e+" is refused. For "1.5e-3" pos is 3, sign 1 and
    // exponent 1, which moves pos to 6, the size of the text.
    if (exponent == 0) return false;
    pos += 1 + sign + exponent;
  }
  if (pos != text.size()) return false;
  // from_chars reads no leading '+'; the pattern above has made sure the rest is plain.
  char const* first = text.data() + (text[0] == '+' ? 1 : 0);
  float number = 0;
  auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
  // Text such as "1.0e99" fits the pattern but not a float; it is refused and value stays
  // untouched.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
    return false;
  }
  value = number;
  return true;
}

// The shortest text that reads back as the same float: %.9g with ".0" in a mantissa without a
// point, so that "5" stays a float rather than becoming an int.
std::string FormatFloat(float value) {
  char buffer[48];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  if (error != std::errc()) return "0.0";
  std::string text(buffer, end);
  std::size_t exponent = text.find_first_of("eE");
  std::size_t mantissaEnd = exponent == std::string::npos ? text.size() : exponent;
  // The ".0" goes in front of an exponent: 5 becomes "5.0" and 1e+10 becomes "1.0e+10". Without a
  // point ParseFloat would refuse the text when it is read back.
  if (text.find('.') == std::string::npos) text.insert(mantissaEnd, ".0");
  return text;
}

// Reads "..." with \" and \\ as escapes; false when the quotes do not close at the end.
bool ParseQuoted(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t i = 1; i < raw.size(); ++i) {
    char c = raw[i];
    // Only these two pairs are escapes. A backslash before another character stands for itself, so
    // "C:\temp" in quotes keeps its backslash.
    if (c == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
      out += raw[++i];
    } else if (c == '"') {
      // The first bare quote must be the last character, so "a" b is refused.
      return i + 1 == raw.size();
    } else {
      out += c;
    }
  }
  return false;
}

// Tells when bare text would not read back as the same text: "42" would return as a number, blanks
// at the ends would be trimmed and a leading quote would open a quoted value. Empty text needs no
// quotes, since nothing behind the '=' reads as empty text. A quote or backslash further in needs
// none either, because unquoted values are taken as they stand.
bool NeedsQuotes(std::string const& text) {
  if (text.empty()) return false;
  int i;
  float f;
  if (ParseInt(text, i) || ParseFloat(text, f)) return true;
  return IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"';
}

// Escapes exactly the two characters that ParseQuoted unescapes, so the two functions must change
// together.
std::string Quote(std::string const& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Warnings of one load, counted so that a damaged file cannot flood the log.
class cl_LoadWarnings {
 public:
  // Keeps the pointer and not a copy, so the name must outlive this object.
  explicit cl_LoadWarnings(char const* name) : m_Name(name ? name : "(memory)") {}
  // Runs on whichever way the load ends. With 20 bad lines, 16 are logged one by one and this adds
  // that 4 more were not shown.
  ~cl_LoadWarnings() {
    if (m_Count > kMaxWarningsPerLoad) {
      cl_LogSystem::GetInstance()->LogWarning("@settings #W %s: %d more problems not shown", m_Name,
                                              m_Count - kMaxWarningsPerLoad);
    }
  }
  void Line(int line, char const* what) {
    if (++m_Count > kMaxWarningsPerLoad) return;
    cl_LogSystem::GetInstance()->LogWarning("@settings #W %s line %d: %s", m_Name, line, what);
  }

 private:
  char const* m_Name;
  int m_Count = 0;
};

// The properties of one holder by their names' ASCII lower case, built once per holder so that
// putting a section of n keys costs n look-ups rather than n walks over every property. Where
// two names differ only in case, the one the holder's map lists first is found.
class cl_CaseBlindNames {
 public:
  explicit cl_CaseBlindNames(cl_CoreNode& holder) : m_Holder(holder) {
    for (auto it = holder.PropertyMapConstBegin(); it != holder.PropertyMapConstEnd(); ++it) {
      if (it->first) Add(it->first->GetName());
    }
  }

  // The property whose name equals `key` without regard to case; the exact spelling first.
  cl_Property* Find(std::string const& key) {
    if (m_Holder.GetPropertyCount() == 0) return nullptr;
    if (cl_Property* exact = m_Holder.GetProperty(key.c_str())) return exact;
    auto it = m_Names.find(kernel::LowerAscii(key));
    if (it == m_Names.end()) return nullptr;
    if (cl_Property* found = m_Holder.GetProperty(it->second.c_str())) return found;
    m_Names.erase(it);  // removed since (a change callback may do so)
    return nullptr;
  }

  // emplace leaves an existing entry alone, which is what lets the first of two names differing
  // only in case win.
  void Add(char const* name) {
    if (name) m_Names.emplace(kernel::LowerAscii(name), name);
  }

 private:
  cl_CoreNode& m_Holder;
  // Spellings are held instead of property pointers, so Find asks the holder anew and cannot
  // return a property that was removed in the meantime.
  std::unordered_map<std::string, std::string> m_Names;  // lower case -> spelling
};

bool SameKind(cl_Property const& property, cl_IniFile::en_ValueType type) {
  switch (type) {
    case cl_IniFile::EN_INI_INT:
      return property.IsExactly<kernel::cl_IntProperty>();
    case cl_IniFile::EN_INI_FLOAT:
      return property.IsExactly<kernel::cl_FloatProperty>();
    default:
      return property.IsExactly<kernel::cl_StringProperty>();
  }
}

// Names the three classes whose properties PutValue may remove and replace when the kind of the
// value differs.
bool IsPlainKind(cl_Property const& property) {
  return property.IsExactly<kernel::cl_IntProperty>() ||
         property.IsExactly<kernel::cl_FloatProperty>() ||
         property.IsExactly<kernel::cl_StringProperty>();
}

}  // namespace

// ---- reading ----

bool cl_IniFile::Load(char const* name) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  if (!name || !*name) return false;
  int size = files->GetFileSize(name);
  // A negative size is taken as a missing file, which is an ordinary case and therefore logged as
  // information, not as a warning.
  if (size < 0) {
    log->LogInfo("@settings cl_IniFile: no settings file %s", name);
    return false;
  }
  // Checked before reading, so that an oversized file is refused without first filling memory with
  // it.
  if (size > ms_MaxFileBytes) {
    log->LogWarning("@settings #W cl_IniFile: %s refused: %d bytes, more than %d", name, size,
                    ms_MaxFileBytes);
    return false;
  }
  std::vector<unsigned char> bytes;
  if (!files->ReadFile(name, bytes)) {
    log->LogWarning("@settings #W cl_IniFile: %s could not be read", name);
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(ms_MaxFileBytes)) {  // grew since it was measured
    log->LogWarning("@settings #W cl_IniFile: %s refused: more than %d bytes", name,
                    ms_MaxFileBytes);
    return false;
  }
  return LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), name);
}

bool cl_IniFile::LoadFromMemory(unsigned char const* data, int size, char const* name) {
  // Null data is accepted only together with size 0, which loads nothing and succeeds.
  if (size < 0 || (size > 0 && !data)) return false;
  if (size > ms_MaxFileBytes) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@settings #W cl_IniFile: %s refused: more than %d bytes", name ? name : "(memory)",
        ms_MaxFileBytes);
    return false;
  }
  std::string_view text(reinterpret_cast<char const*>(data), static_cast<std::size_t>(size));
  // Drops a UTF-8 byte order mark. Left in place it would become part of the first line, and a '['
  // header there would not be recognised.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  cl_LoadWarnings warnings(name);
  int section = -1;           // the section keys go into; -1 none
  bool skipping = false;      // keys of a refused section: warned once at its header
  bool warnedOrphan = false;  // keys before the first section: warned once
  bool skippingKeys = false;  // keys over the bound of the current section: warned once
  int lineNumber = 0;
  std::string quoted;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is taken off the rest before it is examined, so each continue below moves on to the
    // next line and the loop must end. A last line without '\n' takes all that is left.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > static_cast<std::size_t>(ms_MaxLineBytes)) {
      warnings.Line(lineNumber, "line longer than 4096 bytes skipped");
      continue;
    }
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;

    if (line[0] == '[') {
      // A header without its closing ']' gives an empty name, which the check below refuses.
      // Blanks inside the brackets are dropped, so "[ video ]" names the section video.
      std::string_view inner = line.back() == ']' && line.size() >= 2
                                   ? Trim(line.substr(1, line.size() - 2))
                                   : std::string_view();
      if (!IsValidName(inner)) {
        warnings.Line(lineNumber, "bad section name; its keys are skipped");
        // Leaving the current section keeps the keys under a bad header from landing in the
        // section before it.
        section = -1;
        skipping = true;
        continue;
      }
      AddSection(std::string(inner));
      // AddSection has run first, so the name is in the index and operator[] finds it instead of
      // inserting a 0. A repeated header, in whatever case, leads back to the section already
      // there, and its keys are merged.
      section = m_Index[kernel::LowerAscii(std::string(inner))];
      skipping = false;
      skippingKeys = false;
      continue;
    }
    if (section < 0) {
      if (!skipping && !warnedOrphan) {
        warnings.Line(lineNumber, "key before the first section skipped");
        warnedOrphan = true;
      }
      continue;
    }
    // The first '=' splits the line and later ones belong to the value: "a = b=c" gives the key a
    // and the value b=c.
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      warnings.Line(lineNumber, "no '=' in the line; skipped");
      continue;
    }
    std::string_view key = Trim(line.substr(0, equals));
    if (!IsValidName(key)) {
      warnings.Line(lineNumber, "bad key name; skipped");
      continue;
    }
    std::string_view raw = Trim(line.substr(equals + 1));
    st_Value parsed;
    if (!raw.empty() && raw[0] == '"') {
      if (!ParseQuoted(raw, quoted)) {
        warnings.Line(lineNumber, "unclosed quotes or text behind them; skipped");
        continue;
      }
      parsed.m_Text = quoted;
    } else {
      // The text is kept as the file spells it even when it parses as a number: 007 has the text
      // "007" and the int 7.
      parsed.m_Text = raw;
      if (ParseInt(raw, parsed.m_Int)) {
        parsed.m_Type = EN_INI_INT;
      } else if (ParseFloat(raw, parsed.m_Float)) {
        parsed.m_Type = EN_INI_FLOAT;
      }
    }
    st_Section& into = m_Sections[static_cast<std::size_t>(section)];
    // At the bound a key that is already in the section can still be changed; only new keys are
    // turned away.
    if (into.m_Values.size() >= static_cast<std::size_t>(ms_MaxKeysPerSection) &&
        into.m_Index.find(kernel::LowerAscii(std::string(key))) == into.m_Index.end()) {
      if (!skippingKeys)
        warnings.Line(lineNumber, "too many keys in the section; new ones skipped");
      skippingKeys = true;
      continue;
    }
    // A repeated key overwrites the earlier value, so the last line wins, but the entry keeps its
    // place and its first spelling.
    st_Value* value = SetValue(into, std::string(key));
    value->m_Type = parsed.m_Type;
    value->m_Text = std::move(parsed.m_Text);
    value->m_Int = parsed.m_Int;
    value->m_Float = parsed.m_Float;
  }
  return true;
}

// ---- core nodes ----

namespace {

void PutValue(cl_CoreNode& holder, cl_CaseBlindNames& names, std::string const& key,
              cl_IniFile::en_ValueType type, std::string const& text, int i, float f) {
  cl_Property* old = names.Find(key);
  // The name is copied because the property it comes from may be removed below. The holder's
  // spelling wins over the file's: with a property Width, the key width changes that one and adds
  // no second.
  std::string name = old ? old->GetName() : key;
  if (!old) names.Add(name.c_str());
  // A plain value of another kind is replaced; a property of a special class (bound to a
  // member) is kept and takes the value converted into its own kind.
  if (old && IsPlainKind(*old) && !SameKind(*old, type)) {
    holder.RemoveProperty(name.c_str());
  }
  bool changed = false;
  switch (type) {
    case cl_IniFile::EN_INI_INT:
      changed = holder.ChangeProperty(kernel::cl_IntProperty(name.c_str(), i));
      break;
    case cl_IniFile::EN_INI_FLOAT:
      changed = holder.ChangeProperty(kernel::cl_FloatProperty(name.c_str(), f));
      break;
    default: {
      changed = holder.ChangeProperty(kernel::cl_StringProperty(name.c_str(), text.c_str()));
      break;
    }
  }
  // A value that is not taken costs a warning and nothing more; the callers go on with the next
  // key.
  if (!changed) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@settings #W cl_IniFile: %s of %s does not take the value \"%s\"", name.c_str(),
        holder.GetName(true), text.c_str());
  }
}

}  // namespace

// Each section goes to the child node of the same name, which is made when there is none. If a
// child cannot be made or attached, the method stops there and returns false, and the sections
// before it stay applied.
bool cl_IniFile::MakeProperties(cl_CoreNode& node) {
  for (st_Section const& section : m_Sections) {
    cl_CoreNode* child = node.FindChild(section.m_Name.c_str());
    if (!child) {
      cl_SmartPointer<cl_CoreNode> made(new (std::nothrow) cl_CoreNode(section.m_Name.c_str()));
      if (!made || !node.AddChild(*made)) return false;
      child = made.Get();
    }
    cl_CaseBlindNames names(*child);
    for (st_Value const& value : section.m_Values) {
      PutValue(*child, names, value.m_Key, value.m_Type, value.m_Text, value.m_Int, value.m_Float);
    }
  }
  return true;
}

// Puts one section into the node itself, without a child in between. False means that the section
// does not exist; values that were not taken show only in the log.
bool cl_IniFile::MakeProperties(cl_CoreNode& node, char const* sectionName) {
  st_Section const* section = FindSection(sectionName);
  if (!section) return false;
  cl_CaseBlindNames names(node);
  for (st_Value const& value : section->m_Values) {
    PutValue(node, names, value.m_Key, value.m_Type, value.m_Text, value.m_Int, value.m_Float);
  }
  return true;
}

// The way back for a single node: its name picks the section and its int, float and string
// properties become values. Other kinds of property are passed over, and keys the section already
// had stay. A setter may refuse one value with a warning without changing the result.
bool cl_IniFile::GetProperties(cl_CoreNode& node) {
  char const* sectionName = node.GetName();
  if (!sectionName || !IsValidName(sectionName)) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@settings #W cl_IniFile: node %s cannot name a section", node.GetName(true));
    return false;
  }
  for (auto it = node.PropertyMapConstBegin(); it != node.PropertyMapConstEnd(); ++it) {
    cl_Property const* property = it->second;
    char const* key = it->first ? it->first->GetName() : nullptr;
    if (!property || !key) continue;
    if (property->IsExactly<kernel::cl_IntProperty>()) {
      SetValue(sectionName, key, static_cast<kernel::cl_IntProperty const*>(property)->GetValue());
    } else if (property->IsExactly<kernel::cl_FloatProperty>()) {
      SetValue(sectionName, key,
               static_cast<kernel::cl_FloatProperty const*>(property)->GetValue());
    } else if (property->IsExactly<kernel::cl_StringProperty>()) {
      SetValue(sectionName, key, property->GetValueString());
    }
  }
  // An empty node still gets its section.
  if (!FindSection(sectionName)) AddSection(sectionName);
  return true;
}

// ---- writing ----

std::string cl_IniFile::ToText() const {
  std::string out;
  for (st_Section const& section : m_Sections) {
    if (!out.empty()) out += '\n';
    out += '[';
    out += section.m_Name;
    out += "]\n";
    for (st_Value const& value : section.m_Values) {
      std::string line = value.m_Key + " = ";
      if (value.m_Type == EN_INI_INT) {
        // Numbers are written from the parsed value and not from m_Text, so a loaded 007 is saved
        // as 7 and 1.50 as 1.5.
        line += std::to_string(value.m_Int);
      } else if (value.m_Type == EN_INI_FLOAT) {
        line += FormatFloat(value.m_Float);
      } else {
        line += NeedsQuotes(value.m_Text) ? Quote(value.m_Text) : value.m_Text;
      }
      // A line the reader would skip is not written: what is saved reads back whole.
      if (line.size() > static_cast<std::size_t>(ms_MaxLineBytes)) {
        cl_LogSystem::GetInstance()->LogWarning(
            "@settings #W cl_IniFile: [%s] %s not written: its line would be longer than %d bytes",
            section.m_Name.c_str(), value.m_Key.c_str(), ms_MaxLineBytes);
        continue;
      }
      out += line;
      out += '\n';
    }
  }
  return out;
}

// The text is built in full before the file is opened. Empty text skips the write but still opens
// and closes the file, and success is reported only after Close has succeeded too.
bool cl_IniFile::Save(char const* name) {
  if (!name || !*name) return false;
  std::string text = ToText();
  cl_FileDataStream file;
  if (!file.Open(name, 2, 0, cl_FileSystem::EN_LOCATION_WRITE)) {
    cl_LogSystem::GetInstance()->LogWarning("@settings #W cl_IniFile: %s cannot be written", name);
    return false;
  }
  if (!text.empty() &&
      file.WriteBuffer(reinterpret_cast<unsigned char*>(text.data()),
                       static_cast<int>(text.size())) != static_cast<int>(text.size())) {
    file.Close();
    return false;
  }
  if (!file.Close()) {
    cl_LogSystem::GetInstance()->LogWarning("@settings #W cl_IniFile: writing %s failed", name);
    return false;
  }
  return true;
}

// ---- values ----

cl_IniFile::st_Section* cl_IniFile::FindSection(char const* name) {
  if (!name) return nullptr;
  auto it = m_Index.find(kernel::LowerAscii(name));
  // The pointer leads into the vector, so it holds only until a section is added or everything is
  // cleared.
  return it == m_Index.end() ? nullptr : &m_Sections[static_cast<std::size_t>(it->second)];
}

cl_IniFile::st_Section const* cl_IniFile::FindSection(char const* name) const {
  return const_cast<cl_IniFile*>(this)->FindSection(name);
}

// Finds or makes a section. emplace offers the next free position, and only a new name uses it, so
// the section must be appended at once to keep index and vector in step. The reference is good
// until the next section is added.
cl_IniFile::st_Section& cl_IniFile::AddSection(std::string const& name) {
  auto [it, added] = m_Index.emplace(kernel::LowerAscii(name), static_cast<int>(m_Sections.size()));
  if (added) {
    m_Sections.emplace_back();
    m_Sections.back().m_Name = name;
  }
  return m_Sections[static_cast<std::size_t>(it->second)];
}

cl_IniFile::st_Value const* cl_IniFile::FindValue(char const* sectionName, char const* key) const {
  st_Section const* section = FindSection(sectionName);
  if (!section || !key) return nullptr;
  auto it = section->m_Index.find(kernel::LowerAscii(key));
  return it == section->m_Index.end() ? nullptr
                                      : &section->m_Values[static_cast<std::size_t>(it->second)];
}

// Does for keys what AddSection does for sections. It only finds or makes the entry; the caller
// must fill in type, text and number.
cl_IniFile::st_Value* cl_IniFile::SetValue(st_Section& section, std::string const& key) {
  auto [it, added] =
      section.m_Index.emplace(kernel::LowerAscii(key), static_cast<int>(section.m_Values.size()));
  if (added) {
    section.m_Values.emplace_back();
    section.m_Values.back().m_Key = key;
  }
  return &section.m_Values[static_cast<std::size_t>(it->second)];
}

// Guards the public setters, so that they store only names the reader will accept again.
bool cl_IniFile::CheckNames(char const* section, char const* key) const {
  if (section && key && IsValidName(section) && IsValidName(key)) return true;
  cl_LogSystem::GetInstance()->LogWarning("@settings #W cl_IniFile: bad name [%s] %s refused",
                                          section ? section : "(null)", key ? key : "(null)");
  return false;
}

// Loading and the setters store a text for numbers too, so this getter serves values of each type.
// The number getters insist on their own type: an int 5 is not handed out as a float. Where a
// getter returns false, value is left as it was.
bool cl_IniFile::GetValue(char const* section, char const* key, kernel::cl_String& value) const {
  st_Value const* found = FindValue(section, key);
  if (!found) return false;
  value = found->m_Text.c_str();
  return true;
}

bool cl_IniFile::GetValue(char const* section, char const* key, int& value) const {
  st_Value const* found = FindValue(section, key);
  if (!found || found->m_Type != EN_INI_INT) return false;
  value = found->m_Int;
  return true;
}

bool cl_IniFile::GetValue(char const* section, char const* key, float& value) const {
  st_Value const* found = FindValue(section, key);
  if (!found || found->m_Type != EN_INI_FLOAT) return false;
  value = found->m_Float;
  return true;
}

cl_IniFile::en_ValueType cl_IniFile::GetType(char const* section, char const* key) const {
  st_Value const* found = FindValue(section, key);
  return found ? found->m_Type : EN_INI_NONE;
}

// Null is stored as empty text. The type is text whatever the characters look like, so "12" set
// here is not given out as an int and is saved in quotes.
void cl_IniFile::SetValue(char const* section, char const* key, char const* value) {
  if (!CheckNames(section, key)) return;
  std::string text = value ? value : "";
  // Each value takes one line in the file, and what follows a '\n' would be read back as a line of
  // its own.
  if (text.find_first_of("\r\n") != std::string::npos) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@settings #W cl_IniFile: [%s] %s refused: a value cannot hold a line break", section, key);
    return;
  }
  st_Value* stored = SetValue(AddSection(section), key);
  stored->m_Type = EN_INI_TEXT;
  stored->m_Text = std::move(text);
}

void cl_IniFile::SetValue(char const* section, char const* key, int value) {
  if (!CheckNames(section, key)) return;
  st_Value* stored = SetValue(AddSection(section), key);
  stored->m_Type = EN_INI_INT;
  stored->m_Int = value;
  stored->m_Text = std::to_string(value);
}

void cl_IniFile::SetValue(char const* section, char const* key, float value) {
  if (!CheckNames(section, key)) return;
  // Infinity and NaN have no spelling that ParseFloat accepts, so they could not be read back as
  // floats.
  if (!std::isfinite(value)) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@settings #W cl_IniFile: [%s] %s refused: not a finite number", section, key);
    return;
  }
  st_Value* stored = SetValue(AddSection(section), key);
  stored->m_Type = EN_INI_FLOAT;
  stored->m_Float = value;
  stored->m_Text = FormatFloat(value);
}

// The index holds positions in the section list, so the two must be emptied together.
void cl_IniFile::Clear() {
  m_Sections.clear();
  m_Index.clear();
}

// Drops the characters a section or key name may not hold: "player #1" becomes "player1". The
// result is empty for null or when no character is left, and an empty name is not a valid one.
std::string cl_IniFile::ReduceUserName(char const* userName) {
  std::string out;
  if (!userName) return out;
  for (char const* c = userName; *c; ++c) {
    if (IsNameChar(*c)) out += *c;
  }
  return out;
}

}  // namespace yarvo::services
