// The profiling and memory overlays and the table they share.
#include "orvelii/PerformanceTree.h"

#include <cstdio>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/ScreenText.h"
#include "OptionalNode.h"
#include "kernel/Core.h"
#include "kernel/MemDump.h"
#include "kernel/Thread.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemLog.h"
#include "services/PerfLog.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/input/Device.h"

namespace yarvo::orvelii {

// Turns a log tree into a text table on screen and copies its figures to files. The table object
// points at a tree it does not own and remembers which node is viewed; number keys move that view
// to a child or back to the parent. On the performance tree, PhysicsFrame sets a flag, and the
// next Idle draws the table, resets the counters and pauses. On the memory tree, PhysicsFrame
// redraws without a reset, so counts keep growing, and a key takes or dumps a snapshot. Both
// modules need the main camera, and their Init fails without it.
YARVO_IMPLEMENT_CLASS(cl_PreformanceTree, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_PerformceTreeCtrl, playcore::cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_MemoryTreeCtrl, playcore::cl_GameModule, 0)

namespace {

using tools::OptionalNode;
using C = shellkit::cl_DeviceConstants;
using services::TREELOGNODE;

// The same limit goes to CreateScreenText and to GetText, so a change here moves the size of the
// text object and the cut of the table together.
constexpr int kTextChars = 2048;
constexpr int kTextWidth = 800;
constexpr int kTextHeight = 600;
constexpr int kChildLineChars = 512;
// The averages in PhysicsFrame multiply by 0.05, which is 1 / 20. A new interval needs a new
// factor there.
constexpr float kLogInterval = 20.0f;
constexpr int kDumpEvery = 10;

services::cl_LogSystem* PerformanceTreeLog() { return services::cl_LogSystem::GetInstance(); }

// printf into at most `limit` characters (the last one the terminator).
template <class... T>
std::string Format(int limit, char const* format, T... values) {
  // At least one character is reserved so that the terminator has a place even for a limit of 0 or
  // less, which then gives an empty string. Longer output is cut by snprintf: limit 4 with "%i"
  // and 12345 gives "123".
  std::vector<char> buffer(static_cast<size_t>(limit > 0 ? limit : 1));
  std::snprintf(buffer.data(), buffer.size(), format, values...);
  return buffer.data();
}

// Appends the text to a file of the write root; the file system writes whole files, so the old
// text is read first. Nothing happens when it cannot be written.
void AppendToFile(char const* path, std::string const& text) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  if (!files || !files->IsInitialised()) return;
  std::vector<unsigned char> bytes;
  // The result is not checked on purpose of a first append: bytes starts empty, so a read that
  // adds nothing leaves just the new text to be written.
  files->ReadFile(path, bytes, services::cl_FileSystem::EN_LOCATION_WRITE);
  bytes.insert(bytes.end(), text.begin(), text.end());
  files->WriteFile(path, bytes.data(), bytes.size());
}

void ReplaceFile(char const* path, std::string const& text) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  if (files && files->IsInitialised()) files->WriteFile(path, text.data(), text.size());
}

cl_SmartPointer<drawcore::i_Camera3D> PerformanceTreeMainCamera(char const* who) {
  cl_SmartPointer<drawcore::i_Camera3D> camera =
      OptionalNode<drawcore::i_Camera3D>("\\Renderer\\MainCam");
  // Both overlays come through here, and the caller's name in the warning tells which of them
  // stays away. The null camera is handed back, and their Init turns it into a failed start.
  if (!camera)
    PerformanceTreeLog()->LogWarning("@Tools #W %s: no main camera, the overlay is not shown", who);
  return camera;
}

// The key of a press, -1 for anything else.
int PressedKey(playcore::cl_InputEvent const* event) {
  // The input data is tested as well as the type, because the key is read through it. Callers rely
  // on -1 matching no key they compare with.
  if (!event || event->m_EventType != shellkit::EN_DEVICE_BUTTONPRESSED || !event->m_spInputData)
    return -1;
  return event->m_spInputData->GetInputClass();
}

// The child number a digit key picks (1 to 9, 0 for the parent), -1 for another key.
int DigitChild(int key) {
  // The subtraction needs the constants for 1 to 9 to follow one another in order: the key for 3
  // gives 2 + 1 = 3. The 0 key is compared separately, so it need not stand next to them.
  if (key >= C::DEVICEINPUT_KEYBOARD_1 && key <= C::DEVICEINPUT_KEYBOARD_9)
    return key - C::DEVICEINPUT_KEYBOARD_1 + 1;
  return key == C::DEVICEINPUT_KEYBOARD_0 ? 0 : -1;
}

}  // namespace

// ---- cl_PreformanceTree

cl_PreformanceTree::cl_PreformanceTree()
    : cl_PreformanceTree(services::PERFORMACELOGGER::ms_LogTree) {}

// The tree is kept by address and must outlive this object. The counters of the whole process are
// noted here so that GetText can show allocations and frees since this moment instead of since
// program start.
cl_PreformanceTree::cl_PreformanceTree(services::TREELOG& tree) : m_pTree(&tree) {
  m_FreesAtReset = cl_MemoryStatistics::GetFreeCount();
  m_AllocsAtReset = cl_MemoryStatistics::GetAllocCount();
}

// Takes the number shown in the ID column of the table, with 0 for the parent. At the root, whose
// parent index is negative, 0 does nothing, and a number beyond childCount leaves the view where
// it was.
void cl_PreformanceTree::Select(int n) {
  TREELOGNODE const* current = m_pTree->GetNode(m_Current);
  if (!current) return;
  if (n == 0) {
    if (current->parent >= 0) m_Current = current->parent;
  } else if (n >= 1 && n <= current->childCount) {
    m_Current = current->children[n - 1];
  }
}

// Starts a new measuring span: the running figures of the tree, the two baselines and the
// allocation timing are restarted together, so that the parts of the next table cover the same
// span.
void cl_PreformanceTree::Reset() {
  m_pTree->ResetRunning();
  m_FreesAtReset = cl_MemoryStatistics::GetFreeCount();
  m_AllocsAtReset = cl_MemoryStatistics::GetAllocCount();
  cl_MemDump::GetInstance()->ResetMemoryPerformace();
}

// The node name becomes part of a path below "trees/", so separators and other special characters
// must not survive. "a/b..c" becomes "a_b._c": the slash is replaced, the first dot stays and the
// second goes. A null name gives "Root", an empty one "_".
std::string cl_PreformanceTree::TreeFileName(char const* nodeName) {
  std::string name = nodeName ? nodeName : "Root";
  for (size_t i = 0; i < name.size(); ++i) {
    char const c = name[i];
    bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '-';
    // A dot after a dot would make "..": it becomes "_" as well.
    if (!plain || (c == '.' && i > 0 && name[i - 1] == '.')) name[i] = '_';
  }
  return name.empty() ? "_" : name;
}

// Builds the table for the viewed node: a header, the node itself, one line per child, the time no
// child accounts for, then the memory figures. It also appends one line to a file in "trees", so a
// call has an effect on disk besides filling the string.
void cl_PreformanceTree::GetText(std::string& out, int maxLen) {
  TREELOGNODE const* cur = m_pTree->GetNode(m_Current);
  TREELOGNODE const* root = m_pTree->GetNode(0);
  if (!cur || !root || maxLen < 1) {
    out.clear();
    return;
  }
  // Times below 1 count as 0 in the sums, so a negative child time cannot lower the frame total or
  // raise the missing time.
  auto positive = [](int time) { return time >= 1 ? time : 0; };
  auto name = [](TREELOGNODE const* node) { return node->name ? node->name : "(null)"; };
  int frameTotal = 0;
  for (int i = 0; i < root->childCount; ++i) {
    if (TREELOGNODE const* child = m_pTree->GetNode(root->children[i]))
      frameTotal += positive(child->time);
  }
  // With nothing logged below the root, the viewed node's own time stands in as the whole frame,
  // and its line then reads 100 percent.
  if (frameTotal == 0) frameTotal = cur->time;
  // A share in percent; 100 when the whole is none.
  auto share = [](int part, int whole) {
    // A part of 25 in a whole of 200 gives 12.5. A whole of zero or less takes the other branch
    // and is not divided by.
    return whole > 0
               ? static_cast<double>(static_cast<float>(part) * 100.0f / static_cast<float>(whole))
               : 100.0;
  };

  // The header goes in as an argument to "%s", because its own percent signs would be read as
  // conversions if it were the format.
  std::string text = Format(
      maxLen, "%s", "ID| Name                    | Time | Calls | Allocs | Parent %| Frame %\n");
  text += Format(maxLen, "%2s%48s| %7i\t | %3i| %5i | %4.2f|  %4.2f\n\n", "0", name(cur), cur->time,
                 cur->calls, cur->allocs, 100.0, share(cur->time, frameTotal));
  int childSum = 0;
  std::string trees;
  for (int i = 0; i < cur->childCount; ++i) {
    TREELOGNODE const* child = m_pTree->GetNode(cur->children[i]);
    // A child index without a node is left out, but the numbering uses i + 1, so the IDs of the
    // later lines still agree with what Select expects.
    if (!child) continue;
    text += Format(kChildLineChars, "%2i%48s| %7i\t | %3i| %5i | %4.2f|  %4.2f\n", i + 1,
                   name(child), child->time, child->calls, child->allocs,
                   share(child->time, cur->time), share(child->time, frameTotal));
    childSum += positive(child->time);
    trees += std::string(name(child)) + "; " + std::to_string(child->time) + "; " +
             std::to_string(child->calls) + "; ";
  }
  // A node of time 100 with children of 60, 30 and -5 has a child sum of 90 and so 10 missing.
  int const missing = cur->time - childSum;
  // A node without time has all of it missing, as its own line says: 100, not a division by 0.
  text += Format(maxLen, "%50s| %7i\t | %3i| %5i | %4.2f|  %4.2f\n", "Missing:", missing, 0, 0,
                 share(missing, cur->time), share(missing, frameTotal));
  // The size is split into whole mebibytes and the kibibytes left over: 5000000 bytes shift down
  // to 4 and 4882 & 1023 = 786, shown as 4m, 786k.
  uint32_t const size = cl_MemoryStatistics::GetCurrentMemorySize();
  text += Format(maxLen, "\n%20s: %7i\n%20s: %7i\nCurrent: %7im, %7ik", "Alloc Cnt",
                 static_cast<int>(cl_MemoryStatistics::GetAllocCount() - m_AllocsAtReset),
                 "Free Cnt", static_cast<int>(cl_MemoryStatistics::GetFreeCount() - m_FreesAtReset),
                 static_cast<int>(size >> 20), static_cast<int>((size >> 10) & 1023));
  int64_t a = 0, b = 0;
  cl_MemDump::GetMemoryPerformace(a, b);
  // The + 1 in the divisor keeps the division defined when the frame total is 0.
  text += Format(maxLen, "\n AllocPerf : %7i, %7i : Frame: %3i %%", static_cast<int>(a / 1000),
                 static_cast<int>(b / 1000),
                 static_cast<int>((a + b) / (static_cast<int64_t>(frameTotal) + 1) * 100));
  // The single lines are limited one by one, but their sum is not, so the whole is cut here. One
  // character is kept free for a terminator: maxLen 2048 leaves at most 2047.
  if (static_cast<int>(text.size()) >= maxLen) text.resize(static_cast<size_t>(maxLen - 1));
  out = text;

  // The file line closes with the missing time. One child "Draw" of time 120 in 3 calls and 30
  // missing gives "Draw; 120; 3; Missing;30".
  trees += "Missing;" + std::to_string(missing) + "\r\n";
  if (services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false)) {
    if (files->IsInitialised() && files->CreateDirectory("trees"))
      AppendToFile(("trees/" + TreeFileName(cur->name) + ".txt").c_str(), trees);
  }
}

// ---- cl_PerformceTreeCtrl

cl_PerformceTreeCtrl::cl_PerformceTreeCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 8);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 1024);
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), -1024);
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), 0);
  // The log is emptied at construction, since PhysicsFrame appends to it; otherwise the lines of
  // an earlier run would stand before the new ones.
  ReplaceFile(kLogFile, "");
}

cl_PerformceTreeCtrl::~cl_PerformceTreeCtrl() {
  if (m_bInitialised) Exit();
}

bool cl_PerformceTreeCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance();
  m_pLayer = renderer ? renderer->GetLayer2D() : nullptr;
  m_spCamera = PerformanceTreeMainCamera("cl_PerformceTreeCtrl");
  // Both members are cleared together on failure. Exit returns at once while m_bInitialised is
  // false, so it would not let go of the camera later.
  if (!m_pLayer || !m_spCamera) {
    m_pLayer = nullptr;
    m_spCamera = nullptr;
    return false;
  }
  // The layer added here is taken off again in Exit, which needs both pointers for it.
  m_spCamera->AddLayer2D(m_pLayer);
  // A new table on each start takes fresh baselines and begins at its default node.
  m_spTree = new cl_PreformanceTree();
  m_spText = m_spCamera->CreateScreenText(kTextChars, kTextWidth, kTextHeight, 0);
  if (m_spText) m_spText->SetPosition(0, 200);
  m_LogTimer = 0.0f;
  m_DumpIndex = m_DumpCountdown = 0;
  m_AllocTime = m_ReleaseTime = m_FrameTime = 0;
  m_SleepMs =
      game ? game->GetSettingInt("DEBUG", "PerformanceTreeSleep", kDefaultSleep) : kDefaultSleep;
  m_bInitialised = true;
  return true;
}

bool cl_PerformceTreeCtrl::Exit() {
  if (!m_bInitialised) return false;
  cl_GameModule::Exit();
  // A test script may still be running from the S key. It is stopped before the reference is
  // dropped, since afterwards nothing here could reach it.
  if (m_spGuiTest) m_spGuiTest->Stop();
  m_spGuiTest = nullptr;
  // This has to come before the two pointers are cleared below, or the layer would stay on the
  // camera.
  if (m_spCamera && m_pLayer) m_spCamera->RemoveLayer2D(m_pLayer);
  m_pLayer = nullptr;
  m_spTree = nullptr;
  m_spText = nullptr;
  m_spCamera = nullptr;
  m_bInitialised = false;
  return true;
}

bool cl_PerformceTreeCtrl::Enable(int priority) {
  cl_GameModule::Enable(priority);
  if (m_spText) m_spText->SetVisible(true);
  return true;
}

bool cl_PerformceTreeCtrl::Disable() {
  cl_GameModule::Disable();
  if (m_spText) m_spText->SetVisible(false);
  return true;
}

playcore::EventReturnType cl_PerformceTreeCtrl::RenderFrame(float time, float elapsed) {
  // The file is replaced at each call, so it holds the times of the latest frame and does not
  // grow.
  ReplaceFile("RenderFrame.txt", Format(128, "Time: %f Delta: %f", time, elapsed));
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_PerformceTreeCtrl::PhysicsFrame(float, float length) {
  // Tells Idle that a step has run since the last table. Idle clears it again, so idle calls
  // without a step between them do no work.
  m_bFrameLogged = true;
  int64_t a = 0, b = 0;
  cl_MemDump::GetMemoryPerformace(a, b);
  m_AllocTime += a / 1000;
  m_ReleaseTime += b / 1000;
  services::TREELOG const& tree = services::PERFORMACELOGGER::ms_LogTree;
  // Just the direct children of the root are added up, as in GetText. The integer division happens
  // per child, so a time of 2500 adds 2 and one of 900 adds nothing.
  if (TREELOGNODE const* root = tree.GetNode(0)) {
    for (int i = 0; i < root->childCount; ++i)
      if (TREELOGNODE const* child = tree.GetNode(root->children[i]))
        m_FrameTime += child->time / 1000;
  }
  // Init sets the timer to 0, so the first step of positive length already writes a line. After
  // that the sums build up until the interval has run out.
  m_LogTimer -= length;
  if (m_LogTimer >= 0.0f) return playcore::EVENT_NOT_HANDLED;

  cl_MemDump::st_MemoryStats stats{};
  cl_MemDump::GetMemoryStats(stats);
  AppendToFile(kLogFile,
               Format(kChildLineChars, "%i, %i, %i, %i, %i\n",
                      static_cast<int>(static_cast<double>(m_FrameTime) * 0.05),
                      static_cast<int>(static_cast<double>(m_AllocTime) * 0.05),
                      static_cast<int>(static_cast<double>(m_ReleaseTime) * 0.05),
                      static_cast<int>(stats.m_AvailPhys), static_cast<int>(stats.m_AvailVirtual)));
  // The sums restart with the interval; without this the averages would rise from line to line.
  m_AllocTime = m_ReleaseTime = m_FrameTime = 0;
  // The countdown starts at 0, so the first log line brings a dump at once. It is then set to 10
  // and must fall to -1, which makes ten lines without a dump and a dump with the eleventh.
  if (--m_DumpCountdown < 0) {
    cl_MemDump::GetInstance()->DumpMemoryLog(Format(32, "MemoryDump%i.txt", m_DumpIndex).c_str());
    ++m_DumpIndex;
    m_DumpCountdown = kDumpEvery;
  }
  m_LogTimer = kLogInterval;
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_PerformceTreeCtrl::Idle(float) {
  if (!m_bFrameLogged) return playcore::EVENT_NOT_HANDLED;
  if (m_spTree) {
    std::string text;
    m_spTree->GetText(text, kTextChars);
    if (m_spText) m_spText->SetText(text.c_str());
    // The reset follows GetText directly, so the next table shows what was logged after this one.
    m_spTree->Reset();
  }
  // The pause lets the developer read the table; the game slows to a few frames a second.
  if (m_SleepMs > 0) kernel::cl_Thread::Sleep(m_SleepMs);
  m_bFrameLogged = false;
  return playcore::EVENT_NOT_HANDLED;
}

// Returns EVENT_CONSUMED for the keys it uses, even when no table exists, and lets other events
// pass.
playcore::EventReturnType cl_PerformceTreeCtrl::InputEvent(playcore::cl_InputEvent* event) {
  int const key = PressedKey(event);
  if (key < 0) return playcore::EVENT_NOT_HANDLED;
  int const digit = DigitChild(key);
  if (digit >= 0) {
    if (m_spTree) m_spTree->Select(digit);
    return playcore::EVENT_CONSUMED;
  }
  // The top letter row, Q to P, picks children 10 to 19.
  if (key >= C::DEVICEINPUT_KEYBOARD_Q && key <= C::DEVICEINPUT_KEYBOARD_P) {
    // Q gives 0 + 10, the tenth child, and P the nineteenth, provided the constants of that row
    // follow one another. Select ignores numbers the node does not have.
    if (m_spTree) m_spTree->Select(key - C::DEVICEINPUT_KEYBOARD_Q + 10);
    return playcore::EVENT_CONSUMED;
  }
  if (key == C::DEVICEINPUT_KEYBOARD_S) {
    // One key both starts and stops: a held script reference means it was started, so the press
    // ends it. If no script manager exists, the press is consumed without effect.
    if (m_spGuiTest) {
      m_spGuiTest->Stop();
      m_spGuiTest = nullptr;
    } else if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance()) {
      m_spGuiTest = scripts->StartScript(kGuiTestScript, "GUITest", GetGame(),
                                         shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                         static_cast<char const*>(nullptr));
    }
    return playcore::EVENT_CONSUMED;
  }
  return playcore::EVENT_NOT_HANDLED;
}

// ---- cl_MemoryTreeCtrl

cl_MemoryTreeCtrl::cl_MemoryTreeCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 8);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 32);
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), 1024);
}

cl_MemoryTreeCtrl::~cl_MemoryTreeCtrl() {
  if (m_bInitialised) Exit();
}

bool cl_MemoryTreeCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  m_spCamera = PerformanceTreeMainCamera("cl_MemoryTreeCtrl");
  if (!m_spCamera) return false;
  // The memory tree is passed in, and the rest of the table code is shared with the performance
  // overlay.
  m_spTree = new cl_PreformanceTree(services::MEMORYLOGGER::ms_LogTree);
  m_spText = m_spCamera->CreateScreenText(kTextChars, kTextWidth, kTextHeight, 0);
  m_bInitialised = true;
  return true;
}

bool cl_MemoryTreeCtrl::Exit() {
  if (!m_bInitialised) return false;
  cl_GameModule::Exit();
  m_spTree = nullptr;
  m_spText = nullptr;
  // A snapshot that was taken but not dumped is dropped here without output.
  m_pSnapShot.reset();
  m_spCamera = nullptr;
  m_bInitialised = false;
  return true;
}

bool cl_MemoryTreeCtrl::Enable(int priority) {
  cl_GameModule::Enable(priority);
  if (m_spText) m_spText->SetVisible(true);
  return true;
}

bool cl_MemoryTreeCtrl::Disable() {
  cl_GameModule::Disable();
  if (m_spText) m_spText->SetVisible(false);
  return true;
}

playcore::EventReturnType cl_MemoryTreeCtrl::RenderFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_MemoryTreeCtrl::PhysicsFrame(float, float) {
  if (!m_spTree) return playcore::EVENT_NOT_HANDLED;
  std::string text;
  m_spTree->GetText(text, kTextChars);
  // The hint follows the state that InputEvent toggles, so it names what the next press of the
  // space key will do.
  text += m_pSnapShot ? "\n\nSPACE - dump snapshot" : "\n\nSPACE - do snapshot";
  if (m_spText) m_spText->SetText(text.c_str());
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_MemoryTreeCtrl::InputEvent(playcore::cl_InputEvent* event) {
  int const key = PressedKey(event);
  int const digit = DigitChild(key);
  if (digit >= 0) {
    if (m_spTree) m_spTree->Select(digit);
    // A digit moves the view but is still passed on, unlike in the performance overlay, so another
    // module can react to the same press.
    return playcore::EVENT_NOT_HANDLED;
  }
  if (key != C::DEVICEINPUT_KEYBOARD_SPACE) return playcore::EVENT_NOT_HANDLED;
  // The first press takes a snapshot. The second lists the objects made since then and discards
  // it, so the third starts over with a new one.
  if (m_pSnapShot) {
    services::MEMORYLOGGER::DumpObjectsSince(*m_pSnapShot);
    m_pSnapShot.reset();
  } else {
    m_pSnapShot = services::MEMORYLOGGER::CreateSnapShot();
  }
  return playcore::EVENT_CONSUMED;
}

}  // namespace yarvo::orvelii
