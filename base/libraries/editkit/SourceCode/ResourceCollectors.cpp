// The resource collectors of the editor's browser: from database tables (buildings, models,
// decorators, game-logic elements, materials, pathfinding materials), from folders of the data
// tree (textures, scripts, fonts, styles) and from built-in lists (decorator groups, swarms,
// particle parts, brush presets, colour swatches). Folders are read through the file system
// beneath its roots; icons the collectors make are written to the write root.
#include <cstdio>
#include <string>
#include <vector>

#include "drawcore/Image.h"
#include "drawcore/VectorProperty.h"
#include "editkit/ToolResourceMgr.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "playcore/Game.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Random.h"

namespace yarvo::editkit {

namespace {

using kernel::cl_CoreNode;

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// Null when there is no database as well as when the lookup yields no table, so callers need one
// check for both.
services::cl_Table* FindTable(char const* name) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetTable(name) : nullptr;
}

// The highest record number worth visiting: the row count, or a larger identifier.
int LastRecord(services::cl_Table const& table) {
  // Identifiers may have gaps: three records numbered 5, 6 and 40 give 40, not 3. Callers
  // therefore loop up to and including this value and skip the numbers that have no record.
  return std::max(table.GetRecordCount(), table.GetMaxRecordID());
}

// Building a std::string from a null pointer is undefined, so a missing text becomes an empty one
// here.
std::string Text(char const* text) { return text ? text : ""; }

// Appends a new node without looking for one of the same name; callers that want to reuse a node
// must search first. A null or empty name leaves the node unnamed. The smart pointer holds the
// node while it is being added, and the plain pointer returned afterwards relies on the parent's
// hold, so callers must not delete it.
cl_CoreNode* AddResource(cl_CoreNode& parent, char const* name) {
  cl_SmartPointer<cl_CoreNode> node = new cl_CoreNode();
  if (name && *name) node->SetName(name);
  parent.AddChild(*node);
  return node;
}

// Gives an empty string when the game node is absent or is not a game, so callers can join the
// result into a path without a check.
std::string GameSetting(char const* key) {
  auto* game = yarvo::DynamicCast<playcore::i_Game>(
      kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  return game ? Text(game->GetSettingString("GAME", key, "")) : std::string();
}

// A model's folder and name from "Models"; false, logged, when either is missing.
bool FindModel(int id, std::string& path, std::string& name) {
  services::cl_Table* models = FindTable("Models");
  // A missing table, a missing record and a missing column all end in the same null test and the
  // same log line. The output strings are written only on success.
  services::cl_Record* record = models ? models->GetRecord(id) : nullptr;
  char const* modelPath = record ? record->GetString("path") : nullptr;
  char const* modelName = record ? record->GetString("name") : nullptr;
  if (!modelPath || !modelName) {
    Log()->LogError("@NotFound #E No model with ID %i found !", id);
    return false;
  }
  path = modelPath, name = modelName;
  return true;
}

// Writes RGB pixels (rows from the top) as a 24-bit BMP into the write root.
bool WriteBmp(std::string const& path, int width, int height,
              std::vector<unsigned char> const& rgb) {
  // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets 16; a
  // width of 64 needs 192 and stays at 192. The buffer starts zeroed, so the padding and the
  // header fields not set below are zero.
  int rowBytes = (width * 3 + 3) & ~3;
  std::vector<unsigned char> bytes(54 + static_cast<size_t>(rowBytes) * height, 0);
  // Stores the lowest byte first, as the format demands, whatever the machine's own order. A 64 x
  // 64 image takes 54 + 192 * 64 = 12342 bytes, hex 3036, which is stored as 36 30 00 00.
  auto put32 = [&bytes](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  bytes[0] = 'B', bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);                  // pixel data offset
  put32(14, 40);                  // info header size
  put32(18, uint32_t(width));     // width
  put32(22, uint32_t(height));    // height: positive, rows from the bottom
  bytes[26] = 1, bytes[28] = 24;  // one plane, 24 bits per pixel
  put32(34, static_cast<uint32_t>(rowBytes) * height);
  for (int y = 0; y < height; ++y) {
    // The source starts with the top row and the file with the bottom one. For 64 rows of 192
    // bytes, source row 0 goes to offset 54 + 63 * 192 = 12150, the last row of the file.
    unsigned char* row = &bytes[54 + static_cast<size_t>(height - 1 - y) * rowBytes];
    for (int x = 0; x < width; ++x) {
      unsigned char const* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // BMP stores blue, green, red, so the first and third bytes change places.
      row[x * 3] = pixel[2], row[x * 3 + 1] = pixel[1], row[x * 3 + 2] = pixel[0];
    }
  }
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  // The folder is requested before the file is written. A path without a slash has no folder part
  // and skips this.
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) files->CreateDirectory(path.substr(0, slash).c_str());
  return files->WriteFile(path.c_str(), bytes.data(), bytes.size());
}

// ---- database collectors

class cl_BuildingResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool Init() override {
    if (!cl_ResourceCollector::Init()) return false;
    SetValueInt("Proto", 0);
    SetValueString("name", "");
    SetValueString("Icon", "");
    return true;
  }
  // Clears the category before anything can fail, so a failed update leaves no entries from the
  // previous one. The same order is kept by the other collectors.
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Table* buildings = FindTable("Buildings");
    if (!buildings || !category) return false;
    std::string thumbnails =
        GameSetting("ResourceDirectory") + GameSetting("ResourceThumbnailDirectory");
    for (int i = 0; i <= LastRecord(*buildings); ++i) {
      services::cl_Record* record = buildings->GetRecord(i);
      if (!record) continue;
      // The node is added before its model is looked up. A building without a usable model is thus
      // still listed with its name and number, but gets no icon, file, class or command.
      cl_CoreNode* node = AddResource(*category, nullptr);
      node->SetValueString("name", Text(record->GetString("name")).c_str());
      node->SetValueInt("Proto", i);
      std::string path, name;
      if (!FindModel(record->GetInt("model"), path, name)) continue;
      // The folder and the name are joined without a separator, so the path column has to end in
      // one. The path "Outdoor/" with the name "hut" gives "Outdoor/qzSwatch/hut.bmp" after the
      // thumbnail prefix, and "Outdoor/hut.nif" as the model file.
      node->SetValueString("Icon", (thumbnails + path + "qzSwatch/" + name + ".bmp").c_str());
      node->SetValueString("Filename", (path + name + ".nif").c_str());
      node->SetValueString("ClassName", "cl_Building");
      node->SetValueString("Command", "CreateBuilding");
    }
    return true;
  }
};

// Icons of models are looked up beneath the data root, where the thumbnails lie beside the
// models in "qzSwatch" folders.
constexpr char kAssetRoot[] = "";

// Mirrors the folders of the models as a tree of nodes beneath the category, where the other table
// collectors make a flat list.
class cl_ModelResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Table* models = FindTable("Models");
    if (!models || !category) return false;
    for (int i = 0; i <= LastRecord(*models); ++i) {
      services::cl_Record* record = models->GetRecord(i);
      if (!record) continue;
      std::string path, name;
      if (!FindModel(i, path, name)) continue;
      // One folder node per level of the model's path.
      cl_CoreNode* folder = category;
      // Only this copy has its separators unified, for splitting; the icon and file paths below
      // use the path as the table has it.
      std::string slashed = path;
      for (char& c : slashed)
        if (c == '\\') c = '/';
      size_t start = 0;
      // Cuts one level per turn. "Outdoor\Trees/" becomes "Outdoor/Trees/" and gives the levels
      // "Outdoor" and "Trees"; then the start equals the size and the loop ends. Without a final
      // separator, end is set to the size, start moves past it, and the loop ends as well. Leading
      // or doubled separators give empty levels, which are skipped.
      while (start < slashed.size()) {
        size_t end = slashed.find('/', start);
        if (end == std::string::npos) end = slashed.size();
        std::string level = slashed.substr(start, end - start);
        start = end + 1;
        if (level.empty()) continue;
        // Models that share a folder share its node: the first one creates it and later ones find
        // it by name.
        cl_CoreNode* next = folder->FindChild(level.c_str());
        folder = next ? next : AddResource(*folder, level.c_str());
      }
      cl_CoreNode* node = AddResource(*folder, name.c_str());
      node->SetValueString("name", name.c_str());
      node->SetValueInt("Proto", i);
      node->SetValueString("ClassName", "cl_SimDecorator");
      node->SetValueString("Icon",
                           (std::string(kAssetRoot) + path + "qzSwatch/" + name + ".bmp").c_str());
      // A name that already contains a dot is taken as complete: "tree" becomes "tree.nif", while
      // "tree.nif" stays unchanged.
      std::string file = path + name;
      if (name.find('.') == std::string::npos) file += ".nif";
      node->SetValueString("Filename", file.c_str());
      node->SetValueString("Command", "CreateDecorator");
    }
    return true;
  }
};

class cl_DecoratorResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Table* decorators = FindTable("Decorators");
    if (!decorators || !category) return false;
    std::string thumbnails =
        GameSetting("ResourceDirectory") + GameSetting("ResourceThumbnailDirectory");
    for (int i = 0; i <= LastRecord(*decorators); ++i) {
      services::cl_Record* record = decorators->GetRecord(i);
      if (!record) continue;
      std::string path, name;
      // Unlike in the building collector, the model is looked up before the node is made, so a
      // decorator without one is not listed at all. The Proto value is the decorator's own record
      // number, not the model's.
      if (!FindModel(record->GetInt("modelid"), path, name)) continue;
      cl_CoreNode* node = AddResource(*category, name.c_str());
      node->SetValueInt("Decorator", 1);
      node->SetValueString("name", name.c_str());
      node->SetValueInt("Proto", i);
      node->SetValueString("Icon", (thumbnails + path + "qzSwatch/" + name + ".bmp").c_str());
      node->SetValueString("Filename", (path + name + ".nif").c_str());
      node->SetValueString("ClassName", "cl_SimDecorator");
      node->SetValueString("Command", "CreateDecorator");
    }
    return true;
  }
};

class cl_GameLogicElementsResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Table* elements = FindTable("OrvelResource");
    if (!elements || !category) return false;
    // The buildings table is optional here. Without it the elements are still visited, but no
    // building supplies a model number.
    services::cl_Table* buildings = FindTable("Buildings");
    for (int i = 0; i <= LastRecord(*elements); ++i) {
      services::cl_Record* record = elements->GetRecord(i);
      if (!record) continue;
      // An element gets its node, name and number first; the model, reached through its default
      // building, only adds the icon, file, class and command.
      cl_CoreNode* node = AddResource(*category, nullptr);
      node->SetValueString("name", Text(record->GetString("name")).c_str());
      node->SetValueInt("Proto", i);
      services::cl_Record* building =
          buildings ? buildings->GetRecord(record->GetInt("default_proto")) : nullptr;
      std::string path, name;
      if (!FindModel(building ? building->GetInt("model") : -1, path, name)) continue;
      node->SetValueString("Icon",
                           (std::string(kAssetRoot) + path + "qzSwatch/" + name + ".bmp").c_str());
      node->SetValueString("Filename", (path + name + ".nif").c_str());
      node->SetValueString("ClassName", "cl_OrvelResource");
      node->SetValueString("Command", "CreateResource");
    }
    struct st_Fixed {
      char const* m_Name;
      int m_Proto;
      char const* m_File;
      char const* m_Class;
      char const* m_Command;
    };
    static constexpr st_Fixed kFixed[] = {
        {"Settlement", 434, "Editor/Settlement.nif", "cl_Settlement", "CreateSettlement"},
        {"Locator", 434, "Editor/OutdoorLocator.nif", "cl_Position", "CreateLocator"},
        {"SoundSource", 6752, "Editor/sphere10.nif", "cl_SoundSource", "CreateSoundSource"},
    };
    // These entries come from no table and follow the table's elements on every successful update.
    // Their Proto values are fixed in the list, and "Settlement" and "Locator" share one, so the
    // number alone does not tell entries apart; the class and command do.
    for (st_Fixed const& fixed : kFixed) {
      cl_CoreNode* node = AddResource(*category, fixed.m_Name);
      node->SetValueString("name", fixed.m_Name);
      node->SetValueString("Icon", "none");
      node->SetValueInt("Proto", fixed.m_Proto);
      node->SetValueString("Filename", fixed.m_File);
      node->SetValueString("ClassName", fixed.m_Class);
      node->SetValueString("Command", fixed.m_Command);
    }
    return true;
  }
};

// Terrain materials of the first season. Their icons are made from the material's colour
// texture once, into the write root, where later reads find them first.
class cl_MaterialResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Database* database = services::cl_Database::GetInstance();
    services::cl_Table* seasons = FindTable("Seasons");
    services::cl_Table* materials = FindTable("Materials");
    if (!database || !seasons || !materials || !category) return false;
    std::vector<services::cl_Entry> ids;
    // The query only finds out which season identifiers exist. The record itself is then fetched
    // through the table, because its material list is read from there.
    if (!database->Query("SELECT Seasons.id FROM Seasons", ids) || ids.empty()) return false;
    services::cl_Record* season = seasons->GetRecord(ids.front().GetInt());
    std::vector<services::cl_Entry> const* list = season ? season->GetList("materials") : nullptr;
    if (!list) return false;
    for (services::cl_Entry const& entry : *list) {
      if (entry.IsText() || entry.IsEmpty()) continue;  // the season's texture of the material
      int id = entry.GetInt();
      services::cl_Record* material = materials->GetRecord(id);
      // A listed identifier without a material record still gets a node with its ID, but its name
      // is empty. The test below then makes no icon for it.
      std::string name = material ? Text(material->GetString("name")) : std::string();
      cl_CoreNode* node = AddResource(*category, name.c_str());
      std::string icon = "textures/terrain/" + name + ".bmp";
      node->SetValueString("name", name.c_str());
      node->SetValueString("Icon", icon.c_str());
      node->SetValueInt("ID", id);
      node->SetValueInt("Material", 1);
      if (!name.empty() && !services::cl_FileSystem::GetInstance()->Exists(icon.c_str()))
        MakeIcon("textures/terrain/" + name + "_c.tga", icon);
    }
    return true;
  }

 private:
  // Every failure simply returns without writing an icon. The caller has set the Icon property
  // already, so the material stays listed with a path that may have no file behind it.
  static void MakeIcon(std::string const& texture, std::string const& icon) {
    std::vector<unsigned char> bytes;
    if (!services::cl_FileSystem::GetInstance()->ReadFile(texture.c_str(), bytes)) return;
    drawcore::cl_Image image;
    if (!image.Init("tga", bytes.data(), static_cast<int>(bytes.size()))) return;
    image.PaletteToRaw();
    // The result of the palette conversion is not tested itself; a null buffer or an empty size is
    // caught by the condition below.
    unsigned const* pixels = image.GetPixelBuffer();
    int width = int(image.GetWidth()), height = int(image.GetHeight());
    if (pixels && width > 0 && height > 0) {
      // Unpacks each pixel from its lowest byte upwards and drops the fourth byte. The pixel
      // 0x00332211 gives 0x11, 0x22, 0x33 as red, green and blue, which WriteBmp then stores in
      // reverse. The sizes are widened before multiplying so that the product is formed in size_t.
      std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
      for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        for (int c = 0; c < 3; ++c)
          rgb[i * 3 + c] = static_cast<unsigned char>(pixels[i] >> (8 * c));
      WriteBmp(icon, width, height, rgb);
    }
    // The pixels have been copied and written by now, so nothing uses the image's buffer after
    // this.
    image.Dispose();
  }
};

class cl_CollisionMaterialResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    services::cl_Table* materials = FindTable("PathMaterials");
    if (!materials || !category) return false;
    for (int i = 0; i <= LastRecord(*materials); ++i) {
      services::cl_Record* record = materials->GetRecord(i);
      if (!record) continue;
      char const* name = record->GetString("name");
      cl_CoreNode* node = AddResource(*category, name ? name : "unknown");
      if (name) node->SetValueString("name", name);
      node->SetValueString("Icon", "no icon");
      node->SetValueInt("ID", i);
      node->SetValueInt("Material", 1);
      node->SetValueInt("Collision", 1);
    }
    return true;
  }
};

// ---- folder collectors

// Lists a folder of the data tree named by an option of "\Tool\Options" ("\" or "/" separated,
// read beneath the roots: a leading separator is the root itself).
class cl_DirectoryResourceCollector : public cl_ResourceCollector {
 public:
  // Reading the root calls functions that are pure virtual in this class, so it belongs here and
  // not in a constructor, where the derived versions could not be reached yet.
  bool Init() override {
    if (!cl_ResourceCollector::Init()) return false;
    m_Root = ReadRoot();
    return true;
  }
  bool UpdateResources(cl_CoreNode* category) override {
    // The option is read again on each update, so a root changed since Init takes effect at the
    // next refresh.
    m_Root = ReadRoot();
    ClearResources(category);
    if (!category) return false;
    Walk(*category, m_Root, 0);
    return true;
  }

 protected:
  // A derived class supplies only these answers; the reading of the root and the walk are shared.
  // The extensions are written without a dot and compared exactly, including upper and lower case.
  virtual char const* OptionName() const = 0;
  virtual char const* DefaultRoot() const = 0;
  virtual std::vector<char const*> Extensions() const = 0;
  // The property holding the path relative to Base(), and that base ("" or ending in "/").
  virtual char const* PathProperty() const = 0;
  virtual char const* Base() const = 0;

 private:
  // Bounds the recursion. The root is depth 0 and folders down to depth 16 are read; a folder one
  // level deeper still gets a node, but its contents are not visited.
  static constexpr int kMaxDepth = 16;

  std::string ReadRoot() const {
    auto* options = kernel::cl_Core::GetInstance()->FindNode("\\Tool\\Options");
    char const* option = options ? options->GetValueString(OptionName()) : nullptr;
    // When the options node exists but lacks this entry, the default is stored there, which makes
    // it visible and editable. An existing value is left as it is.
    if (options && !option) options->SetValueString(OptionName(), DefaultRoot());
    std::string root = option ? option : DefaultRoot();
    // Brings the option into the form the walk needs: forward slashes and none at either end.
    // "\Textures\Hud" becomes "Textures/Hud", and a lone "\" becomes an empty string, the root
    // itself.
    for (char& c : root)
      if (c == '\\') c = '/';
    while (!root.empty() && root.front() == '/') root.erase(root.begin());
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
  }

  // Adds a node for each subfolder and each file with a wanted extension, depth first. Each level
  // has its own search handle and name, so a nested walk does not disturb the search of the folder
  // above it.
  void Walk(cl_CoreNode& parent, std::string const& folder, int depth) {
    if (depth > kMaxDepth) return;
    services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
    kernel::cl_String name;
    int handle = files->FindFirst(folder.c_str(), name);
    if (handle < 0) return;
    // Skipped entries use continue, which still runs FindNext. There is no return between here and
    // FindClose, and any added later would have to close the handle first.
    for (bool more = true; more; more = files->FindNext(handle, name)) {
      std::string entry = Text(name.GetBuffer());
      if (entry.empty()) continue;
      // At the root itself no separator is put in front, so paths stay relative: "a.tga" and not
      // "/a.tga".
      std::string full = folder.empty() ? entry : folder + "/" + entry;
      if (files->IsDirectory(handle)) {
        // The folder's node is made before its contents are known, so a folder without a wanted
        // file still shows up as an empty node.
        Walk(*AddResource(parent, entry.c_str()), full, depth + 1);
        continue;
      }
      // Only the part after the last dot counts: "wall.old.tga" is tested as "tga". A name without
      // a dot is never listed.
      size_t dot = entry.rfind('.');
      if (dot == std::string::npos) continue;
      std::string extension = entry.substr(dot + 1);
      bool listed = false;
      for (char const* wanted : Extensions()) listed = listed || extension == wanted;
      if (!listed) continue;
      cl_CoreNode* node = AddResource(parent, entry.c_str());
      node->SetValueString("name", entry.c_str());
      node->SetValueString("Icon", full.c_str());
      std::string base = Base();
      // Strips the base only where the path really begins with it. With the base "Textures/",
      // "Textures/Hud/a.tga" becomes "Hud/a.tga", while a file from a root elsewhere keeps its
      // whole path. An empty base matches everything and removes nothing.
      std::string relative =
          full.compare(0, base.size(), base) == 0 ? full.substr(base.size()) : full;
      node->SetValueString(PathProperty(), relative.c_str());
    }
    files->FindClose(handle);
  }

  std::string m_Root;
};

// The default root lies deeper than the base, so with it the stored paths keep their "Hud/" part.
// The Icon property holds the full path, and the picture thus serves as its own icon.
class cl_TextureResourceCollector : public cl_DirectoryResourceCollector {
  YARVO_DECLARE_CLASS()

 protected:
  char const* OptionName() const override { return "TextureRoot"; }
  char const* DefaultRoot() const override { return "\\Textures\\Hud"; }
  std::vector<char const*> Extensions() const override {
    return {"tga", "bmp", "dds", "jpg", "jpeg"};
  }
  char const* PathProperty() const override { return "Texture"; }
  char const* Base() const override { return "Textures/"; }
};

// With the default root, "Scripts/ai/guard.lua" is stored as "ai/guard.lua".
class cl_ScriptResourceCollector : public cl_DirectoryResourceCollector {
  YARVO_DECLARE_CLASS()

 protected:
  char const* OptionName() const override { return "ScriptRoot"; }
  char const* DefaultRoot() const override { return "\\Scripts"; }
  std::vector<char const*> Extensions() const override { return {"lua"}; }
  char const* PathProperty() const override { return "Script"; }
  char const* Base() const override { return "Scripts/"; }
};

// Shares the base of the textures, not its own root: "Textures/Hud/Fonts/small.tga" is stored as
// "Hud/Fonts/small.tga". A default texture walk covers this folder too, so the same file can
// appear in both lists under different properties.
class cl_FontResourceCollector : public cl_DirectoryResourceCollector {
  YARVO_DECLARE_CLASS()

 protected:
  char const* OptionName() const override { return "FontRoot"; }
  char const* DefaultRoot() const override { return "\\Textures\\Hud\\Fonts"; }
  std::vector<char const*> Extensions() const override { return {"tga", "bmp"}; }
  char const* PathProperty() const override { return "Font"; }
  char const* Base() const override { return "Textures/"; }
};

// The empty base leaves the path whole, so a style keeps its "GUI/" part, unlike the scripts and
// textures.
class cl_StyleResourceCollector : public cl_DirectoryResourceCollector {
  YARVO_DECLARE_CLASS()

 protected:
  char const* OptionName() const override { return "StyleRoot"; }
  char const* DefaultRoot() const override { return "\\GUI"; }
  std::vector<char const*> Extensions() const override { return {"gst"}; }
  char const* PathProperty() const override { return "Style"; }
  char const* Base() const override { return ""; }
};

// ---- built-in lists

class cl_DecoratorGroupResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    struct st_Group {
      char const* m_Name;
      std::vector<int> m_Members;
    };
    // The members are fixed numbers written here, not looked up in a table, so a change of the
    // numbering they refer to has to be repeated in this list.
    st_Group const groups[] = {{"Stones", {1, 2, 3}}, {"Gras", {6}}};
    auto* ids = kernel::cl_PropertyIDFactory::GetInstance();
    for (st_Group const& group : groups) {
      cl_CoreNode* node = AddResource(*category, group.m_Name);
      node->SetValueString("name", group.m_Name);
      node->SetValueInt("Decorator", 1);
      // The group is marked with its own node's unique ID, so the value differs between groups and
      // must not be expected to survive a rebuild of the list. The members follow as properties
      // whose IDs are derived from their position: "Stones" stores 1, 2 and 3 at positions 0, 1
      // and 2.
      node->SetValueInt("Group", node->GetUniqueID());
      for (size_t i = 0; i < group.m_Members.size(); ++i)
        node->SetValueInt(ids->GetPropertyID(int(i)), group.m_Members[i]);
    }
    return true;
  }
};

class cl_VisualsResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    struct st_Swarm {
      char const* m_Node;
      char const* m_Class;
      char const* m_Name;
      int m_Type;  // with "Proto" for the ground flocks; -1 none
      int m_Proto;
    };
    // Sheep and deer share one class and are told apart by Type and Proto; the other swarms each
    // have a class of their own.
    static constexpr st_Swarm kSwarms[] = {
        {"FishSwarm", "cl_FishSwarm", "Fish Swarm", -1, 0},
        {"BirdSwarm", "cl_BirdSwarm", "Bird Swarm", -1, 0},
        {"SheepSwarm", "cl_GroundAnimalFlock", "Sheep Swarm", 1, 0},
        {"DeerSwarm", "cl_GroundAnimalFlock", "Deer Swarm", 2, 2},
        {"ButterflySwarm", "cl_ButterflySwarm", "Butterfly Swarm", -1, 0},
    };
    for (st_Swarm const& swarm : kSwarms) {
      cl_CoreNode* node = AddResource(*category, swarm.m_Node);
      node->SetValueString("ClassName", swarm.m_Class);
      node->SetValueString("name", swarm.m_Name);
      // The Type decides for both properties. A swarm with -1 gets neither, so the 0 in its Proto
      // column is only a filler, whereas the 0 of the sheep is really stored.
      if (swarm.m_Type >= 0) {
        node->SetValueInt("Type", swarm.m_Type);
        node->SetValueInt("Proto", swarm.m_Proto);
      }
      node->SetValueString("Icon", "none");
      node->SetValueString("Command", "CreateDecorator");
      node->SetValueString("Filename", "Outdoor/signpost_B_01.nif");
    }
    return true;
  }
};

// A particle part: its name and its kind.
struct st_ParticlePart {
  char const* m_Name;
  int m_Type;
  int m_SubType;
};

constexpr st_ParticlePart kEffectParts[] = {
    {"Modifier-AgeDeath", 1, 1},  {"Modifier-BoundUpdate", 1, 2}, {"Modifier-MeshUpdate", 1, 3},
    {"Modifier-Position", 1, 4},  {"Modifier-Rotation", 1, 5},    {"Modifier-Spawn", 1, 6},
    {"Modifier-GrowFade", 1, 7},  {"Modifier-Color", 1, 8},       {"Emitter-Sphere", 2, 1},
    {"Emitter-Box", 2, 2},        {"Emitter-Cylinder", 2, 3},     {"Emitter-Mesh", 2, 4},
    {"Emitter-Trail", 2, 5},      {"Force-Bomb", 3, 1},           {"Force-DragField", 3, 2},
    {"Force-Drag", 3, 3},         {"Force-Gravity", 3, 4},        {"Force-GravityField", 3, 5},
    {"Force-Turbulence", 3, 6},   {"Force-Vortex", 3, 7},         {"Force-AirField", 3, 8},
    {"Force-RadialField", 3, 9},  {"Collider-Manager", 4, 1},     {"Collider-Planar", 4, 2},
    {"Collider-Spherical", 4, 3},
};
// The array takes its size from its entries, so a lost or doubled line would compile unnoticed
// without this check. Adding a part means changing the number as well.
static_assert(std::size(kEffectParts) == 25);

constexpr st_ParticlePart kControllerParts[] = {
    {"PSystem-ResetOnLoop", 1, 2},     {"PSystem-SpriteAnim", 1, 3},
    {"Modifier-Active", 2, 1},         {"Emitter-DeclinationAngle", 3, 2},
    {"Emitter-InitialRadius", 3, 3},   {"Emitter-LifeSpan", 3, 4},
    {"Emitter-PlanarAngle", 3, 5},     {"Emitter-Speed", 3, 6},
    {"Force-Gravity-Strength", 4, 1},  {"Force-AirField-Friction", 4, 2},
    {"Force-AirField-Spread", 4, 3},   {"Force-AirField-InheritVel", 4, 4},
    {"Force-Field-Attenuation", 4, 5}, {"Force-Field-Magnitude", 4, 6},
    {"Force-Field-MaxDistance", 4, 7},
};
// The same guard for the controllers; their subtypes do not all start at 1, so the numbers must
// not be derived from the position in the list.
static_assert(std::size(kControllerParts) == 15);

// The icons of particle parts lie in one folder of the data tree.
void AddParticleParts(cl_CoreNode& category, st_ParticlePart const* parts, size_t count,
                      char const* typeProperty, char const* subTypeProperty) {
  // The part's name is also the name of its picture: "Emitter-Box" uses
  // "Textures/icons/Emitter-Box.bmp". Renaming a part therefore means renaming its picture too.
  for (size_t i = 0; i < count; ++i) {
    cl_CoreNode* node = AddResource(category, parts[i].m_Name);
    node->SetValueString("name", parts[i].m_Name);
    node->SetValueString("Icon",
                         (std::string("Textures/icons/") + parts[i].m_Name + ".bmp").c_str());
    node->SetValueInt(typeProperty, parts[i].m_Type);
    node->SetValueInt(subTypeProperty, parts[i].m_SubType);
  }
}

class cl_ParticleFXResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    // Effects and controllers run through the same function but under different property names,
    // which keeps the two kinds of number pairs apart on the nodes.
    AddParticleParts(*category, kEffectParts, std::size(kEffectParts), "FXType", "FXSubType");
    return true;
  }
};

class cl_ParticleCtlrResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    AddParticleParts(*category, kControllerParts, std::size(kControllerParts), "CtlrType",
                     "CtlrSubType");
    return true;
  }
};

// Overrides nothing, so its behaviour is entirely that of the base collector; the class exists
// under a name of its own through the registration below.
class cl_ParticleSystemResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()
};

class cl_BrushResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    struct st_Brush {
      char const* m_Name;
      float m_Radius;
      float m_Intensity;
      char const* m_Icon;
      int m_Material;
    };
    // Four sizes for each of four kinds. The material brushes have radii of 200 to 800 at full
    // intensity; the soft, medium and hard ones share the radii 250, 500, 1000 and 1500 and differ
    // in intensity, at 0.25, 0.75 and 1.
    static constexpr st_Brush kBrushes[] = {
        {"Small - Material", 200, 1.0f, "MaterialBrush0.bmp", 1},
        {"medium - Material", 400, 1.0f, "MaterialBrush1.bmp", 1},
        {"large - Material", 600, 1.0f, "MaterialBrush2.bmp", 1},
        {"extra large - Material", 800, 1.0f, "MaterialBrush3.bmp", 1},
        {"Small - Soft", 250, 0.25f, "TerrainBrush0_0.bmp", 0},
        {"medium - Soft", 500, 0.25f, "TerrainBrush0_1.bmp", 0},
        {"large - Soft", 1000, 0.25f, "TerrainBrush0_2.bmp", 0},
        {"extra large - Soft", 1500, 0.25f, "TerrainBrush0_3.bmp", 0},
        {"Small - medium", 250, 0.75f, "TerrainBrush1_0.bmp", 0},
        {"medium - medium", 500, 0.75f, "TerrainBrush1_1.bmp", 0},
        {"large - medium", 1000, 0.75f, "TerrainBrush1_2.bmp", 0},
        {"extra large - medium", 1500, 0.75f, "TerrainBrush1_3.bmp", 0},
        {"Small - hard", 250, 1.0f, "TerrainBrush2_0.bmp", 0},
        {"medium - hard", 500, 1.0f, "TerrainBrush2_1.bmp", 0},
        {"large - hard", 1000, 1.0f, "TerrainBrush2_2.bmp", 0},
        {"extra large - hard", 1500, 1.0f, "TerrainBrush2_3.bmp", 0},
    };
    // The presets' pictures lie in the editor's icon folder of the data tree.
    for (st_Brush const& brush : kBrushes) {
      cl_CoreNode* node = AddResource(*category, brush.m_Name);
      node->SetValueString("name", brush.m_Name);
      node->SetValueFloat("Radius", brush.m_Radius);
      node->SetValueFloat("Intensity", brush.m_Intensity);
      node->SetValueString("Icon", (std::string("Editor/Textures/Icons/") + brush.m_Icon).c_str());
      // Every preset is marked as a brush, and the second flag separates the material brushes from
      // the terrain ones, so it is stored even when it is 0.
      node->SetValueInt("Brush", 1);
      node->SetValueInt("IsMaterialBrush", brush.m_Material);
    }
    return true;
  }
};

}  // namespace

// ---- colour swatches

// A colour to paint with: its name is its colour as "r, g, b", and its icon a 64 x 64 swatch
// of it, made in the write root whenever the colour changes.
class cl_ColorResource : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  static constexpr char kIconFolder[] = "Editor/Icons";

  cl_ColorResource() { InitCallbacks(); }

  // Runs when the "Color" property changes and brings the name, the picture and the Icon property
  // into line with it. The "ID" property must be set before the colour, because it forms the file
  // name.
  bool OnColorChanged(kernel::cl_Property const& property) {
    services::cl_Vector3 colour;
    if (!drawcore::cl_VectorProperty::GetValueVector(property, colour)) return true;
    // Fractions are cut off and the remainder keeps the size of each value below 256: 200.7
    // becomes 200 and 256 becomes 0.
    int red = int(colour.x) % 256, green = int(colour.y) % 256, blue = int(colour.z) % 256;
    char text[64];
    std::snprintf(text, sizeof text, "%i, %i, %i", red, green, blue);
    // The name doubles as a record of the last colour handled. Setting the same colour again, or
    // one that differs only in its fractions, stops here and writes no file.
    if (GetName() && std::string_view(GetName()) == text) return true;
    SetName(text);
    SetValueString("name", text);
    // A solid 64 x 64 picture, three bytes per pixel, so the loop steps by 3 and fills one pixel
    // per turn.
    std::vector<unsigned char> rgb(64 * 64 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
      rgb[i] = static_cast<unsigned char>(red & 255),
      rgb[i + 1] = static_cast<unsigned char>(green & 255),
      rgb[i + 2] = static_cast<unsigned char>(blue & 255);
    char file[96];
    std::snprintf(file, sizeof file, "%s/Color%i.bmp", kIconFolder, GetValueInt("ID"));
    // Icon is changed only after the file has been written, so a failed write does not point it at
    // the new path.
    if (WriteBmp(file, 64, 64, rgb)) SetValueString("Icon", file);
    return true;
  }
};

YARVO_IMPLEMENT_CLASS(cl_ColorResource, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_ColorResource)

void cl_ColorResource::CreateCallbacks(t_CallbackMap& map) {
  // The base class enters its callbacks first, so its properties keep their handling beside the
  // one added here.
  kernel::cl_CoreNode::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Color", &cl_ColorResource::OnColorChanged);
}

namespace {

// Offers ten random colours, drawn anew on each update.
class cl_ColorResourceCollector : public cl_ResourceCollector {
  YARVO_DECLARE_CLASS()

 public:
  bool UpdateResources(cl_CoreNode* category) override {
    ClearResources(category);
    if (!category) return false;
    // Presentation only: the editor's own generator, never the world's.
    for (int i = 0; i < 10; ++i) {
      // Made directly and not through AddResource, because the node has to be a colour resource
      // for its callback to follow the colour.
      cl_SmartPointer<cl_ColorResource> swatch = new cl_ColorResource();
      category->AddChild(*swatch);
      // The number comes before the colour: setting "Color" below starts OnColorChanged, which
      // reads "ID" for the file name. The swatches use Color0.bmp to Color9.bmp, so each update
      // reuses the same ten names.
      swatch->SetValueInt("ID", i);
      swatch->SetValueInt("IsColor", 1);
      services::cl_Vector3 colour(float(services::cl_LocalRand::Rand() % 255),
                                  float(services::cl_LocalRand::Rand() % 255),
                                  float(services::cl_LocalRand::Rand() % 255));
      drawcore::cl_VectorProperty::SetValueVector(*swatch, "Color", colour);
    }
    return true;
  }
};

}  // namespace

// Each class declared with the class macro above needs its matching line here. The folder
// collectors name cl_ResourceCollector as their base, since cl_DirectoryResourceCollector between
// them is abstract and has no declaration of its own.
YARVO_IMPLEMENT_CLASS(cl_BuildingResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ModelResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_DecoratorResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_DecoratorGroupResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_MaterialResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_CollisionMaterialResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_GameLogicElementsResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_VisualsResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_TextureResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ScriptResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_FontResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_StyleResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ParticleFXResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ParticleCtlrResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ParticleSystemResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_BrushResourceCollector, cl_ResourceCollector, 0)
YARVO_IMPLEMENT_CLASS(cl_ColorResourceCollector, cl_ResourceCollector, 0)

}  // namespace yarvo::editkit
