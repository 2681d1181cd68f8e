// The resource browser over the data pack's database and a folder tree written into the write
// root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "drawcore/VectorProperty.h"
#include "editkit/ToolResourceMgr.h"
#include "kernel/Core.h"
#include "playcore/GameModule.h"
#include "services/Database.h"
#include "services/Log.h"

namespace tooltest {

using yarvo::editkit::cl_ResourceCategory;
using yarvo::editkit::cl_ResourceSelectionCommand;
using yarvo::editkit::cl_ToolResourceMgr;

namespace {

// Reads the resource lists back as node trees and compares them with what the tables, folders and
// fixed lists should give. Each test runs its body through RunWithTool, takes the manager from the
// tool by child name, and finds the filled categories under \Resources through Category.
// ChildNames turns a category into a list whose order counts, and Prop reads one text value. After
// a table, an option or a registration has changed, UpdateResources has to run before the category
// is read again.
cl_ToolResourceMgr& Manager(cl_Tool& tool) {
  return *yarvo::DynamicCast<cl_ToolResourceMgr>(tool.FindChild("ResourceMgr"));
}

// The result is null when \Resources is missing as well as when the name has no category, so a
// caller that expects a category must be sure it was registered first. The lookup goes by path
// from the core, not through the manager.
cl_CoreNode* Category(char const* name) {
  cl_CoreNode* resources = yarvo::kernel::cl_Core::GetInstance()->FindNode("\\Resources");
  return resources ? resources->FindChild(name) : nullptr;
}

// Empty slots are skipped but a child without a name still counts as "", so the slots {a, empty,
// nameless} give {"a", ""}. The size can therefore be smaller than GetChildCnt.
std::vector<std::string> ChildNames(cl_CoreNode const& node) {
  std::vector<std::string> names;
  for (int i = 0; i < node.GetChildCnt(); ++i)
    if (cl_CoreNode* child = node.GetChildAt(i))
      names.push_back(child->GetName() ? child->GetName() : "");
  return names;
}

// A missing value becomes "(none)", because a std::string must not be built from a null pointer.
// Tests also use that text to check that a property is absent.
std::string Prop(cl_CoreNode const& node, char const* name) {
  char const* text = node.GetValueString(name);
  return text ? text : "(none)";
}

// Notes the resource of each selection command it is handed.
class cl_SelectionListener : public yarvo::playcore::cl_GameModule {
 public:
  // The command is noted and then passed to the base class, whose answer is returned, so listening
  // does not change how the command is handled. The cast gives null for other commands, which pass
  // unrecorded.
  CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    if (auto* selection = yarvo::DynamicCast<cl_ResourceSelectionCommand>(&command))
      m_Picked.push_back(selection->m_ResourceID);
    return cl_GameModule::ProcessCommand(command);
  }
  // Unique IDs in order of arrival. The list is not cleared between triggers, so its size counts
  // all deliveries so far.
  std::vector<int> m_Picked;
};

}  // namespace

TEST_F(ToolTest, ResourceCategoriesRegisterInOrderAndReplaceByName) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_ToolResourceMgr& manager = Manager(tool);
    // The entries in dashes are nodes like the others and take their place in the order.
    std::vector<std::string> const expected = {"-- World Editor --",
                                               "Buildings",
                                               "Objects",
                                               "Vegetation",
                                               "VegetationGroup",
                                               "Materials",
                                               "PathfindingMaterials",
                                               "GameLogicElements",
                                               "Misc Visuals",
                                               "-- GUI Editor --",
                                               "Textures",
                                               "Scripts",
                                               "Fonts",
                                               "Styles",
                                               "-- Particle Editor --",
                                               "ParticleFX",
                                               "ParticleController",
                                               "ParticleSystems"};
    EXPECT_EQ(ChildNames(manager), expected);
    // The manager's children are the collectors and the children of \Resources hold what they
    // list. Both sides must carry the same names in the same order.
    cl_CoreNode* resources = yarvo::kernel::cl_Core::GetInstance()->FindNode("\\Resources");
    ASSERT_TRUE(resources);
    EXPECT_EQ(ChildNames(*resources), expected);
    // Slots are allowed here as long as they are all empty, since ChildNames leaves those out.
    EXPECT_TRUE(Category("-- GUI Editor --")->GetChildCnt() == 0 ||
                ChildNames(*Category("-- GUI Editor --")).empty());

    // The counts depend on the data, so a change there must be followed here. GameLogicElements,
    // for example, has 7 because three fixed nodes follow the 4 that come from the table.
    struct st_Built {
      char const* category;
      size_t count;
    } const built[] = {{"ParticleFX", 25},     {"ParticleController", 15}, {"Misc Visuals", 5},
                       {"VegetationGroup", 2}, {"GameLogicElements", 7},   {"ParticleSystems", 0}};
    for (auto const& b : built)
      EXPECT_EQ(ChildNames(*Category(b.category)).size(), b.count) << b.category;

    // A second registration of a name replaces the collector; a class that is no collector
    // or unknown is refused.
    cl_CoreNode* before = manager.FindChild("Fonts");
    EXPECT_TRUE(manager.RegisterResourceCategory("Fonts", "cl_ScriptResourceCollector"));
    // The old pointer is just compared and not dereferenced, as the replaced collector may already
    // be gone.
    EXPECT_NE(manager.FindChild("Fonts"), before);
    EXPECT_STREQ(manager.FindChild("Fonts")->GetCreateStruct()->m_ClassName,
                 "cl_ScriptResourceCollector");
    // Still 18 names: the second "Fonts" took the place of the first and was not appended.
    EXPECT_EQ(ChildNames(manager).size(), expected.size());
    EXPECT_FALSE(manager.RegisterResourceCategory("Plain", "cl_CoreNode"));
    EXPECT_FALSE(manager.RegisterResourceCategory("Nothing", "cl_NoSuchCollector"));
    // A refused registration must leave no child behind.
    EXPECT_EQ(manager.FindChild("Plain"), nullptr);

    // Brushes and colours are registered by the editor when it wants them.
    EXPECT_TRUE(manager.RegisterResourceCategory("Brushes", "cl_BrushResourceCollector"));
    EXPECT_TRUE(manager.UpdateResources("Brushes"));
    // Asserted, not expected, because the lines below look up a brush in this list.
    ASSERT_EQ(ChildNames(*Category("Brushes")).size(), 16u);
    cl_CoreNode* small = Category("Brushes")->FindChild("Small - Material");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetValueFloat("Radius"), 200.0f);
    EXPECT_EQ(small->GetValueInt("IsMaterialBrush"), 1);

    // An unknown name changes nothing and is still true.
    EXPECT_TRUE(manager.UpdateResources("NoSuchCategory"));
    // The true result above does not mean that a category was made.
    EXPECT_EQ(Category("NoSuchCategory"), nullptr);
    EXPECT_EQ(manager.CreateNewResource("NoSuchCategory", nullptr), nullptr);
    // The new node takes the name of its category. The smart pointer holds it until the body ends.
    cl_SmartPointer<cl_CoreNode> made =
        manager.CreateNewResource("Buildings", Category("Buildings"));
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetName(), "Buildings");
  });
}

TEST_F(ToolTest, TableCollectorsListTheDatabase) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_ToolResourceMgr& manager = Manager(tool);
    // Buildings: record 1 is the hut of model 10.
    cl_CoreNode* buildings = Category("Buildings");
    ASSERT_TRUE(buildings && buildings->GetChildCnt() > 0);
    // The check above that there is a child must come first, or this could be null and the next
    // lines would dereference it.
    cl_CoreNode* hut = buildings->GetChildAt(0);
    EXPECT_EQ(Prop(*hut, "name"), "Hut");
    EXPECT_EQ(hut->GetValueInt("Proto"), 1);
    // Icon and Filename share folder and stem: buildings/Hut.nif goes with
    // buildings/qzSwatch/Hut.bmp, one folder deeper and with another extension.
    EXPECT_EQ(Prop(*hut, "Icon"), "buildings/qzSwatch/Hut.bmp");
    EXPECT_EQ(Prop(*hut, "Filename"), "buildings/Hut.nif");
    EXPECT_EQ(Prop(*hut, "ClassName"), "cl_Building");
    EXPECT_EQ(Prop(*hut, "Command"), "CreateBuilding");

    // Building 24 names model 0, which "Models" lacks: logged, and the node keeps its name and
    // number only.
    yarvo::services::cl_LogCapture capture;
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&capture);
    // The list was already filled before the capture was attached, so it is built again to get the
    // message into the capture. The pointer "buildings" is used again afterwards, which relies on
    // the update refilling the same node.
    EXPECT_TRUE(manager.UpdateResources("Buildings"));
    // The capture is a local object, so it must be detached before it goes out of scope.
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&capture);
    bool logged = false;
    for (auto const& record : capture.GetRecords())
      logged = logged ||
               record.m_Text.find("@NotFound #E No model with ID 0 found !") != std::string::npos;
    EXPECT_TRUE(logged);
    cl_CoreNode* withoutModel = nullptr;
    // Searched by "Proto", since the position in the list need not match the record number.
    for (int i = 0; i < buildings->GetChildCnt(); ++i)
      if (buildings->GetChildAt(i)->GetValueInt("Proto") == 24)
        withoutModel = buildings->GetChildAt(i);
    ASSERT_TRUE(withoutModel);
    EXPECT_EQ(withoutModel->GetPropertyCount(), 2);

    // Objects: a backslash path of three levels gives three nested folders; a name with a dot
    // keeps it.
    cl_CoreNode* objects = Category("Objects");
    // FindNode walks a path split at backslashes, where FindChild matches a single name.
    cl_CoreNode* pin = objects->FindNode("editor\\markers\\flags\\Pin");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->GetValueInt("Proto"), 4400);
    EXPECT_EQ(Prop(*pin, "Filename"), "editor\\markers\\flags\\Pin.nif");
    EXPECT_EQ(Prop(*pin, "Command"), "CreateDecorator");
    cl_CoreNode* signpost = objects->FindNode("objects\\decorations\\Signpost.nif");
    ASSERT_TRUE(signpost);
    // The property keeps forward slashes although the folders above are walked with backslashes.
    // The Pin entry keeps its backslashes in the same way.
    EXPECT_EQ(Prop(*signpost, "Filename"), "objects/decorations/Signpost.nif");

    // Vegetation: named by the decorator's model.
    cl_CoreNode* boulder = Category("Vegetation")->FindChild("Boulder");
    ASSERT_TRUE(boulder);
    EXPECT_EQ(boulder->GetValueInt("Proto"), 4300);
    EXPECT_EQ(boulder->GetValueInt("Decorator"), 1);

    // Game-logic elements: the table's records, then the three fixed nodes.
    std::vector<std::string> logic = ChildNames(*Category("GameLogicElements"));
    // Must stop the test on a mismatch: with fewer than three names, end() - 3 below would point
    // before the start.
    ASSERT_EQ(logic.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(logic.end() - 3, logic.end()),
              (std::vector<std::string>{"Settlement", "Locator", "SoundSource"}));
    cl_CoreNode* sound = Category("GameLogicElements")->FindChild("SoundSource");
    EXPECT_EQ(sound->GetValueInt("Proto"), 6752);
    EXPECT_EQ(Prop(*sound, "ClassName"), "cl_SoundSource");
    EXPECT_EQ(Prop(*Category("GameLogicElements")->GetChildAt(0), "name"), "HerbMeadow");

    // Materials: the first season's list.
    EXPECT_EQ(
        ChildNames(*Category("Materials")),
        (std::vector<std::string>{"Meadow", "Road", "Forest", "Shallows", "DeepWater", "Trodden"}));
    cl_CoreNode* trodden = Category("Materials")->FindChild("Trodden");
    // "ID" is not the place in the list: Trodden is sixth but has 31.
    EXPECT_EQ(trodden->GetValueInt("ID"), 31);
    EXPECT_EQ(Prop(*trodden, "Icon"), "textures/terrain/Trodden.bmp");

    // Pathfinding materials: no table, nothing listed; with one, "unknown" for no name.
    EXPECT_TRUE(ChildNames(*Category("PathfindingMaterials")).empty());
    auto* database = yarvo::services::cl_Database::GetInstance();
    // The table is made here because the check above needs a database without it.
    yarvo::services::cl_Table* table = database->CreateTable("PathMaterials");
    ASSERT_TRUE(table);
    int column = table->AddColumn("name", yarvo::services::EN_COLUMN_TEXT, -1, 0);
    table->SetRecordEntry(table->AddRecord(), column, yarvo::services::cl_Entry("Grass"));
    // The second record gets no name, which is the case that must be listed as "unknown".
    table->AddRecord();
    EXPECT_TRUE(manager.UpdateResources("PathfindingMaterials"));
    cl_CoreNode* paths = Category("PathfindingMaterials");
    ASSERT_EQ(ChildNames(*paths), (std::vector<std::string>{"Grass", "unknown"}));
    // "unknown" is just the name of the node; the "name" property stays unset.
    EXPECT_EQ(Prop(*paths->GetChildAt(1), "name"), "(none)");
    EXPECT_EQ(paths->GetChildAt(1)->GetValueInt("Collision"), 1);
    // The database is reached through a global instance, so the table is taken out again for
    // whatever runs later.
    database->DeleteTable("PathMaterials");
  });
}

TEST_F(ToolTest, FolderCollectorsListTheirExtensionsCaseExactly) {
  // One file for each case: a.tga fits, B.TGA fails on its upper case, c.bmp sits in a subfolder
  // and notes.txt has the wrong extension. The expected top level is therefore a.tga and sub.
  for (char const* file : {"Textures/EdTest/a.tga", "Textures/EdTest/B.TGA",
                           "Textures/EdTest/sub/c.bmp", "Textures/EdTest/notes.txt"}) {
    // An output stream does not create folders, so they must exist before the file is opened.
    std::filesystem::create_directories((m_User / file).parent_path());
    std::ofstream(m_User / file) << "x";
  }
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    // Set before the update, because the option decides which folder is listed.
    tool.FindChild("Options")->SetValueString("TextureRoot", "\\Textures\\EdTest");
    EXPECT_TRUE(Manager(tool).UpdateResources("Textures"));
    cl_CoreNode* textures = Category("Textures");
    EXPECT_EQ(ChildNames(*textures), (std::vector<std::string>{"a.tga", "sub"}));
    cl_CoreNode* a = textures->FindChild("a.tga");
    EXPECT_EQ(Prop(*a, "Icon"), "Textures/EdTest/a.tga");
    // "Icon" keeps the Textures folder in its path and "Texture" leaves it out:
    // Textures/EdTest/a.tga becomes EdTest/a.tga.
    EXPECT_EQ(Prop(*a, "Texture"), "EdTest/a.tga");
    cl_CoreNode* c = textures->FindNode("sub\\c.bmp");
    ASSERT_TRUE(c);
    EXPECT_EQ(Prop(*c, "Texture"), "EdTest/sub/c.bmp");
    // Missing options take their defaults.
    EXPECT_EQ(Prop(*tool.FindChild("Options"), "ScriptRoot"), "\\Scripts");
  });
}

TEST_F(ToolTest, ColourSwatchesNameThemselvesAndWriteTheirIcons) {
  RunWithTool([this](cl_TestGame&, cl_Tool& tool) {
    cl_ToolResourceMgr& manager = Manager(tool);
    ASSERT_TRUE(manager.RegisterResourceCategory("Colors", "cl_ColorResourceCollector"));
    ASSERT_TRUE(manager.UpdateResources("Colors"));
    cl_CoreNode* colours = Category("Colors");
    ASSERT_EQ(colours->GetChildCnt(), 10);
    for (int i = 0; i < 10; ++i) {
      cl_CoreNode* swatch = colours->GetChildAt(i);
      yarvo::services::cl_Vector3 colour;
      // Fills the colour through its last argument; without success the values below would mean
      // nothing, so the test stops.
      ASSERT_TRUE(yarvo::drawcore::cl_VectorProperty::GetValueVector(*swatch, "Color", colour));
      // The name is built from whole numbers, with fractions cut off: a colour of 255, 128, 0
      // gives "255, 128, 0".
      std::string name = std::to_string(int(colour.x)) + ", " + std::to_string(int(colour.y)) +
                         ", " + std::to_string(int(colour.z));
      EXPECT_EQ(Prop(*swatch, "name"), name);
      EXPECT_STREQ(swatch->GetName(), name.c_str());
      EXPECT_EQ(swatch->GetValueInt("ID"), i);
      std::string icon = Prop(*swatch, "Icon");
      EXPECT_EQ(icon, "Editor/Icons/Color" + std::to_string(i) + ".bmp");
      std::ifstream file(m_User / icon, std::ios::binary);
      // A file that cannot be opened gives an empty vector, which the size check below catches
      // before any byte is indexed.
      std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
      // A BMP has 14 bytes of file header and 40 of info header, so pixels start at 54. A row of
      // 64 * 3 = 192 bytes is a multiple of 4 and needs no padding, which makes at least 54 +
      // 12288 = 12342 bytes.
      ASSERT_GE(bytes.size(), 54u + 64 * 64 * 3);
      // The low byte of a little-endian field, enough for a value below 256.
      EXPECT_EQ(bytes[18], 64);                                         // width
      EXPECT_EQ(bytes[22], 64);                                         // height
      // BMP pixels are stored blue first, so the first pixel byte is compared with z, not x.
      EXPECT_EQ(bytes[54], static_cast<unsigned char>(int(colour.z)));  // blue of the first pixel
    }
  });
}

TEST_F(ToolTest, ResourceSelectionReachesTheCategorysModulesOnly) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_SmartPointer<cl_SelectionListener> listener = new cl_SelectionListener();
    // A plain node linked ahead of the listener: the delivery must pass over links that are no
    // modules and still reach the next one.
    cl_SmartPointer<cl_CoreNode> bystander = new cl_CoreNode();
    cl_CoreNode* visuals = Category("Misc Visuals");
    visuals->AddLink(*bystander);
    visuals->AddLink(*listener);
    cl_CoreNode* fish = visuals->FindChild("FishSwarm");
    Manager(tool).TriggerResourceSelection(fish);
    // Comparing the whole vector also shows that the command came exactly once.
    EXPECT_EQ(listener->m_Picked, std::vector<int>{fish->GetUniqueID()});

    // This node was put under no category, so there are no modules to tell. Neither it nor null
    // may add to the listener's list.
    cl_SmartPointer<cl_CoreNode> outside = new cl_CoreNode();
    Manager(tool).TriggerResourceSelection(outside);
    Manager(tool).TriggerResourceSelection(nullptr);
    EXPECT_EQ(listener->m_Picked.size(), 1u);
  });
}

}  // namespace tooltest
