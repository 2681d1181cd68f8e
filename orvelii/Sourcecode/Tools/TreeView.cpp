// The node tree browser's view: the text of the open part of the kernel's node tree and the
// table of its lines.
#include "orvelii/TreeView.h"

#include <cstring>

#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/Property.h"

namespace yarvo::orvelii {

// Keeps a second tree of view nodes, linked at slot 0 to the kernel nodes they show, and writes it
// out as one text buffer with a line table. Toggle only adds or removes view nodes, so Rebuild has
// to run before the text and the table show the change. Lines hold node ids, which are looked up
// again when a line is used. Property lines have a fixed form, because GetLineInfo parses the
// property's name back out of the text.
YARVO_IMPLEMENT_CLASS(cl_TreeView, cl_Root, 0)

namespace {

kernel::cl_CoreNode* NodeByID(int id) {
  // Id 0 stands for no node, as AddLine stores it for a null pointer, and is not looked up.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core && id != 0 ? core->GetNodeByID(id) : nullptr;
}

// The node a view node stands for.
kernel::cl_CoreNode* Viewed(kernel::cl_CoreNode const& viewNode) {
  // Init and Toggle put the shown node at link 0. A link that is not a cl_CoreNode gives null.
  return yarvo::DynamicCast<kernel::cl_CoreNode>(viewNode.GetLinkAt(0));
}

char const* NameOf(kernel::cl_CoreNode const& node) {
  char const* name = node.GetName(false);
  return name ? name : "";
}

// " +name : value": a float if the property reads as one, else its text, else a vector's three
// components; else nothing after the colon.
void PropertyLine(kernel::cl_Property const& property, kernel::cl_String& line) {
  // Assignment drops the previous property's text, since BuildLines passes the same string each
  // time. GetLineInfo looks for the '+' and the colon, so a change of this format has to be made
  // there too.
  line = " +";
  line += property.GetName(true);
  line += " : ";
  float number = 0.0f;
  if (property.GetValueFloat(number)) {
    line += number;
  } else if (char const* text = property.GetValueString()) {
    line += text;
  } else if (auto const* vector = yarvo::DynamicCast<drawcore::cl_VectorProperty>(&property)) {
    services::cl_Vector3 const& value = vector->GetValue();
    line += value.x;
    line += ", ";
    line += value.y;
    line += ", ";
    line += value.z;
  }
}

}  // namespace

cl_TreeView::~cl_TreeView() {
  if (m_bInitialised) Exit();
}

bool cl_TreeView::Init() {
  if (m_bInitialised) return false;
  // The view root is the only view node at first, so the tree starts with everything beneath the
  // root closed.
  m_spViewRoot = new kernel::cl_CoreNode();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (kernel::cl_CoreNode* root = core ? core->FindNode("\\", false) : nullptr)
    m_spViewRoot->SetLinkAt(0, root);
  m_Text.clear();
  m_Lines.clear();
  m_LineCount = 0;
  m_Remembered = 0;
  // Reset here, so a caller that wants property lines has to ask for them after Init.
  m_bShowProperties = false;
  m_bInitialised = true;
  return true;
}

bool cl_TreeView::Exit() {
  if (!m_bInitialised) return false;
  // The text and the line table stay as they are; a later Rebuild empties them and, without a view
  // root, adds nothing.
  m_spViewRoot = nullptr;
  m_bInitialised = false;
  return true;
}

void cl_TreeView::Rebuild() {
  m_LineCount = 0;
  m_Lines.clear();
  m_Text.clear();
  if (m_spViewRoot) BuildLines(*m_spViewRoot, 0);
}

// The view node decides what Toggle does: an open node's lines carry its own, a closed child or
// link carries the one it is listed under.
void cl_TreeView::AddLine(char const* text, int depth, kernel::cl_CoreNode* node,
                          kernel::cl_CoreNode* viewNode) {
  st_TreeViewLine line;
  // Taken before the indent is added, so it marks the start of the whole line.
  line.m_Offset = static_cast<int>(m_Text.size());
  line.m_Node = node ? node->GetUniqueID() : 0;
  line.m_ViewNode = viewNode ? viewNode->GetUniqueID() : 0;
  m_Lines.push_back(line);
  for (int i = 0; i < depth; ++i) m_Text += kIndent;
  if (text) m_Text += text;
  m_Text += '\n';
  ++m_LineCount;
}

// A view node's children stand for opened children and opened links alike, so both loops of
// BuildLines search here. A node that is both child and link of the same node opens and closes in
// both places at once.
kernel::cl_CoreNode* cl_TreeView::OpenChild(kernel::cl_CoreNode& viewNode,
                                            kernel::cl_CoreNode const* node) {
  for (int i = 0; i < viewNode.GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = viewNode.GetChildAt(i);
    if (child && Viewed(*child) == node) return child;
  }
  return nullptr;
}

// Recurses only into nodes that have a view node, so links that run in a circle end where the open
// part ends.
void cl_TreeView::BuildLines(kernel::cl_CoreNode& viewNode, int depth) {
  kernel::cl_CoreNode* node = Viewed(viewNode);
  if (!node) return;
  AddLine(NameOf(*node), depth, node, &viewNode);
  if (m_bShowProperties) {
    kernel::cl_String line;
    for (auto it = node->PropertyMapBegin(); it != node->PropertyMapEnd(); ++it) {
      if (!it->second) continue;
      PropertyLine(*it->second, line);
      AddLine(line.GetBuffer(), depth, node, &viewNode);
    }
  }
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = node->GetChildAt(i);
    if (!child) continue;
    if (kernel::cl_CoreNode* open = OpenChild(viewNode, child)) {
      BuildLines(*open, depth + 1);
    } else {
      AddLine(NameOf(*child), depth + 1, child, &viewNode);
    }
  }
  std::string link;
  for (int i = 0; i < node->GetLinkCnt(); ++i) {
    auto* linked = yarvo::DynamicCast<kernel::cl_CoreNode>(node->GetLinkAt(i));
    if (!linked) continue;
    if (kernel::cl_CoreNode* open = OpenChild(viewNode, linked)) {
      AddLine(" ->", depth, node, &viewNode);
      BuildLines(*open, depth + 1);
    } else {
      link = " ->";
      link += NameOf(*linked);
      AddLine(link.c_str(), depth, linked, &viewNode);
    }
  }
}

// Searches the table of the last Rebuild. An open node's name precedes its property lines, which
// carry the same id, so the name is found first; a node listed several times gives its topmost
// line.
int cl_TreeView::FirstLineOf(int nodeID) const {
  for (size_t i = 0; i < m_Lines.size(); ++i)
    if (m_Lines[i].m_Node == nodeID) return static_cast<int>(i);
  return -1;
}

// Returns a line number of the table as it was before the change; the caller has to call Rebuild.
// A line out of range gives the last line, or -1 if there are none.
int cl_TreeView::Toggle(int line) {
  if (line < 0 || line >= m_LineCount || line >= static_cast<int>(m_Lines.size()))
    return m_LineCount - 1;
  st_TreeViewLine const entry = m_Lines[static_cast<size_t>(line)];
  kernel::cl_CoreNode* node = NodeByID(entry.m_Node);
  kernel::cl_CoreNode* view = NodeByID(entry.m_ViewNode);
  if (!node || !view) return line;
  if (Viewed(*view) != node) {
    // A closed child or link: it opens beneath the view node it was listed under.
    if (!OpenChild(*view, node)) {
      cl_SmartPointer<kernel::cl_CoreNode> opened = new kernel::cl_CoreNode();
      opened->SetLinkAt(0, node);
      view->AddChild(*opened);
    }
    return line;
  }
  // The line of an open node (its name, a property or an open link): the node closes. The view
  // root has no parent and stays.
  if (kernel::cl_CoreNode* parent = view->GetParent()) {
    // Everything opened beneath this node goes with it, so opening it again shows its children
    // closed.
    cl_SmartPointer<kernel::cl_CoreNode> keep = view;
    parent->RemoveChild(*view);
    parent->Resize();
  }
  int const first = FirstLineOf(entry.m_Node);
  return first >= 0 && first < line ? first : line;
}

int cl_TreeView::ExpandTo(kernel::cl_CoreNode* node) {
  if (m_Remembered != 0 && (!node || node->GetUniqueID() != m_Remembered)) {
    kernel::cl_CoreNode* old = NodeByID(m_Remembered);
    m_Remembered = 0;
    // Runs the toggles over the old path. If its outermost node is open, that toggle closes it
    // with all beneath it, and deeper nodes no longer listed are skipped. The inner call sets
    // m_Remembered again, hence the second reset.
    if (old) ExpandTo(old);
    m_Remembered = 0;
  }
  if (!node) return 0;
  std::vector<kernel::cl_CoreNode*> path;
  // Collected upwards and walked in reverse below, because a node gets its line only once its
  // parent is open. The node without a parent is left out, so the root's line is not toggled.
  for (kernel::cl_CoreNode* step = node; step && step->GetParent(); step = step->GetParent())
    path.push_back(step);
  Rebuild();
  int found = 0;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    int const line = FirstLineOf((*it)->GetUniqueID());
    if (line < 0) continue;
    Toggle(line);
    // Lists the children just opened, so that the next step of the path can be found.
    Rebuild();
    found = line;
  }
  m_Remembered = node->GetUniqueID();
  return found;
}

void cl_TreeView::GetLines(int first, std::string& out, int count) const {
  out.clear();
  if (first < 0 || first >= static_cast<int>(m_Lines.size()) || count <= 0) return;
  size_t const start = static_cast<size_t>(m_Lines[static_cast<size_t>(first)].m_Offset);
  size_t end = start;
  // The newline after the last requested line is left out: from "a\nb\nc\n", first 1 and count 2
  // give "b\nc". If the text runs out sooner, all the rest is taken.
  for (int n = 0; n < count; ++n) {
    size_t const newline = m_Text.find('\n', end);
    if (newline == std::string::npos) {
      end = m_Text.size();
      break;
    }
    end = newline;
    if (n + 1 < count) ++end;
  }
  out.assign(m_Text, start, end - start);
}

// The pointer leads into m_Text and the text runs on past this line's end, so callers cut at the
// newline. Rebuild makes it invalid.
char const* cl_TreeView::GetLineText(int line) const {
  if (line < 0 || line >= static_cast<int>(m_Lines.size())) return nullptr;
  return m_Text.c_str() + m_Lines[static_cast<size_t>(line)].m_Offset;
}

bool cl_TreeView::GetLineInfo(int line, kernel::cl_CoreNode*& node,
                              kernel::cl_String& property) const {
  if (line < 0 || line >= m_LineCount || line >= static_cast<int>(m_Lines.size())) return false;
  node = NodeByID(m_Lines[static_cast<size_t>(line)].m_Node);
  property = "";
  if (!node) return false;
  char const* text = GetLineText(line);
  char const* end = std::strchr(text, '\n');
  std::string const own(text, end ? static_cast<size_t>(end - text) : std::strlen(text));
  // For " +Speed : 5" the mark is 1 and the colon 8, so six characters, "Speed ", are cut out and
  // trimmed to "Speed". The '+' is found only if the indent consists of spaces. Other lines return
  // true with an empty property.
  size_t const mark = own.find_first_not_of(' ');
  if (mark == std::string::npos || own[mark] != '+') return true;
  size_t const colon = own.find(':', mark + 1);
  std::string name =
      own.substr(mark + 1, colon == std::string::npos ? std::string::npos : colon - mark - 1);
  size_t const from = name.find_first_not_of(' ');
  size_t const to = name.find_last_not_of(' ');
  name = from == std::string::npos ? std::string() : name.substr(from, to - from + 1);
  property = name.c_str();
  return true;
}

}  // namespace yarvo::orvelii
