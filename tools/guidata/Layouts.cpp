// Layouts: a readable description of GUI element trees becomes a layout file written through the
// serialise stream as the window manager saves its windows, and a layout file is printed back.
// A description: {"roots": [element, ...]} front-most first, each element
//   {"class": "cl_WinContainer", "name": "Box", "rect": [x, y, width, height],
//    "properties": [{"name": ..., "int"|"float"|"string"|"vector": ...}], "children": [... front
//    first], "border": {"width": w, "height": h, "colour": [r, g, b, a]},   (windows only; the
//    border shown) "font": "group"}   (windows only: the font group a loaded window takes)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Outputs.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "playcore/Sprite.h"
#include "playcore/WinBorder.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"

namespace yarvo::tools::guidata {

using json = nlohmann::json;
using playcore::cl_Sprite;
using playcore::cl_WinContainer;
using playcore::cl_Window;
using playcore::i_2DObject;

namespace {

constexpr int kMaxDepth = 32;

// A frame of the given edge sizes and colour around a window, shown; it travels in the window's
// record.
bool AddBorder(char const* description, i_2DObject& element, json const& border) {
  auto* window = ::yarvo::DynamicCast<cl_Window>(&element);
  auto whole = [&](char const* key) {
    return border.contains(key) && border[key].is_number_integer();
  };
  if (!window || !border.is_object() || !whole("width") || !whole("height"))
    return DescriptionError(description,
                            "a border belongs to a window and has a whole width and height");
  cl_SmartPointer<playcore::cl_WinBorder> frame(
      new playcore::cl_WinBorder(border["width"].get<int>(), border["height"].get<int>()));
  if (border.contains("colour")) {
    json const& c = border["colour"];
    if (!c.is_array() || c.size() != 4 || !c[0].is_number_integer() || !c[1].is_number_integer() ||
        !c[2].is_number_integer() || !c[3].is_number_integer())
      return DescriptionError(description, "a border colour is four whole numbers");
    frame->SetColor(static_cast<short>(c[0].get<int>()), static_cast<short>(c[1].get<int>()),
                    static_cast<short>(c[2].get<int>()), static_cast<short>(c[3].get<int>()));
  }
  if (!window->SetBorder(*frame))
    return DescriptionError(description, "the border could not be set");
  window->SetProperty(2, true);
  return true;
}

// The tool holds no fonts, so setting the font would find none and leave the window without one.
// The group's name goes straight into the window's "FONT", which the record carries; a window
// loaded where the fonts are takes the font of that group.
bool AddFont(char const* description, i_2DObject& element, json const& font) {
  auto* window = ::yarvo::DynamicCast<cl_Window>(&element);
  if (!window || !font.is_string() || font.get<std::string>().empty())
    return DescriptionError(description, "a font belongs to a window and names its group");
  cl_SmartPointer<kernel::cl_StringProperty> name(
      new kernel::cl_StringProperty("FONT", kernel::cl_String(font.get<std::string>().c_str())));
  return window->AddProperty(*name) || DescriptionError(description, "the font could not be set");
}

cl_SmartPointer<i_2DObject> MakeElement(char const* description, json const& element, int depth) {
  if (depth > kMaxDepth || !element.is_object() || !element.contains("class") ||
      !element["class"].is_string()) {
    DescriptionError(description, "an element needs a class (and trees stay within 32 levels)");
    return nullptr;
  }
  std::string const className = element["class"].get<std::string>();
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(className.c_str());
  if (!cs || !cs->m_CreateFunc || !cl_Root::IsKindOf(cs, &i_2DObject::m_cs)) {
    DescriptionError(description, "\"" + className + "\" is no GUI element class");
    return nullptr;
  }
  cl_SmartPointer<i_2DObject> made(
      ::yarvo::DynamicCast<i_2DObject>(cl_ClassRegistrar::CreateObject(className.c_str())));
  if (!made) return nullptr;
  if (element.contains("name") && element["name"].is_string())
    made->SetName(element["name"].get<std::string>().c_str());
  if (element.contains("rect")) {
    json const& r = element["rect"];
    if (!r.is_array() || r.size() != 4 || !r[0].is_number_integer() || !r[1].is_number_integer() ||
        !r[2].is_number_integer() || !r[3].is_number_integer()) {
      DescriptionError(description, "a rect is four whole numbers");
      return nullptr;
    }
    // Through the mirrored properties, which the layout record carries.
    made->SetValueInt("ABS_X", r[0].get<int>());
    made->SetValueInt("ABS_Y", r[1].get<int>());
    made->SetValueInt("ABS_WIDTH", r[2].get<int>());
    made->SetValueInt("ABS_HEIGHT", r[3].get<int>());
  }
  if (element.contains("properties")) {
    if (!element["properties"].is_array())
      return DescriptionError(description, "properties are a list"), nullptr;
    for (json const& property : element["properties"])
      if (!property.is_object() || !SetDescribedProperty(*made, property)) {
        DescriptionError(description, "a property needs a name and one typed value");
        return nullptr;
      }
  }
  if (element.contains("border") && !AddBorder(description, *made, element["border"]))
    return nullptr;
  if (element.contains("font") && !AddFont(description, *made, element["font"])) return nullptr;
  if (element.contains("children")) {
    auto* container = ::yarvo::DynamicCast<cl_WinContainer>(made.Get());
    json const& children = element["children"];
    if (!container || !children.is_array()) {
      DescriptionError(description, "only containers have a list of children");
      return nullptr;
    }
    // Listed front first. Loading a layout reverses sibling order, so the children are written
    // in reverse: each registers in front, which leaves the last described in front here and
    // puts the first described in front once loaded.
    for (auto it = children.begin(); it != children.end(); ++it) {
      cl_SmartPointer<i_2DObject> child = MakeElement(description, *it, depth + 1);
      if (!child) return nullptr;
      if (auto* window = ::yarvo::DynamicCast<cl_Window>(child.Get()))
        container->Register(*window, 0, 0, true);
      else if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(child.Get()))
        container->Register(*sprite, 0, true);
    }
  }
  return made;
}

void Print(i_2DObject const& element, int depth) {
  playcore::cl_WinCoordinates const& at = element.GetPosition();
  std::printf("%*s%s \"%s\" %d %d %d %d\n", depth * 2, "", element.GetCreateStruct()->m_ClassName,
              element.GetName(false), at.GetX(), at.GetY(), at.GetWidth(), at.GetHeight());
  if (auto const* container = ::yarvo::DynamicCast<cl_WinContainer>(&element))
    for (auto const& child : container->GetChildList()) Print(*child, depth + 1);
}

// The file's folder becomes every root of the file system, so the stream reads and writes the
// named file by its bare name.
bool UseFolderOf(char const* file, std::string& name) {
  std::filesystem::path const path = std::filesystem::absolute(file);
  name = path.filename().string();
  std::string const folder = path.parent_path().string();
  return services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(),
                                                      folder.c_str());
}

}  // namespace

bool MakeLayout(char const* description, std::string const& text,
                std::vector<cl_SmartPointer<i_2DObject>>& roots) {
  roots.clear();
  json const root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("roots") ||
      !root["roots"].is_array()) {
    DescriptionError(description, "no JSON object with a list of roots");
    return false;
  }
  for (json const& element : root["roots"]) {
    cl_SmartPointer<i_2DObject> made = MakeElement(description, element, 0);
    if (!made) {
      roots.clear();
      return false;
    }
    roots.push_back(made);
  }
  return true;
}

int RunLayout(char const* description, char const* output) {
  std::ifstream in(description, std::ios::binary);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<cl_SmartPointer<i_2DObject>> roots;
  if (!MakeLayout(description, text, roots)) return 1;
  std::string name;
  if (!UseFolderOf(output, name)) return 1;
  services::cl_FileSerializeStream stream;
  for (auto const& made : roots) stream.AddSerializeable(*made);
  if (!stream.Save(name.c_str(), 0)) {
    DescriptionError(description, std::string("cannot write ") + output);
    return 1;
  }
  return 0;
}

int RunDump(char const* file) {
  std::string name;
  if (!UseFolderOf(file, name)) return 1;
  services::cl_FileSerializeStream stream;
  playcore::cl_WindowManager::LimitToLayoutClasses(stream);
  if (!stream.Load(name.c_str())) {
    std::fprintf(stderr, "guidata: \"%s\" is no readable layout\n", file);
    return 1;
  }
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i)
    if (auto* element = ::yarvo::DynamicCast<i_2DObject>(stream.GetSerializeable(i)))
      Print(*element, 0);
  return 0;
}

}  // namespace yarvo::tools::guidata
