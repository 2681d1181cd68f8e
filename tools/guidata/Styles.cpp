// Style files ".gst" under gui/styles/, each one property holder saved through the serialise
// stream, drawn from "gui/styles.json":
//   {"styles": [{"file": "default/sprite.gst",
//                "properties": [{"name", "int" | "float" | "string" | "vector": value}]}]}
// Vectors are three numbers (colours as red, green, blue 0..255).
#include "Outputs.h"
#include "Pictures.h"
#include "drawcore/VectorProperty.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

namespace yarvo::tools::guidata {

namespace {

using json = nlohmann::json;

// A file name inside the style folder: no "..", no absolute path, no drive.
bool InsideStyles(std::string const& file) {
  if (file.empty() || file.front() == '/' || file.front() == '\\' ||
      file.find(':') != std::string::npos)
    return false;
  std::size_t start = 0;
  // Checks each part between slashes of either kind as a whole: "a/../b.gst" is refused,
  // "a..b.gst" is not. The loop ends because the last part sets `start` one past the size.
  while (start <= file.size()) {
    std::size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// The kinds are tried in a fixed order and the first whose key and value type both fit wins, so an
// "int" holding 2.5 is passed over and a "float" beside it is used. The holder is changed only
// once name and value have been accepted.
bool SetDescribedProperty(kernel::cl_PropertyHolder& holder, json const& property) {
  std::string name;
  if (!GetText(property, "name", name)) return false;
  if (property.contains("int") && property["int"].is_number_integer()) {
    holder.SetValueInt(name.c_str(), property["int"].get<int>());
  } else if (property.contains("float") && property["float"].is_number()) {
    // Whole numbers are accepted here too, so "float": 2 is valid.
    holder.SetValueFloat(name.c_str(), property["float"].get<float>());
  } else if (property.contains("string") && property["string"].is_string()) {
    holder.SetValueString(name.c_str(), property["string"].get<std::string>().c_str());
  } else if (property.contains("vector") && property["vector"].is_array() &&
             property["vector"].size() == 3 && property["vector"][0].is_number() &&
             property["vector"][1].is_number() && property["vector"][2].is_number()) {
    json const& v = property["vector"];
    drawcore::cl_VectorProperty::SetValueVector(
        holder, name.c_str(),
        services::cl_Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
  } else {
    return false;
  }
  return true;
}

namespace {

// Builds the whole holder in memory and writes the file last, so a bad property or a failed save
// produces no file for this style.
bool WriteStyle(char const* description, json const& style) {
  std::string file;
  if (!GetText(style, "file", file) || !style.contains("properties") ||
      !style["properties"].is_array())
    return DescriptionError(description, "a style needs file and properties");
  if (!InsideStyles(file))
    return DescriptionError(description, "the style file \"" + file + "\" leaves gui/styles/");
  cl_SmartPointer<kernel::cl_PropertyHolder> holder(new kernel::cl_PropertyHolder());
  for (json const& property : style["properties"]) {
    if (!property.is_object() || !SetDescribedProperty(*holder, property))
      return DescriptionError(description,
                              "a property of \"" + file + "\" needs a name and one typed value");
  }
  services::cl_MemStream memory;
  kernel::cl_SerializeStream stream;
  // The stream has to be given the holder before Save, which turns what was added into bytes.
  stream.AddSerializeable(*holder);
  if (!stream.Save(memory))
    return DescriptionError(description, "\"" + file + "\" cannot be saved");
  unsigned char const* data = memory.GetData();
  // The bytes are copied out while `memory` is still alive, since the data pointer belongs to it.
  return WriteOutputFile("gui/styles/" + file,
                         std::vector<unsigned char>(data, data + memory.GetSize()));
}

}  // namespace

// Stops at the first faulty style; files of the styles before it stay in the output folder, but
// the run then fails before the set file is written. An empty list is valid. The texture sets are
// not used: the parameter is there so that the function fits the output table in Main.cpp.
bool WriteStyles(char const* description, json const& root, st_TextureSets& /*sets*/) {
  if (!root.contains("styles") || !root["styles"].is_array())
    return DescriptionError(description, "no list of styles");
  for (json const& style : root["styles"]) {
    if (!style.is_object() || !WriteStyle(description, style)) return false;
  }
  return true;
}

}  // namespace yarvo::tools::guidata
