// The debug console: turns typed lines into calls of registered commands. The game framework
// makes it, registers it at "\Console" and calls Frame once per idle turn; the world and the HUD
// register their commands. Lines come from the debug network's channel "Console" and from
// tests; output goes to the log on channel "Console".
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"

namespace yarvo::services {

struct cl_Message;

// A command's handler. `args` holds the arguments as properties "0", "1", ... (int, float or
// string, see cl_AIDConsole::SplitLine); the node's name is the command's name as typed. False
// shows the command's usage line.
typedef bool (*tf_ConsoleCommand)(void* userData, int tag, const kernel::cl_CoreNode& args);

// One argument of a split line.
struct st_ConsoleToken {
  enum en_Kind { EN_INT, EN_FLOAT, EN_STRING };
  en_Kind m_Kind = EN_STRING;
  std::string m_Text;  // the token, quotes and escapes removed
  int m_Int = 0;
  float m_Float = 0.0f;
};

class cl_AIDConsole : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr size_t ms_MaxLine = 1024;
  static constexpr size_t ms_MaxName = 32;
  static constexpr size_t ms_MaxArgs = 16;
  static constexpr size_t ms_MaxQueued = 64;

  cl_AIDConsole();
  ~cl_AIDConsole() override;

  // Registers "help" and, when a debug network exists, its channel "Console"; true.
  bool Init();

  // `name`: letters, digits and '_', at most 32, matched without regard to case. A name
  // registered again replaces the earlier command (info line). False (logged) for a bad name or
  // no handler. `tag` is handed back to the handler unchanged.
  bool AddCommand(const char* name, tf_ConsoleCommand handler, void* userData, int tag,
                  const char* usage, const char* help);
  // Removes every command of that user data; the count removed.
  int RemoveCommandsByUserData(void* userData);
  bool HasCommand(const char* name) const;

  // Main thread: splits the line and runs its command now. False for an empty or refused line,
  // an unknown command, or a command that reported failure.
  bool ExecuteLine(const char* line);
  // Any thread: queues the line for the next Frame. False (logged) when the line is too long
  // or ms_MaxQueued lines wait already.
  bool Submit(const char* line);
  // Main thread: runs the lines queued before this call, in order. Lines a command submits run
  // at the next Frame.
  void Frame();

  // The splitting rules. Tokens are separated by spaces or tabs (line breaks count as spaces).
  // A token that starts with a double quote runs to the closing quote, or to the end of the
  // line when there is none; inside it \" and \\ are escapes, any other backslash stays, and
  // the token is always a string. Unquoted tokens are ints when they match [+-]?[0-9]+ within
  // 32 bits, floats when they are decimal numbers with a point or an exponent (12.5, -.25, 1e3)
  // within float range, strings otherwise. Token 0 is the name. False for a line over
  // ms_MaxLine bytes or one without a name; arguments past ms_MaxArgs are dropped and
  // `extraArgs` counts them.
  static bool SplitLine(const char* line, std::string& name, std::vector<st_ConsoleToken>& args,
                        size_t& extraArgs);

 private:
  struct st_Command {
    std::string m_Name;  // as registered
    tf_ConsoleCommand m_Handler = nullptr;
    void* m_UserData = nullptr;
    int m_Tag = 0;
    std::string m_Usage;
    std::string m_Help;
  };

  static bool Help(void* userData, int tag, const kernel::cl_CoreNode& args);
  static bool ChannelHandler(void* context, const cl_Message& msg);
  void ShowUsage(st_Command const& command) const;

  std::map<std::string, st_Command> m_Commands;  // by lower-case name: help lists them sorted
  mutable std::mutex m_QueueLock;
  std::vector<std::string> m_Queue;
  bool m_NetworkBound = false;
};

}  // namespace yarvo::services
