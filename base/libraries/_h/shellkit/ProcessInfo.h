// What the rest of the system knows about the running process: the command line, handed out
// parameter by parameter (name=value), and the executable's directory and name with the
// instance and main-window handles as decimal texts. The frame builds both at start-up.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::shellkit {

class cl_CommandLineInfo : public kernel::cl_CoreNode {
  friend class cl_ProcessInfo;

 public:
  explicit cl_CommandLineInfo(char const* commandLine);
  // Takes the other's command line only; the split starts afresh.
  cl_CommandLineInfo(cl_CommandLineInfo const& other);
  cl_CommandLineInfo& operator=(cl_CommandLineInfo const& other);
  ~cl_CommandLineInfo() override = default;

  char const* NameOfClass() const override { return "cl_CommandLineInfo"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  kernel::cl_String const& GetCommandLine() const { return m_CommandLine; }

  // Parameters are separated by spaces and nothing else: quotes have no meaning. FirstParam
  // restarts at the beginning and is true even for an empty line (one empty parameter).
  bool FirstParam(kernel::cl_String& parameter);
  bool NextParam(kernel::cl_String& parameter);

  // A parameter as FirstParam or NextParam gave it, of the form name=value. Without "=" (or
  // with "=" first) every reader is false and leaves its output as it was.
  static bool GetParamName(kernel::cl_String const& parameter, kernel::cl_String& name);
  static bool GetParamValueString(kernel::cl_String const& parameter, kernel::cl_String& value);
  // "true"/"false" in any case, else 1 or 0; any other text is false with the output unchanged.
  static bool GetParamValueBool(kernel::cl_String const& parameter, bool& value);
  // True whenever the parameter is name=value, whatever the value holds.
  static bool GetParamValueInt(kernel::cl_String const& parameter, int& value);
  static bool GetParamValueFloat(kernel::cl_String const& parameter, float& value);

 private:
  cl_CommandLineInfo();

  kernel::cl_String m_CommandLine;
  // The split's state: the space that ended the last parameter, -1 before the first or after the
  // last.
  int m_Position = -1;
};

class cl_ProcessInfo : public kernel::cl_CoreNode {
 public:
  cl_ProcessInfo(kernel::cl_String const& path, kernel::cl_String const& name,
                 cl_CommandLineInfo& commandLine, kernel::cl_String const& processHandle);
  // Copies path, name, process handle and command line, but not the main window handle.
  cl_ProcessInfo(cl_ProcessInfo const& other);
  cl_ProcessInfo& operator=(cl_ProcessInfo const& other);
  ~cl_ProcessInfo() override;

  char const* NameOfClass() const override { return "i_ProcessInfo"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  kernel::cl_String GetApplicationPath() const { return m_ApplicationPath; }
  kernel::cl_String GetApplicationName() const { return m_ApplicationName; }
  kernel::cl_String GetProcessHandle() const { return m_ProcessHandle; }
  kernel::cl_String GetMainWindowHandle() const { return m_MainWindowHandle; }
  cl_CommandLineInfo* GetCommandLineInfo() { return &m_CommandLineInfo; }

  void SetApplicationPath(kernel::cl_String path) { m_ApplicationPath = path; }
  void SetMainWindowHandle(kernel::cl_String const& handle) { m_MainWindowHandle = handle; }

 private:
  cl_ProcessInfo();
  // The command line lives inside this object: it is a child of this node with one extra
  // reference, so releasing the tree never deletes it.
  void AdoptCommandLine();

  kernel::cl_String m_ApplicationPath;
  kernel::cl_String m_ApplicationName;
  kernel::cl_String m_ProcessHandle;
  kernel::cl_String m_MainWindowHandle;
  cl_CommandLineInfo m_CommandLineInfo;
};

}  // namespace yarvo::shellkit
