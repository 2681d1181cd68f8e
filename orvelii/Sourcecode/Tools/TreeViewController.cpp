// The module "TreeViewCtrl": the node tree browser's overlay, its selection bar, its property
// graph and its keys.
#include <algorithm>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/ScreenText.h"
#include "input/Keys.h"
#include "OptionalNode.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "orvelii/TreeView.h"
#include "playcore/GameEvent.h"
#include "playcore/PropertyGraph.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"
#include "shellkit/input/Device.h"

namespace yarvo::orvelii {

// Draws the lines of a cl_TreeView as screen text of the main camera, with a bar at the cursor and
// a graph for a chosen property. The constructor makes the view and Init the screen objects, so
// either may be absent when a method runs. While visible, RenderFrame reads the keys, rebuilds the
// view, limits the cursor, scrolls, and then sets the text and the bar. Enable, Disable and the
// "Visible" property all go through Show, which also takes the graph away when it hides the rest.
YARVO_IMPLEMENT_CLASS(cl_TreeViewController, playcore::cl_GameModule, 0)

namespace {

using tools::OptionalNode;
using TreeViewControllerC = shellkit::cl_DeviceConstants;

constexpr int kTreeViewControllerTextChars = 2048;
constexpr int kTreeViewControllerTextWidth = 800;
constexpr int kTreeViewControllerTextHeight = 600;
constexpr float kTreeViewControllerBarWidth = 640.0f;
// The cursor keeps four lines above it and at most forty below the first shown line.
constexpr int kTreeViewControllerLinesAbove = 4;
constexpr int kTreeViewControllerLinesBelow = 40;
constexpr float kShownBar[4] = {1.0f, 1.0f, 1.0f, 100.0f / 255.0f};
// Show hides the bar through this colour alone, its fourth component being 0, while the text is
// switched with SetVisible.
constexpr float kHiddenBar[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 0.0f};
constexpr float kNewBar[4] = {1.0f, 1.0f, 1.0f, 128.0f / 255.0f};

services::cl_LogSystem* TreeViewControllerLog() { return services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_TreeViewController::cl_TreeViewController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 8);
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), 8);
  m_pView = std::make_unique<cl_TreeView>();
  m_pView->Init();
  // Has to follow the view's Init, which turns property lines off.
  m_pView->SetShowProperties(true);
  m_pView->Rebuild();
  // ReadKeys asks for key states only through this function.
  m_KeyState = [](int key) { return platform::input::IsKeyDown(key); };
  SetValueInt("Visible", 0);
}

cl_TreeViewController::~cl_TreeViewController() {
  if (m_bInitialised) Exit();
}

bool cl_TreeViewController::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance();
  m_pLayer = renderer ? renderer->GetLayer2D() : nullptr;
  m_spCamera = OptionalNode<drawcore::i_Camera3D>("\\Renderer\\MainCam");
  if (!m_pLayer || !m_spCamera) {
    TreeViewControllerLog()->LogWarning(
        "@Tools #W cl_TreeViewController: no 2D layer or main camera");
    m_pLayer = nullptr;
    m_spCamera = nullptr;
    return false;
  }
  // Attached before the bar is made, so the failure branch below has to detach the layer again.
  m_spCamera->AddLayer2D(m_pLayer);
  m_spBar = m_pLayer->CreateScreenTexture();
  if (!m_spBar) {
    m_spCamera->RemoveLayer2D(m_pLayer);
    m_pLayer = nullptr;
    m_spCamera = nullptr;
    return false;
  }
  m_pLayer->AddObject(m_spBar);
  // The renderer cannot be null here, since m_pLayer was obtained from it.
  m_spBar->SetTexture(renderer->LoadTexture("textures/Selectionbar.tga", 0));
  m_spBar->SetColor(kNewBar);
  m_spText = m_spCamera->CreateScreenText(
      kTreeViewControllerTextChars, kTreeViewControllerTextWidth, kTreeViewControllerTextHeight, 0);
  m_spGraph = new playcore::cl_PropertyGraph();
  m_spGraph->Init(265, 65, 512, 256);
  // Without the graph manager (a start without a display) the graph is never advanced.
  if (auto* graphs =
          OptionalNode<playcore::cl_PropertyGraphManager>("\\Application\\Game\\TreeGraphCtrl")) {
    graphs->RegisterPropertyGraph(m_spGraph);
  } else {
    TreeViewControllerLog()->LogInfo(
        "@Tools cl_TreeViewController: no \\Application\\Game\\TreeGraphCtrl");
  }
  // Show returns at once if the state is unchanged, so the flag is set to true first to make
  // Show(false) really hide the bar and the text.
  m_bVisible = true;
  Show(false);
  m_GraphedName = "";
  m_GraphedNode = 0;
  m_bGraphShown = false;
  m_bInitialised = true;
  return true;
}

bool cl_TreeViewController::Exit() {
  // Comes before the check, so the view is released even when Exit returns false.
  m_pView.reset();
  if (!m_bInitialised) return false;
  cl_GameModule::Exit();
  // Detaching needs the layer, bar and camera pointers, so it precedes clearing them.
  if (m_pLayer && m_spBar) m_pLayer->RemoveObject(m_spBar);
  if (m_spCamera && m_pLayer) m_spCamera->RemoveLayer2D(m_pLayer);
  m_spBar = nullptr;
  m_pLayer = nullptr;
  m_spText = nullptr;
  m_spCamera = nullptr;
  m_spGraph = nullptr;
  m_bInitialised = false;
  return true;
}

bool cl_TreeViewController::Enable(int priority) {
  Show(true);
  if (!cl_GameModule::Enable(priority)) return false;
  auto* world = OptionalNode<playcore::cl_SimWorld>("\\World");
  // A missing world does not make Enable fail; the tree is just not opened at an object.
  if (!world) {
    TreeViewControllerLog()->LogInfo("@Tools cl_TreeViewController: no \\World to open");
    return true;
  }
  int const line = m_pView ? m_pView->ExpandTo(world->GetObjectByID(0)) : 0;
  if (line > 0) m_Cursor = line - 1;
  return true;
}

bool cl_TreeViewController::Disable() {
  Show(false);
  return cl_GameModule::Disable();
}

bool cl_TreeViewController::ChangeProperty(kernel::cl_Property const& property) {
  bool const changed = cl_GameModule::ChangeProperty(property);
  char const* name = property.GetName(false);
  int visible = 0;
  // The value is read only once the name matches, and one that cannot be read as an int changes
  // nothing. Values from 1 up show the overlay, 0 and below hide it.
  if (name && std::string(name) == "Visible" && property.GetValueInt(visible)) Show(visible >= 1);
  return changed;
}

void cl_TreeViewController::Show(bool show) {
  if (!m_spBar || !m_spText || show == m_bVisible) return;
  if (show) {
    m_spBar->SetColor(kShownBar);
    m_spText->SetVisible(true);
    m_bVisible = true;
  } else {
    m_spBar->SetColor(kHiddenBar);
    m_spText->SetVisible(false);
    m_bVisible = false;
    // m_GraphedNode and m_GraphedName are kept, so GraphLine on the same line later shows the
    // graph again without a new bind.
    if (m_bGraphShown && m_spGraph) {
      m_spGraph->SetVisible(false);
      m_bGraphShown = false;
    }
  }
}

void cl_TreeViewController::GraphLine(int line) {
  kernel::cl_CoreNode* node = nullptr;
  kernel::cl_String property;
  if (!m_pView || !m_pView->GetLineInfo(line, node, property) || !node || !m_spGraph) return;
  // The same node and property as last time only switch the graph on or off.
  if (node->GetUniqueID() == m_GraphedNode && property == m_GraphedName.GetBuffer()) {
    m_bGraphShown = !m_bGraphShown;
    m_spGraph->SetVisible(m_bGraphShown);
    return;
  }
  if (node->GetPropertyCount() > 0) {
    // The remembered node and name change only after a successful bind, so they keep describing
    // what the graph is bound to.
    if (m_spGraph->BindToNode(node, property.GetBuffer())) {
      m_GraphedNode = node->GetUniqueID();
      m_GraphedName = property;
      m_bGraphShown = true;
      m_spGraph->SetVisible(true);
    }
  } else {
    // A node without properties hides the graph but leaves the remembered binding in place.
    m_bGraphShown = false;
    m_spGraph->SetVisible(false);
  }
}

void cl_TreeViewController::ReadKeys() {
  bool const up = m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_UP);
  bool const down = m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_DOWN);
  // With Shift held the cursor moves on every frame for as long as the arrow is down. Enter and
  // Space are not reached, and m_bKeyHeld is left as it is.
  if (m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_LSHIFT) ||
      m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_RSHIFT)) {
    if (up) m_Cursor = std::max(m_Cursor - 1, 0);
    if (down) ++m_Cursor;
    return;
  }
  bool const enter = m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_RETURN);
  bool const space = m_KeyState(TreeViewControllerC::DEVICEINPUT_KEYBOARD_SPACE);
  // All four keys have to be up before another press counts: Enter pressed while Down is still
  // held does nothing.
  if (!up && !down && !enter && !space) {
    m_bKeyHeld = false;
    return;
  }
  if (m_bKeyHeld) return;
  m_bKeyHeld = true;
  if (up) m_Cursor = std::max(m_Cursor - 1, 0);
  // No upper limit is applied here; RenderFrame cuts the cursor back once it knows the new line
  // count.
  if (down) ++m_Cursor;
  // The line below the cursor is the one acted on; past the last line nothing happens.
  if (enter && m_pView && m_Cursor + 1 < m_pView->GetLineCount()) m_pView->Toggle(m_Cursor + 1);
  if (space) GraphLine(m_Cursor + 1);
}

playcore::EventReturnType cl_TreeViewController::RenderFrame(float, float) {
  if (!m_bVisible || !m_pView) return playcore::EVENT_NOT_HANDLED;
  // Keys come first, so a node toggled now appears in the Rebuild of the same frame. They are
  // therefore checked against the line table of the previous Rebuild.
  ReadKeys();
  m_pView->Rebuild();
  int const count = m_pView->GetLineCount();
  // An empty view gives -1 here, which the next line raises to 0.
  if (m_Cursor >= count) m_Cursor = count - 1;
  if (m_Cursor < 0) m_Cursor = 0;
  // Scrolls only as far as needed. With m_First 0 and the cursor at 50, the first line becomes 10
  // and the bar stands on row 40. Moving up to 12 makes it 8, with the bar on row 4. Near the top,
  // the inner max keeps it from going below 0.
  m_First = std::max(std::min(m_First, std::max(m_Cursor - kTreeViewControllerLinesAbove, 0)),
                     m_Cursor - kTreeViewControllerLinesBelow);
  std::string shown;
  // With no lines to show, GetLines leaves the string empty, so old text is cleared from the
  // screen.
  m_pView->GetLines(m_First, shown, kShownLines);
  if (m_spText) m_spText->SetText(shown.c_str());
  if (m_spBar)
    m_spBar->SetRect(0.0f, static_cast<float>(kFirstLineY + kLineHeight * (m_Cursor - m_First)),
                     kTreeViewControllerBarWidth, static_cast<float>(kLineHeight), 0.0f);
  return playcore::EVENT_NOT_HANDLED;
}

// The overlay does nothing on physics steps; RenderFrame does all the updating.
playcore::EventReturnType cl_TreeViewController::PhysicsFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
