// The channel "Tree" of the debug network: answers a path with the node's children and
// properties. Runs inside ServeMessages on the main thread, the thread that owns the tree.
#include "services/AIDTreeController.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "services/AIDNetwork.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::services {

namespace {

constexpr char const* ms_AIDTreeControllerChannel = "Tree";

std::string s_ProgramName;
// True only after the network accepted the handler, so Shutdown neither removes a handler that was
// never added nor removes one twice.
bool s_Started = false;

// Strings go out through the stream's int-counted form, cut to `limit` bytes.
void PutText(cl_MemStream& out, char const* text, size_t length, size_t limit) {
  out.WriteText(text, static_cast<int>(std::min(length, limit)));
}

void PutText(cl_MemStream& out, char const* text, size_t limit) {
  PutText(out, text ? text : "", text ? std::strlen(text) : 0, limit);
}

void PutText(cl_MemStream& out, kernel::cl_String const& text, size_t limit) {
  PutText(out, text.GetBuffer() ? text.GetBuffer() : "", static_cast<size_t>(text.GetLength()),
          limit);
}

// Falls back to an empty string when the object has no create struct or the struct has no name, so
// the result is never null and can be appended or sent directly.
char const* ClassOf(cl_Root const& object) {
  st_ObjectCreateStruct const* cs = object.GetCreateStruct();
  return cs && cs->m_ClassName ? cs->m_ClassName : "";
}

// Child slots can be null and GetChildCnt counts those too: five slots with two empty ones give 3.
// PutNode skips empty slots in the same way, so this equals the total it sends when that child is
// asked for itself.
int FilledChildren(kernel::cl_CoreNode const& node) {
  int count = 0;
  for (int i = 0; i < node.GetChildCnt(); ++i) count += node.GetChildAt(i) ? 1 : 0;
  return count;
}

// The property's kind code (as the property map saves it) and its value as text.
unsigned char Describe(kernel::cl_Property const& property, kernel::cl_String& text) {
  using namespace kernel;
  // Stays 0 for a property of any class not tested below.
  unsigned char kind = 0;
  if (property.IsExactly<cl_IntProperty>())
    kind = 1;
  else if (property.IsExactly<cl_StringProperty>())
    kind = 2;
  else if (property.IsExactly<cl_BoolProperty>())
    kind = 3;
  else if (property.IsExactly<cl_FloatProperty>())
    kind = 4;
  else if (property.IsExactly<cl_UnicodeStringProperty>())
    kind = 5;
  // A failed conversion leaves the text as the caller passed it, which is empty in PutNode, and
  // kind 5 is still reported.
  if (kind == 5) {
    cl_UnicodeString wide;
    if (property.Value2UnicodeString(wide)) text = wide.ToUtf8();
    return kind;
  }
  // Kind 0 never reaches Value2String. It gets its class name in angle brackets as its value, and
  // so does a known kind whose conversion fails: an int property then keeps kind 1 but shows its
  // class.
  if (kind == 0 || !property.Value2String(text)) {
    text = "<";
    text += ClassOf(property);
    text += ">";
  }
  return kind;
}

// Writes two blocks, children then properties, each led by the full count and the listed count. A
// reader takes as many entries as the second number says and knows the list was cut when the two
// differ. The order of the fields is the wire format, so a change here has to be matched by
// whatever reads the answer.
void PutNode(cl_MemStream& out, kernel::cl_CoreNode const& node) {
  std::vector<kernel::cl_CoreNode const*> children;
  for (int i = 0; i < node.GetChildCnt(); ++i) {
    if (kernel::cl_CoreNode const* child = node.GetChildAt(i)) children.push_back(child);
  }
  int const listedChildren =
      std::min(static_cast<int>(children.size()), cl_AIDTreeController::ms_MaxEntries);
  out << static_cast<int>(children.size()) << listedChildren;
  for (int i = 0; i < listedChildren; ++i) {
    kernel::cl_CoreNode const& child = *children[static_cast<size_t>(i)];
    PutText(out, child.GetName(), cl_AIDTreeController::ms_MaxName);
    PutText(out, ClassOf(child), cl_AIDTreeController::ms_MaxName);
    out << FilledChildren(child) << child.GetPropertyCount();
  }

  std::vector<kernel::cl_Property const*> properties;
  for (auto it = node.PropertyMapConstBegin(); it != node.PropertyMapConstEnd(); ++it) {
    // Null values must be left out here, because the sort below dereferences each pointer.
    if (it->second) properties.push_back(it->second);
  }
  // By name, so a tool shows them in a stable, readable order.
  std::sort(properties.begin(), properties.end(),
            [](kernel::cl_Property const* a, kernel::cl_Property const* b) {
              // Compares bytes, so upper case comes before lower case: "Zoom" sorts ahead of
              // "alpha".
              return std::strcmp(a->GetName(true), b->GetName(true)) < 0;
            });
  // The cut comes after the sort, so the properties left out are those last by name.
  int const listedProperties =
      std::min(static_cast<int>(properties.size()), cl_AIDTreeController::ms_MaxEntries);
  out << static_cast<int>(properties.size()) << listedProperties;
  for (int i = 0; i < listedProperties; ++i) {
    kernel::cl_Property const& property = *properties[static_cast<size_t>(i)];
    // Made anew for each property, since Describe can return without touching it and an earlier
    // value would show up again.
    kernel::cl_String text;
    unsigned char const kind = Describe(property, text);
    PutText(out, property.GetName(true), cl_AIDTreeController::ms_MaxName);
    out << kind;
    PutText(out, text, cl_AIDTreeController::ms_MaxValue);
  }
}

// Answers requests, which have kind 2, and lets the other kinds pass. Nothing is remembered
// between requests, so there is no state to reset on them.
bool TreeHandler(void*, const cl_Message& msg) {
  if (msg.kind != 2) return true;
  i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork();
  if (network == nullptr) return true;
  std::string answer;
  cl_AIDTreeController::BuildAnswer(msg.body, msg.size, answer);
  network->Send(2, ms_AIDTreeControllerChannel, ms_AIDTreeControllerChannel, 0, 0,
                reinterpret_cast<unsigned char const*>(answer.data()),
                static_cast<int>(answer.size()));
  return true;
}

}  // namespace

// Writes the status byte, program name, asked path, node class and then the node's two blocks.
// Each outcome has this same layout, so a reader can parse the answer before it looks at the
// status.
void cl_AIDTreeController::BuildAnswer(const unsigned char* request, size_t size,
                                       std::string& out) {
  // A null request counts as an empty path whatever its size says, and an empty path asks for the
  // root.
  std::string path(reinterpret_cast<char const*>(request), request ? size : 0);
  unsigned char status = EN_TREE_FOUND;
  kernel::cl_CoreNode* node = nullptr;
  // A zero byte would end the path early inside the lookup: refused like any bad path.
  if (path.size() > ms_MaxPath || path.find('\0') != std::string::npos ||
      (!path.empty() && path[0] != '\\')) {
    status = EN_TREE_REFUSED;
  } else {
    // Without a core the node stays null and the answer is "missing", the same as for a path that
    // leads nowhere.
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    if (core != nullptr) node = path.empty() ? core->GetRoot() : core->FindNode(path.c_str());
    if (node == nullptr) status = EN_TREE_MISSING;
  }

  cl_MemStream stream;
  stream << status;
  PutText(stream, s_ProgramName.data(), s_ProgramName.size(), ms_MaxName);
  // The path goes back with its explicit length, so one refused for a zero byte is not cut at that
  // byte. One refused for its length is cut to ms_MaxPath.
  PutText(stream, path.data(), path.size(), ms_MaxPath);
  PutText(stream, node ? ClassOf(*node) : "", ms_MaxName);
  if (node != nullptr) {
    PutNode(stream, *node);
  } else {
    // Takes the place of PutNode's two pairs of counts: no children, none listed, no properties,
    // none listed.
    stream << 0 << 0 << 0 << 0;
  }
  out.assign(reinterpret_cast<char const*>(stream.GetData()),
             static_cast<size_t>(stream.GetSize()));
}

// The name is stored before the network is looked up, so BuildAnswer has it even when this returns
// false. The debug network has to exist before this call for the channel to be served.
bool cl_AIDTreeController::Startup(const char* programName) {
  s_ProgramName = programName ? programName : "";
  i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork();
  if (network == nullptr) {
    cl_LogSystem::GetInstance()->LogMessage("AID", EN_LOG_MESSAGE_WARNING,
                                            "Tree controller: there is no debug network");
    return false;
  }
  // The null context is repeated in Shutdown's removal call; TreeHandler does not use it.
  s_Started = network->AddCommandHandler(ms_AIDTreeControllerChannel, TreeHandler, nullptr);
  return s_Started;
}

void cl_AIDTreeController::Shutdown() {
  if (!s_Started) return;
  s_Started = false;
  // The network may already be gone at this point, and then there is nothing to remove.
  if (i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork()) {
    network->RemoveCommandHandler(ms_AIDTreeControllerChannel, nullptr);
  }
}

}  // namespace yarvo::services
