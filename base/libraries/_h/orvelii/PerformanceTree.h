// The profiling and memory overlays: tables of text over the 3D view that show the trees the
// performance logger and the memory logger collect, walked with the keyboard. The game camera
// attaches both modules and switches them with its tree-view mode; the game owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Layer2D;
class i_ScreenText;
}  // namespace yarvo::drawcore
namespace yarvo::services {
class TREELOG;
struct st_MemorySnapShot;
}  // namespace yarvo::services
namespace yarvo::shellkit {
class cl_LuaScript;
}  // namespace yarvo::shellkit

namespace yarvo::orvelii {

// A cursor in a logger tree and the table of its node and children.
class cl_PreformanceTree : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  // Over the performance logger's tree.
  cl_PreformanceTree();
  explicit cl_PreformanceTree(services::TREELOG& tree);
  char const* NameOfClass() const override { return "cl_PreformanceTree"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // 0: the parent of the current node; 1 to the number of children: that child (counted from
  // 1); anything else changes nothing.
  void Select(int n);
  int GetCurrent() const { return m_Current; }
  // Clears the counts of every node, samples the allocation counters again and resets the
  // memory performance counters.
  void Reset();
  // The table of the current node and its children, cut to maxLen - 1 characters; appends one
  // line of the children's times to "trees/<node name>.txt" in the write root.
  void GetText(std::string& out, int maxLen);
  // The name under "trees/" for a node name: characters outside [A-Za-z0-9_.-] become "_", and
  // no ".." is left; "Root" for none.
  static std::string TreeFileName(char const* nodeName);

 private:
  services::TREELOG* m_pTree;
  int m_Current = 0;
  uint32_t m_FreesAtReset = 0;
  uint32_t m_AllocsAtReset = 0;
};

// The module "PerformanceTree": the performance logger's table after each physics frame, a
// running log "PerformanceLog.txt" every 20 s of physics time with a memory dump requested
// every 11th line, and "RenderFrame.txt" with the last render frame's times. Keys 1 to 9 and the
// top letter row Q to P pick children 1 to 19, 0 goes up, S starts and stops the GUI test
// script.
class cl_PerformceTreeCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "PerformanceTree";
  static constexpr char const* kLogFile = "PerformanceLog.txt";
  static constexpr char const* kGuiTestScript = "Test/GUITest.lua";
  // The pause after a logged frame, so the table can be read: DEBUG/PerformanceTreeSleep in
  // milliseconds.
  static constexpr int kDefaultSleep = 200;

  cl_PerformceTreeCtrl();
  ~cl_PerformceTreeCtrl() override;
  char const* NameOfClass() const override { return "cl_PerformceTreeCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // False when initialised already, or without a 2D layer or a main camera.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;
  playcore::EventReturnType Idle(float elapsed) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  cl_PreformanceTree* GetTree() const { return m_spTree; }
  drawcore::i_ScreenText* GetScreenText() const { return m_spText; }
  bool IsGuiTestRunning() const { return m_spGuiTest != nullptr; }
  // The index the next memory dump request gets.
  int GetNextDumpIndex() const { return m_DumpIndex; }

 private:
  bool m_bInitialised = false;
  drawcore::i_Layer2D* m_pLayer = nullptr;
  cl_SmartPointer<drawcore::i_ScreenText> m_spText;
  cl_SmartPointer<cl_PreformanceTree> m_spTree;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spGuiTest;
  bool m_bFrameLogged = false;
  float m_LogTimer = 0.0f;
  int64_t m_AllocTime = 0;
  int64_t m_ReleaseTime = 0;
  int64_t m_FrameTime = 0;
  int m_DumpIndex = 0;
  int m_DumpCountdown = 0;
  int m_SleepMs = kDefaultSleep;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
};

// The module "MemoryTree": the memory logger's table on every physics frame; SPACE takes a
// snapshot, and the next SPACE logs what changed since and drops it.
class cl_MemoryTreeCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "MemoryTree";

  cl_MemoryTreeCtrl();
  ~cl_MemoryTreeCtrl() override;
  char const* NameOfClass() const override { return "cl_MemoryTreeCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // False when initialised already or without a main camera.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  cl_PreformanceTree* GetTree() const { return m_spTree; }
  drawcore::i_ScreenText* GetScreenText() const { return m_spText; }
  bool HasSnapShot() const { return m_pSnapShot != nullptr; }

 private:
  bool m_bInitialised = false;
  cl_SmartPointer<cl_PreformanceTree> m_spTree;
  cl_SmartPointer<drawcore::i_ScreenText> m_spText;
  std::unique_ptr<services::st_MemorySnapShot> m_pSnapShot;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
};

}  // namespace yarvo::orvelii
