/*
 * Splits a command line into parameters and reads them as name=value pairs, and keeps that line
 * together with the path, name and handle of the process. Reading is stateful: FirstParam starts
 * it and NextParam continues from the position left in the object, while the GetParam methods work
 * only on the parameter they are given. The process information holds its command line as a member
 * and also hangs it into the node tree as a child, which is why construction and destruction take
 * extra steps.
 */
#include "shellkit/ProcessInfo.h"

namespace yarvo::shellkit {

using kernel::cl_String;

// ---- command line ----

cl_CommandLineInfo::cl_CommandLineInfo() : cl_CoreNode("CmdLine") {}

cl_CommandLineInfo::cl_CommandLineInfo(char const* commandLine)
    : cl_CoreNode("CmdLine"), m_CommandLine(commandLine) {}

cl_CommandLineInfo::cl_CommandLineInfo(cl_CommandLineInfo const& other)
    : cl_CoreNode("CmdLine"), m_CommandLine(other.m_CommandLine) {}

cl_CommandLineInfo& cl_CommandLineInfo::operator=(cl_CommandLineInfo const& other) {
  m_CommandLine = other.m_CommandLine;
  // The old position belonged to the replaced text; after this, NextParam returns false until
  // FirstParam is called. The node base is not assigned, so the target keeps its place in the
  // tree.
  m_Position = -1;
  return *this;
}

// For "a=1 b=2" the space is at 3: the parameter is "a=1" and m_Position becomes 3. An empty line
// still returns true, with an empty parameter.
bool cl_CommandLineInfo::FirstParam(cl_String& parameter) {
  m_Position = -1;
  int space = m_CommandLine.Find(' ');
  // A space at the very start does not end a parameter: the first one keeps it.
  if (space == 0) space = m_CommandLine.Find(1, ' ');
  if (space < 0) {
    parameter = m_CommandLine;
    return true;
  }
  parameter = m_CommandLine.Left(space);
  m_Position = space;
  return true;
}

bool cl_CommandLineInfo::NextParam(cl_String& parameter) {
  int const length = m_CommandLine.GetLength();
  // m_Position is the index of the space that ended the last parameter. FirstParam never stores 0,
  // so zero or less means nothing is left to read.
  if (m_Position <= 0 || m_Position >= length) return false;
  // A run of spaces separates like one.
  int start = m_Position + 1;
  while (start < length && m_CommandLine[start] == ' ') ++start;
  int space = start < length ? m_CommandLine.Find(start, ' ') : -1;
  if (space < 0) {
    parameter = m_CommandLine.Mid(start);
    m_Position = -1;
    return true;
  }
  // In "a  b c" the first parameter ends at 1, start moves on to 3 and the next space is at 4,
  // which gives "b".
  parameter = m_CommandLine.Mid(start, space - start);
  m_Position = space;
  return true;
}

namespace {

// The index of the "=" that splits name from value; -1 when there is none or it stands first.
int FindSplit(cl_String const& parameter) {
  // The first "=" counts: "a=b=c" splits into "a" and "b=c", while "=c" has no name and is
  // refused.
  int at = parameter.Find('=');
  return at > 0 ? at : -1;
}

}  // namespace

// The name is trimmed, but GetParamValueString hands out the value as it stands. Without a split
// the output is left untouched.
bool cl_CommandLineInfo::GetParamName(cl_String const& parameter, cl_String& name) {
  int at = FindSplit(parameter);
  if (at < 0) return false;
  name = parameter.Left(at);
  name.Trim();
  return true;
}

bool cl_CommandLineInfo::GetParamValueString(cl_String const& parameter, cl_String& value) {
  int at = FindSplit(parameter);
  if (at < 0) return false;
  value = parameter.Mid(at + 1);
  return true;
}

bool cl_CommandLineInfo::GetParamValueBool(cl_String const& parameter, bool& value) {
  cl_String text;
  if (!GetParamValueString(parameter, text)) return false;
  if (text.CompareNoCase(cl_String("true"))) {
    value = true;
    return true;
  }
  if (text.CompareNoCase(cl_String("false"))) {
    value = false;
    return true;
  }
  // Text that is neither word is read as a number: "x=1" gives true, "x=0" false, and "x=2" fails
  // with value unchanged.
  switch (text.ToInteger()) {
    case 1:
      value = true;
      return true;
    case 0:
      value = false;
      return true;
    default:
      return false;
  }
}

// True means that a split was found; the text after it is not checked for being a number.
bool cl_CommandLineInfo::GetParamValueInt(cl_String const& parameter, int& value) {
  cl_String text;
  if (!GetParamValueString(parameter, text)) return false;
  value = text.ToInteger();
  return true;
}

bool cl_CommandLineInfo::GetParamValueFloat(cl_String const& parameter, float& value) {
  cl_String text;
  if (!GetParamValueString(parameter, text)) return false;
  value = text.ToFloat();
  return true;
}

// ---- process information ----

cl_ProcessInfo::cl_ProcessInfo() : cl_CoreNode("ProcessInfo") { AdoptCommandLine(); }

cl_ProcessInfo::cl_ProcessInfo(cl_String const& path, cl_String const& name,
                               cl_CommandLineInfo& commandLine, cl_String const& processHandle)
    : cl_CoreNode("ProcessInfo"),
      m_ApplicationPath(path),
      m_ApplicationName(name),
      m_ProcessHandle(processHandle),
      m_CommandLineInfo(commandLine) {
  AdoptCommandLine();
}

// The base is built anew instead of copied, so the new object starts with its own place in the
// tree and adopts its own copy of the command line.
cl_ProcessInfo::cl_ProcessInfo(cl_ProcessInfo const& other)
    : cl_CoreNode("ProcessInfo"),
      m_ApplicationPath(other.m_ApplicationPath),
      m_ApplicationName(other.m_ApplicationName),
      m_ProcessHandle(other.m_ProcessHandle),
      m_CommandLineInfo(other.m_CommandLineInfo) {
  AdoptCommandLine();
}

cl_ProcessInfo& cl_ProcessInfo::operator=(cl_ProcessInfo const& other) {
  if (this == &other) return *this;
  m_ApplicationPath = other.m_ApplicationPath;
  m_ApplicationName = other.m_ApplicationName;
  m_ProcessHandle = other.m_ProcessHandle;
  m_CommandLineInfo = other.m_CommandLineInfo;
  m_CommandLineInfo.SetName("CmdLine");
  // Assigning the command line leaves its parent alone, so it is added again only if it is not
  // already a child here.
  if (m_CommandLineInfo.GetParent() != this) AddChild(m_CommandLineInfo);
  return *this;
}

cl_ProcessInfo::~cl_ProcessInfo() {
  // The command line is a member: it leaves the tree before the tree is released.
  m_CommandLineInfo.Remove();
  CleanUpHierarchy();
}

void cl_ProcessInfo::AdoptCommandLine() {
  // The command line lives inside this object, so a reference is taken for it before the tree gets
  // hold of it. Each constructor calls this once; assignment does not, which keeps the reference
  // from being taken twice.
  m_CommandLineInfo.AddRef();
  m_CommandLineInfo.SetName("CmdLine");
  AddChild(m_CommandLineInfo);
}

}  // namespace yarvo::shellkit
