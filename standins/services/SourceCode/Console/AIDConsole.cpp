/*
 * Turns lines of text into calls of registered handlers. Submit checks and queues a line under a
 * mutex, ChannelHandler feeds network messages into Submit, and Frame later takes the whole queue
 * and passes each line to ExecuteLine. There the first word picks a command by its lower-case
 * name, and the other words reach the handler as properties "0", "1" and so on of a node. The
 * mutex covers the queue alone: the command map has no lock, so adding, removing and executing
 * commands must not overlap between threads.
 */
#include "services/AIDConsole.h"

#include <charconv>
#include <cstring>

#include "kernel/Ascii.h"
#include "kernel/Property.h"
#include "kernel/SmartPointer.h"
#include "services/AIDNetwork.h"
#include "services/Log.h"

namespace yarvo::services {

using kernel::LowerAscii;

YARVO_IMPLEMENT_CLASS(cl_AIDConsole, kernel::cl_CoreNode, 0)

namespace {

constexpr char const* ms_LogChannel = "Console";
constexpr char const* ms_NetChannel = "Console";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length test runs only on a character that exists, so a name of exactly ms_MaxName characters
// passes: its terminator ends the loop first. One character more is met with length equal to
// ms_MaxName and refused, as is an empty name.
bool IsValidName(char const* name) {
  size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    char const c = name[length];
    bool const ok = IsDigit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok || length >= cl_AIDConsole::ms_MaxName) return false;
  }
  return length > 0;
}

// [+-]?[0-9]+ within 32 bits.
bool ReadInt(std::string const& text, int& value) {
  size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // Refuses a lone sign and the empty text alike; past this point text[0] exists, which the sign
  // test below relies on.
  if (at == text.size()) return false;
  for (size_t i = at; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  // from_chars takes a minus but no plus.
  char const* first = text.data() + (text[0] == '+' ? 1 : 0);
  char const* last = text.data() + text.size();
  // A value outside 32 bits comes back as an error here. "2147483648" therefore fails, ReadFloat
  // refuses it too for want of a point or exponent, and SplitLine leaves it without a number kind.
  auto const [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

// A decimal number with a point or an exponent: digits[.digits] or .digits, then [eE][+-]digits.
bool ReadFloat(std::string const& text, float& value) {
  size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // Counts the digits on both sides of the point, so "5." and ".5" get past the zero test below
  // while "." and "-." do not.
  size_t digits = 0;
  bool point = false;
  bool exponent = false;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    point = true;
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    exponent = true;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t const expStart = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    // An exponent needs a digit of its own: "1e" and "1e+" are no numbers.
    if (at == expStart) return false;
  }
  // The whole text must be used up, and a plain run of digits is left to ReadInt: "1e3" goes on
  // from here, "12" and "1.5x" do not.
  if (at != text.size() || (!point && !exponent)) return false;
  // from_chars: no locale, and no leading plus.
  char const* first = text.data() + (text[0] == '+' ? 1 : 0);
  char const* last = text.data() + text.size();
  auto const [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  return error == std::errc() && end == last;
}

void LogLines(char const* prefix, std::string const& text) {
  // Texts such as a usage may span lines: each becomes a record of its own.
  size_t at = 0;
  // The body runs at least once, so an empty text still logs one record holding the prefix. With
  // the prefix "Usage: ", the text "a\nb" gives "Usage: a" and "Usage: b".
  do {
    size_t const end = text.find('\n', at);
    std::string line = prefix;
    line.append(text, at, end == std::string::npos ? std::string::npos : end - at);
    cl_LogSystem::GetInstance()->LogText(ms_LogChannel, 0, line.c_str());
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
}

}  // namespace

cl_AIDConsole::cl_AIDConsole() = default;

// The network was given this object's raw address as context, so the handler has to be taken back
// before the object is gone. The network itself may have gone earlier, hence the test for null.
cl_AIDConsole::~cl_AIDConsole() {
  if (!m_NetworkBound) return;
  if (i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork()) {
    network->RemoveCommandHandler(ms_NetChannel, this);
  }
}

// May be called again: "help" is added only if no command has that name, and binding to the
// network is retried while it has not succeeded. The result is true even when no network is there,
// since the console also works without one through Submit and ExecuteLine.
bool cl_AIDConsole::Init() {
  if (!HasCommand("help")) {
    AddCommand("help", Help, this, 0, "help [name]",
               "Lists the commands, or shows the usage and help of one");
  }
  if (!m_NetworkBound) {
    if (i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork()) {
      // Console lines change the world: they are taken from this machine only. A network that
      // may listen beyond it gets no console channel.
      if (network->AllowsRemote()) {
        cl_LogSystem::GetInstance()->LogMessage(
            ms_LogChannel, EN_LOG_MESSAGE_WARNING,
            "Console: the debug network may be reached from other machines "
            "(DEBUG/AIDAllowRemote); its channel \"%s\" stays closed",
            ms_NetChannel);
      } else {
        // A refused registration leaves the flag false, so a later Init tries again and the
        // destructor has nothing to remove.
        m_NetworkBound = network->AddCommandHandler(ms_NetChannel, ChannelHandler, this);
      }
    }
  }
  return true;
}

// Names that differ only in case are one command, and a later registration replaces the earlier
// one. userData is stored as a bare pointer and handed to the handler at each call, so its owner
// must call RemoveCommandsByUserData before it goes away.
bool cl_AIDConsole::AddCommand(const char* name, tf_ConsoleCommand handler, void* userData, int tag,
                               const char* usage, const char* help) {
  if (name == nullptr || !IsValidName(name) || handler == nullptr) {
    cl_LogSystem::GetInstance()->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR,
                                            "Console: command '%.64s' not registered: a name "
                                            "of letters, digits and '_' (at most 32) and a "
                                            "handler are needed",
                                            name ? name : "");
    return false;
  }
  std::string const key = LowerAscii(name);
  // Asked before the operator[] below, which creates a missing entry and would make a new name
  // look like a replaced one.
  if (m_Commands.count(key) != 0) {
    cl_LogSystem::GetInstance()->LogMessage(ms_LogChannel, "Console: command '%s' replaced", name);
  }
  st_Command& command = m_Commands[key];
  command.m_Name = name;
  command.m_Handler = handler;
  command.m_UserData = userData;
  command.m_Tag = tag;
  command.m_Usage = usage ? usage : "";
  command.m_Help = help ? help : "";
  return true;
}

// Matches by address alone: null removes the commands registered with null, and the console's own
// address removes "help", which Init registered with it.
int cl_AIDConsole::RemoveCommandsByUserData(void* userData) {
  int removed = 0;
  for (auto it = m_Commands.begin(); it != m_Commands.end();) {
    if (it->second.m_UserData == userData) {
      // erase returns the next entry; advancing the erased iterator instead would be undefined.
      it = m_Commands.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

bool cl_AIDConsole::HasCommand(const char* name) const {
  return name != nullptr && m_Commands.count(LowerAscii(name)) != 0;
}

// The results are cleared first, so a false return leaves them empty with extraArgs at zero. That
// happens for a null line, one over ms_MaxLine bytes, and one whose first word is missing or
// empty.
bool cl_AIDConsole::SplitLine(const char* line, std::string& name,
                              std::vector<st_ConsoleToken>& args, size_t& extraArgs) {
  name.clear();
  args.clear();
  extraArgs = 0;
  if (line == nullptr) return false;
  // Looks one byte past the limit at most, enough to tell a line that fits from one that is too
  // long without measuring all of it.
  size_t const length = strnlen(line, ms_MaxLine + 1);
  if (length > ms_MaxLine) return false;

  bool first = true;
  size_t at = 0;
  for (;;) {
    while (at < length && IsSpace(line[at])) ++at;
    if (at >= length) break;
    st_ConsoleToken token;
    if (line[at] == '"') {
      ++at;
      while (at < length) {
        char const c = line[at];
        // A backslash escapes only a quote or another backslash; before anything else it is an
        // ordinary character. Inside quotes, a\"b becomes a"b, while C:\dir keeps its backslash.
        if (c == '\\' && at + 1 < length && (line[at + 1] == '"' || line[at + 1] == '\\')) {
          token.m_Text.push_back(line[at + 1]);
          at += 2;
          continue;
        }
        ++at;
        // The closing quote ends the token at once, so "a"b is two tokens, a and b. With no
        // closing quote the token runs to the end of the line.
        if (c == '"') break;
        token.m_Text.push_back(c);
      }
    } else {
      while (at < length && !IsSpace(line[at])) token.m_Text.push_back(line[at++]);
      // Only unquoted words are tried as numbers, which lets a caller pass the text 12 by writing
      // "12" in quotes. ReadInt goes first because ReadFloat refuses plain digits.
      if (ReadInt(token.m_Text, token.m_Int)) {
        token.m_Kind = st_ConsoleToken::EN_INT;
      } else if (ReadFloat(token.m_Text, token.m_Float)) {
        token.m_Kind = st_ConsoleToken::EN_FLOAT;
      }
    }
    if (first) {
      name = token.m_Text;
      first = false;
    } else if (args.size() < ms_MaxArgs) {
      args.push_back(std::move(token));
    } else {
      // Arguments past the limit are counted rather than stored, so that ExecuteLine can say how
      // many it ignored.
      ++extraArgs;
    }
  }
  // A blank line ends up here, and so does one that starts with an empty pair of quotes; the
  // latter may have filled args already.
  if (name.empty()) {
    args.clear();
    extraArgs = 0;
    return false;
  }
  return true;
}

// Runs the line at once on the calling thread, unlike Submit. The result is what the handler
// returned, or false if no handler was reached.
bool cl_AIDConsole::ExecuteLine(const char* line) {
  std::string name;
  std::vector<st_ConsoleToken> args;
  size_t extra = 0;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (!SplitLine(line, name, args, extra)) {
    // SplitLine also fails for null and blank lines; those stay silent and only an overlong line
    // is logged.
    if (line != nullptr && strnlen(line, ms_MaxLine + 1) > ms_MaxLine) {
      log->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR,
                      "Console: a line longer than %zu bytes was refused", ms_MaxLine);
    }
    return false;
  }
  auto const found = m_Commands.find(LowerAscii(name));
  if (found == m_Commands.end()) {
    log->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR, "Unknown command '%.64s'", name.c_str());
    return false;
  }
  if (extra > 0) {
    log->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_WARNING,
                    "Console: %zu arguments past the %zuth were ignored", extra, ms_MaxArgs);
  }

  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode(name.c_str());
  for (size_t i = 0; i < args.size(); ++i) {
    // Keys are positions counted after the command name: for the line go 12 "big cat" 1.5 the node
    // holds "0" as the int 12, "1" as the string big cat and "2" as the float 1.5.
    std::string const key = std::to_string(i);
    st_ConsoleToken const& token = args[i];
    switch (token.m_Kind) {
      case st_ConsoleToken::EN_INT:
        node->SetValueInt(key.c_str(), token.m_Int);
        break;
      case st_ConsoleToken::EN_FLOAT:
        node->SetValueFloat(key.c_str(), token.m_Float);
        break;
      case st_ConsoleToken::EN_STRING:
        node->SetValueString(key.c_str(), token.m_Text.c_str());
        break;
    }
  }
  // A copy: the handler may add or remove commands, its own among them.
  st_Command const command = found->second;
  bool const done = command.m_Handler(command.m_UserData, command.m_Tag, *node);
  // Uses the copy as well, since the map entry may be gone once the handler has returned.
  if (!done) ShowUsage(command);
  return done;
}

// True means the line was queued, not that its command exists or succeeded: that shows up in the
// log once Frame runs it. Queuing is guarded by the mutex, so other threads may call this.
bool cl_AIDConsole::Submit(const char* line) {
  if (line == nullptr) return false;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (strnlen(line, ms_MaxLine + 1) > ms_MaxLine) {
    log->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR,
                    "Console: a line longer than %zu bytes was refused", ms_MaxLine);
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_QueueLock);
    // The guard's block ends before the warning below, so the log is not called with the queue
    // locked.
    if (m_Queue.size() < ms_MaxQueued) {
      m_Queue.emplace_back(line);
      return true;
    }
  }
  log->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_WARNING,
                  "Console: %zu lines are waiting; a line was dropped", ms_MaxQueued);
  return false;
}

// Takes the lines out under the lock and runs them after releasing it. A handler may therefore
// call Submit without locking the mutex twice; its line lands in the emptied queue and waits for
// the next Frame.
void cl_AIDConsole::Frame() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(m_QueueLock);
    lines.swap(m_Queue);
  }
  for (std::string const& line : lines) ExecuteLine(line.c_str());
}

void cl_AIDConsole::ShowUsage(st_Command const& command) const {
  LogLines("Usage: ", command.m_Usage.empty() ? command.m_Name : command.m_Usage);
}

// Returns true even for an unknown name, because false would make ExecuteLine print the usage of
// "help" itself below the error.
bool cl_AIDConsole::Help(void* userData, int, const kernel::cl_CoreNode& args) {
  auto const* self = static_cast<cl_AIDConsole const*>(userData);
  kernel::cl_Property const* wanted = args.GetProperty("0");
  if (wanted == nullptr) {
    cl_LogSystem::GetInstance()->LogText(ms_LogChannel, 0, "Commands:");
    for (auto const& [key, command] : self->m_Commands) {
      LogLines("  ", command.m_Usage.empty() ? command.m_Name : command.m_Usage);
    }
    return true;
  }
  kernel::cl_String text;
  // The argument may have been stored as a number, as in "help 12", so it is turned into text
  // before the lookup.
  wanted->Value2String(text);
  std::string const name = text.GetBuffer() ? text.GetBuffer() : "";
  auto const found = self->m_Commands.find(LowerAscii(name));
  if (found == self->m_Commands.end()) {
    cl_LogSystem::GetInstance()->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR,
                                            "Unknown command '%.64s'", name.c_str());
    return true;
  }
  self->ShowUsage(found->second);
  if (!found->second.m_Help.empty()) LogLines("", found->second.m_Help);
  return true;
}

// Each path returns true, for ignored kinds and refused lines too. The line is only queued here,
// so its command runs in Frame and not inside the network's callback.
bool cl_AIDConsole::ChannelHandler(void* context, const cl_Message& msg) {
  if (msg.kind != 2) return true;
  auto* self = static_cast<cl_AIDConsole*>(context);
  if (msg.size > ms_MaxLine) {
    cl_LogSystem::GetInstance()->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_ERROR,
                                            "Console: a line longer than %zu bytes was refused",
                                            ms_MaxLine);
    return true;
  }
  // The body is taken by its size and need not end in a zero; a null body gives an empty line.
  std::string const line(reinterpret_cast<char const*>(msg.body), msg.body ? msg.size : 0);
  // Submit takes a C string and would keep only the part before the zero, running a shortened
  // command.
  if (line.find('\0') != std::string::npos) {
    cl_LogSystem::GetInstance()->LogMessage(ms_LogChannel, EN_LOG_MESSAGE_WARNING,
                                            "Console: a line holding a zero byte was refused");
    return true;
  }
  self->Submit(line.c_str());
  return true;
}

}  // namespace yarvo::services
