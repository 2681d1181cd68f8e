// The node tree browser: the kernel's tree of core nodes as indented text over the 3D view, each
// node with its properties and links, nodes opened and closed from the keyboard, and a graph of
// a chosen property. `cl_TreeView` builds the text and its line table from a tree of view nodes
// that records which nodes are open; `cl_TreeViewController` is the module "TreeViewCtrl" that
// draws it and reads the keys. The game owns the module, the module its view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Layer2D;
class i_ScreenText;
class i_ScreenTexture;
}  // namespace yarvo::drawcore
namespace yarvo::playcore {
class cl_PropertyGraph;
}  // namespace yarvo::playcore

namespace yarvo::orvelii {

// One line of the view: where its text starts, the node it stands for and the view node under
// which it was built (both by unique node ID, so a node gone since is simply not found).
struct st_TreeViewLine {
  int m_Offset = 0;
  int m_Node = 0;
  int m_ViewNode = 0;
};

class cl_TreeView : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // Three blanks a level.
  static constexpr char const* kIndent = "   ";

  cl_TreeView() = default;
  ~cl_TreeView() override;
  char const* NameOfClass() const override { return "cl_TreeView"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // A view root on the kernel's root node "\"; false when initialised already.
  virtual bool Init();
  virtual bool Exit();
  bool IsInitialised() const { return m_bInitialised; }

  void SetShowProperties(bool show) { m_bShowProperties = show; }
  // The text and the line table anew from the view root.
  void Rebuild();
  void AddLine(char const* text, int depth, kernel::cl_CoreNode* node,
               kernel::cl_CoreNode* viewNode);
  // Opens the node of a closed child or link line, or closes the node of an open node's line
  // (or of one of its property or link lines). The line to stand on afterwards: the closed
  // node's own line when that lies above, else `line`; line count - 1 past the table.
  int Toggle(int line);
  // Opens the path from the kernel root down to the node (closing the path of the node
  // remembered from the last call first) and gives the node's line, 0 when none. The same node
  // twice opens and then closes its path.
  int ExpandTo(kernel::cl_CoreNode* node);
  // At most `count` lines from line `first`, the last without its line end; empty when `first`
  // is past the table.
  void GetLines(int first, std::string& out, int count) const;
  // The text from the start of the line on; null past the table.
  char const* GetLineText(int line) const;
  // The line's node and, for a property line (its first character other than a blank is "+"),
  // the property's name between "+" and ":" without blanks; false past the table or when the
  // node is gone.
  bool GetLineInfo(int line, kernel::cl_CoreNode*& node, kernel::cl_String& property) const;
  int GetLineCount() const { return m_LineCount; }
  std::string const& GetText() const { return m_Text; }
  kernel::cl_CoreNode* GetViewRoot() const { return m_spViewRoot; }

 private:
  void BuildLines(kernel::cl_CoreNode& viewNode, int depth);
  // The view node's child that stands for the node, or null.
  static kernel::cl_CoreNode* OpenChild(kernel::cl_CoreNode& viewNode,
                                        kernel::cl_CoreNode const* node);
  // The first line standing for the node, -1 when none.
  int FirstLineOf(int nodeID) const;

  bool m_bInitialised = false;
  bool m_bShowProperties = false;
  cl_SmartPointer<kernel::cl_CoreNode> m_spViewRoot;
  std::string m_Text;
  int m_LineCount = 0;
  std::vector<st_TreeViewLine> m_Lines;
  int m_Remembered = 0;  // unique node ID, 0 for none
};

// The module "TreeViewCtrl". While visible it rebuilds the view every render frame, shows 44
// lines from the first shown one with a bar on the cursor's line, and reads Up, Down (held with
// Shift: every frame), Return (opens or closes line cursor + 1) and Space (graphs the property
// of line cursor + 1).
class cl_TreeViewController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "TreeViewCtrl";
  static constexpr int kShownLines = 44;
  static constexpr int kLineHeight = 9;
  static constexpr int kFirstLineY = 16;
  // Whether a key (by scan code) is down; the input layer's key state unless a test replaces it.
  using t_KeyState = std::function<bool(int key)>;

  cl_TreeViewController();
  ~cl_TreeViewController() override;
  char const* NameOfClass() const override { return "cl_TreeViewController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // False when initialised already, or without a 2D layer, a bar or a main camera.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Shows the overlay and opens the tree down to the world's object 0.
  bool Enable(int priority) override;
  bool Disable() override;
  bool ChangeProperty(kernel::cl_Property const& property) override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;

  void Show(bool show);
  bool IsVisible() const { return m_bVisible; }
  void SetKeyState(t_KeyState keys) { m_KeyState = std::move(keys); }
  cl_TreeView* GetView() const { return m_pView.get(); }
  int GetCursor() const { return m_Cursor; }
  int GetFirstLine() const { return m_First; }
  void SetCursor(int cursor) { m_Cursor = cursor; }
  drawcore::i_ScreenText* GetScreenText() const { return m_spText; }
  drawcore::i_ScreenTexture* GetBar() const { return m_spBar; }
  bool IsGraphShown() const { return m_bGraphShown; }
  kernel::cl_String const& GetGraphedProperty() const { return m_GraphedName; }

 private:
  void ReadKeys();
  void GraphLine(int line);

  bool m_bInitialised = false;
  bool m_bKeyHeld = false;
  std::unique_ptr<cl_TreeView> m_pView;
  int m_Cursor = 0;
  int m_First = 0;
  bool m_bVisible = false;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spBar;
  drawcore::i_Layer2D* m_pLayer = nullptr;
  cl_SmartPointer<drawcore::i_ScreenText> m_spText;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<playcore::cl_PropertyGraph> m_spGraph;
  int m_GraphedNode = 0;  // unique node ID
  kernel::cl_String m_GraphedName;
  bool m_bGraphShown = false;
  t_KeyState m_KeyState;
};

}  // namespace yarvo::orvelii
