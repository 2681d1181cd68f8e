// The render model: a character's loaded body with the parts its look chooses, rebuilt only as
// far as the look changed, read back from the stand-in renderer's objects and calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CharacterLooksFixture.h"
#include "drawcore/Material3D.h"
#include "services/Log.h"

namespace simfixture {
namespace {

// A body with the bones and materials the render model uses.
constexpr char const* kBody = R"({
  "nodes": [
    {"name": "Game_Root", "kind": "bone"},
    {"name": "Game_Spine_A", "kind": "bone", "parent": "Game_Root", "translation": [0, 100, 0]},
    {"name": "Game_Neck_Scale", "kind": "bone", "parent": "Game_Spine_A", "translation": [0, 50, 0]},
    {"name": "Game_Chest_Scale", "kind": "bone", "parent": "Game_Spine_A", "translation": [0, 25, 0]},
    {"name": "Game_Wrist_l_Base", "kind": "bone", "parent": "Game_Spine_A", "translation": [-30, 0, 0]},
    {"name": "Game_Wrist_r_Base", "kind": "bone", "parent": "Game_Spine_A", "translation": [30, 0, 0]}
  ],
  "materials": [{"name": "head"}, {"name": "body"}, {"name": "body_LOD1", "technique": "SKIN_DLIGHT"}]
})";

// Lists of every row: hair 1 needs hat bit 1, which hats 1 and 3 have.
constexpr char const* kLists =
    R"('["h0", 0, "h1", 1, "h2", 0]', '["s0", "s1"]', '["b0", "b1", "b2"]', '["c0", "c1"]',
  '["t0", 0, "t1", 1, "t2", 0, "t3", 1]')";

// Each test fills a description with Look, passes it through Update and reads the result from the
// model or from the renderer's recorded loads and calls. The recordings are shared, so a test
// clears them before the step it wants to observe.
class CharRenderModelTest : public CharacterLooksFixture {
 protected:
  // The model files are written before the factory is built and its render data set up, because
  // the part libraries must be there to be read.
  void SetUp() override {
    CharacterLooksFixture::SetUp();
    UseRenderer();
    // The four knight files belong to the one armoured row: the armour number picks the suffix, so
    // 2 loads "knight_chain" and 3 loads "knight_plate".
    for (char const* name :
         {"body", "woman", "kid", "knight_cloth", "knight_leather", "knight_chain", "knight_plate"})
      WriteData(std::string("characters/") + name + ".model.json", kBody);
    WriteData("characters/HairLibrary.model.json", Library({"h0", "h1", "h2"}));
    WriteData("characters/beardlibrary.model.json", Library({"b0", "b1", "b2"}));
    WriteData("characters/hatlibrary.model.json", Library({"t0", "t1", "t2", "t3"}));
    WriteData("objects/Torch.model.json", R"({"nodes": [{"name": "flame"}]})");
    // A std::string, because two string literals or character pointers cannot be joined with a
    // plus sign.
    std::string const lists = kLists;
    // After the name come the male flag, the class and the age type; the last value is 1 for the
    // armoured row. Row 5 names "lost", for which no file is written here, so its load fails until
    // a test supplies one.
    m_pFactory =
        &Build("INSERT INTO CharModels VALUES (0, 'body', 1, 0, 2, 0, " + lists + ", 0);" +
               "INSERT INTO CharModels VALUES (1, 'woman', 0, 0, 2, 0, " + lists + ", 0);" +
               "INSERT INTO CharModels VALUES (2, 'kid', 1, 0, 1, 0, " + lists + ", 0);" +
               "INSERT INTO CharModels VALUES (3, 'body', 1, 0, 3, 0, " + lists + ", 0);" +
               "INSERT INTO CharModels VALUES (4, 'knight', 1, 4, 2, 0, " + lists + ", 1);" +
               "INSERT INTO CharModels VALUES (5, 'lost', 1, 5, 2, 0, " + lists + ", 0);");
    ASSERT_TRUE(m_pFactory->InitRenderData());
    // Drops what setting up the factory recorded, so a test's lists hold only its own loads and
    // calls.
    rendertest::ClearModelLoads();
    rendertest::ClearCalls();
  }
  // Gives every part a node and a material of its own name, so tests can recognise it by name. A
  // comma is added only after a closing brace: the first name follows the opening bracket and gets
  // none, the second follows the first node and gets one.
  static std::string Library(std::initializer_list<char const*> names) {
    std::string json = R"({"nodes": [)";
    for (char const* name : names) {
      if (json.back() == '}') json += ", ";
      json += std::string(R"({"name": ")") + name + R"(", "materials": [")" + name + R"("]})";
    }
    return json + "]}";
  }
  // A look of every part, chosen by number.
  static cl_CharacterDesc Look(int cls = 0, en_AgeType ageType = 2, bool male = true) {
    // The model ID is left as constructed, because UpdateDesc writes it into the description.
    // Numbers of 0 choose the first entry of each list.
    cl_CharacterDesc desc;
    desc.m_Class = cls;
    desc.m_AgeType = ageType;
    desc.m_Male = male;
    desc.m_Age = 30;
    desc.m_Thickness = 0.5f;
    desc.m_HairID = desc.m_BeardID = desc.m_HatID = desc.m_SkinID = desc.m_ClothID = 0;
    desc.m_HairColor = desc.m_BeardColor = cl_CharacterDesc::GetHairColor(1, 0.0f);
    desc.m_ClothColor = cl_CharacterDesc::GetClothColor(2, 0.5f);
    return desc;
  }
  // The description is passed by reference and may come back changed: after an update its model ID
  // names the model that was chosen.
  bool Update(cl_CharRenderModel& model, cl_CharacterDesc& desc) {
    return model.UpdateDesc(*m_spWorld, desc);
  }
  // A missing object reads as "-", so a comparison fails with a readable message instead of
  // following a null pointer.
  static std::string NameOf(drawcore::i_Object3D* object) {
    return object ? object->GetName() : "-";
  }
  // An empty name matches every call of the kind, which lets a test state that no such call was
  // made at all.
  static bool Called(rendertest::en_Call kind, std::string const& name = "") {
    auto const& calls = rendertest::Calls();
    return std::any_of(calls.begin(), calls.end(), [&](auto const& call) {
      return call.m_Kind == kind && (name.empty() || call.m_Name == name);
    });
  }
  drawcore::i_Material3D* Material(cl_CharRenderModel& model, char const* name) {
    return model.GetObject3D() ? model.GetObject3D()->GetMaterial(name) : nullptr;
  }

  // The first object below `object` (depth first) whose int property `key` is set.
  static drawcore::i_Object3D* Marked(drawcore::i_Object3D* object, char const* key) {
    for (int i = 0; object && i < object->GetChildObjectCount(); ++i) {
      drawcore::i_Object3D* child = object->GetChildObject(i);
      if (!child) continue;
      if (child->GetValueInt(key) != 0) return child;
      if (drawcore::i_Object3D* below = Marked(child, key)) return below;
    }
    return nullptr;
  }

  // Not owned here; a test that calls Build again must point this at the new factory.
  cl_CharacterModelFactory* m_pFactory = nullptr;
};

// The hair's choice is taken modulo its list; the hat is the (n + 1)-th of those fitting the
// hair's hat bits, or the last fitting one.
TEST_F(CharRenderModelTest, HairIsTakenModuloItsListAndTheHatAmongThoseThatFit) {
  // Hair 7 of three is 7 mod 3 = 1, so h1, which only t1 and t3 fit. Hats 4 and 5 come out as if
  // first wrapped by the four hats: 4 becomes 0, the first fitting, t1; 5 becomes 1, the second,
  // t3. Hats 2 and 3 run past the two that fit and end on the last, t3. Hair h0 needs no bits, so
  // hat 1 is simply t1.
  struct {
    int hair, hat;
    char const* hairName;
    char const* hatName;
  } const cases[] = {
      {7, 0, "h1", "t1"}, {4, 4, "h1", "t1"}, {1, 1, "h1", "t3"}, {1, 5, "h1", "t3"},
      {1, 2, "h1", "t3"}, {1, 3, "h1", "t3"}, {0, 1, "h0", "t1"}, {2, 3, "h2", "t3"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.hair) + "/" + std::to_string(c.hat));
    // A new model for each case, so no part chosen by the case before can stand.
    cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
    cl_CharacterDesc desc = Look();
    desc.m_HairID = c.hair;
    desc.m_HatID = c.hat;
    ASSERT_TRUE(Update(*model, desc));
    EXPECT_EQ(NameOf(model->GetHair()), c.hairName);
    EXPECT_EQ(NameOf(model->GetHat()), c.hatName);
    EXPECT_EQ(model->GetHair()->GetParentObject(), model->GetObject3D()) << "hung on the skeleton";
  }

  // A hair that needs other hat bits takes the hat off and chooses again among those that fit.
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc desc = Look();
  desc.m_HatID = 1;
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_EQ(NameOf(model->GetHat()), "t1");
  EXPECT_EQ(model->GetAvailHatQuantity(*m_spWorld, desc), 4);
  // The hat number stays 1, but its meaning moves: among all four hats it is t1, among the two
  // that fit hair 1 it is t3. The number of hats on offer falls from 4 to 2 with it.
  desc.m_HairID = 1;
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_EQ(NameOf(model->GetHat()), "t3");
  EXPECT_EQ(model->GetAvailHatQuantity(*m_spWorld, desc), 2);
  EXPECT_EQ(model->GetDesc().m_HatID, 1);
}

TEST_F(CharRenderModelTest, AgeBlendsTheOldFaceAndAChildIsSmallAndUnshaped) {
  // The adult cases fit a straight line, 0 at 16 and 0.5 at 33, which reaches 1 at 50, so 60 stays
  // at 1. Age type 3 starts afresh: 44 gives 0 although an adult of 33 is already half blended.
  // The young face's file stands at 0.5, the old one's at 1.
  struct {
    en_AgeType ageType;
    int age;
    bool male;
    float blend;
    char const* face;
  } const cases[] = {
      {2, 33, true, 0.5f, "nm_male_face_young.dds"},  {2, 16, true, 0.0f, "nm_male_face_young.dds"},
      {2, 60, false, 1.0f, "nm_female_face_old.dds"}, {3, 80, true, 1.0f, "nm_male_face_old.dds"},
      {3, 44, true, 0.0f, "nm_male_face_young.dds"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.age);
    cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
    cl_CharacterDesc desc = Look(0, c.ageType, c.male);
    desc.m_Age = c.age;
    ASSERT_TRUE(Update(*model, desc));
    // Starts outside the expected values, so a constant that was never written cannot pass for a
    // blend of 0.
    float blend = -1.0f;
    ASSERT_TRUE(Material(*model, "head")->GetShaderConstant("TexBlend", 1, &blend));
    EXPECT_FLOAT_EQ(blend, c.blend);
    EXPECT_EQ(rendertest::TextureFile(Material(*model, "head"), 1), c.face);
    EXPECT_EQ(model->GetObject3D()->GetScale(), 1.0f);
  }

  // An adult's thickness shapes the neck; a child's is recorded and not applied.
  cl_SmartPointer<cl_CharRenderModel> adult = new cl_CharRenderModel();
  cl_CharacterDesc man = Look();
  ASSERT_TRUE(Update(*adult, man));
  services::cl_Matrix3x4 neck;
  ASSERT_TRUE(adult->GetAnimatedObject3D()->GetBoneMatrix("Game_Neck_Scale", neck));
  // The bone has no rotation, so the diagonal entries are its scale: thickness 0.5 widens the
  // first axis to 1.3 and the third to 1.7. The height of 50 comes from kBody and must survive the
  // scaling.
  EXPECT_FLOAT_EQ(neck.GetEntry(0, 0), 1.3f);
  EXPECT_FLOAT_EQ(neck.GetEntry(2, 2), 1.7f);
  EXPECT_FLOAT_EQ(neck.GetTranslation().y, 50.0f) << "the bone keeps its place";

  cl_SmartPointer<cl_CharRenderModel> child = new cl_CharRenderModel();
  // Age type 1 selects the "kid" row, whose thickness list is the same as an adult's; only the age
  // type keeps the neck at scale 1.
  cl_CharacterDesc kid = Look(0, 1);
  kid.m_Age = 4;
  ASSERT_TRUE(Update(*child, kid));
  EXPECT_FLOAT_EQ(child->GetObject3D()->GetScale(), 0.7f);
  EXPECT_EQ(child->GetDesc().m_Thickness, 0.5f);
  ASSERT_TRUE(child->GetAnimatedObject3D()->GetBoneMatrix("Game_Neck_Scale", neck));
  EXPECT_FLOAT_EQ(neck.GetEntry(0, 0), 1.0f);
  EXPECT_EQ(rendertest::TextureFile(Material(*child, "head"), 1), "nm_child_dyn_face.dds");
}

TEST_F(CharRenderModelTest, SkinAndClothTexturesAndAColourAloneOnlyColourise) {
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc desc = Look();
  // Skin 3 of two is 3 mod 2 = 1, so s1, and the old skin's file is the same name with "_old"
  // added. Cloth 1 goes on both body materials.
  desc.m_SkinID = 3;
  desc.m_ClothID = 1;
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_EQ(rendertest::TextureFile(Material(*model, "head"), 0), "s1.dds");
  EXPECT_EQ(rendertest::TextureFile(Material(*model, "head"), 2), "s1_old.dds");
  EXPECT_EQ(rendertest::TextureFile(Material(*model, "body"), 0), "c1.dds");
  EXPECT_EQ(rendertest::TextureFile(Material(*model, "body_LOD1"), 0), "c1.dds");
  // kBody gives "body" no technique and "body_LOD1" a plain one; the update moves each to its own
  // colourising technique.
  EXPECT_STREQ(Material(*model, "body")->GetTechnique(), "SKIN_N_COLORIZE_DLIGHT");
  EXPECT_STREQ(Material(*model, "body_LOD1")->GetTechnique(), "SKIN_COLORIZE_DLIGHT");
  EXPECT_EQ(model->GetDesc().m_SkinID, 1) << "the skin records the entry";

  desc.m_SkinID = 1;  // the entry built: skin 3 of two would be taken again on every update
  rendertest::ClearCalls();
  // Only the cloth colour differs from what the model recorded, so a shader constant is enough.
  // The check on the second body material shows that the colour reaches both.
  desc.m_ClothColor = cl_CharacterDesc::GetClothColor(0, 0.0f);
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_TRUE(Called(rendertest::EN_CALL_SET_SHADER_CONSTANT, "AlphaColorize"));
  EXPECT_FALSE(Called(rendertest::EN_CALL_SET_TEXTURE_FILE)) << "no texture for a colour";
  float colour[3];
  ASSERT_TRUE(Material(*model, "body_LOD1")->GetShaderConstant("AlphaColorize", 3, colour));
  EXPECT_FLOAT_EQ(colour[0], 0.471f);

  // An armoured model's cloth texture names the armour it was loaded with.
  cl_SmartPointer<cl_CharRenderModel> knight = new cl_CharRenderModel();
  cl_CharacterDesc armoured = Look(4);
  // The cloth's file name is the list entry followed by the armour's suffix: c0 with armour 3
  // gives "c0_plate.dds".
  armoured.m_ArmorID = 3;
  armoured.m_ClothID = 0;
  ASSERT_TRUE(Update(*knight, armoured));
  EXPECT_EQ(rendertest::TextureFile(Material(*knight, "body"), 0), "c0_plate.dds");
}

// Parts are rebuilt only when their choice or colour changed; the beard records the entry it came
// to, the hair the choice itself.
TEST_F(CharRenderModelTest, UnchangedPartsAreNotRebuiltAndTheBeardRecordsItsEntry) {
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc desc = Look();
  desc.m_HandModel[0] = "objects/Torch.nif";
  ASSERT_TRUE(Update(*model, desc));
  // Loads are recorded under the .nif names asked for, though the files written are .model.json.
  // The body comes before what is hung on it, and the part libraries do not appear, as they need
  // no load here.
  EXPECT_EQ(rendertest::ModelLoads(),
            (std::vector<std::string>{"characters/body.nif", "objects/Torch.nif"}))
      << "the test data has no pick object";
  ASSERT_NE(model->GetHandObject(0), nullptr);
  EXPECT_STREQ(model->GetHandObject(0)->GetName(), "hand_object");
  EXPECT_STREQ(model->GetHandObject(0)->GetParentObject()->GetName(), "Game_Wrist_l_Base");

  rendertest::ClearModelLoads();
  rendertest::ClearCalls();
  int const children = model->GetObject3D()->GetChildObjectCount();
  // Copied after the first update, so it already holds the model ID written back. The update must
  // then make no load, no renderer call and no new child.
  cl_CharacterDesc same = desc;
  same.m_Thickness = 0.5f;
  ASSERT_TRUE(Update(*model, same));
  EXPECT_TRUE(rendertest::ModelLoads().empty());
  EXPECT_TRUE(rendertest::Calls().empty());
  EXPECT_EQ(model->GetObject3D()->GetChildObjectCount(), children);

  desc.m_BeardID = 4;  // three beards: beard 1, recorded as 1
  desc.m_HairID = 4;   // three hairs: hair 1, recorded as 4
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_EQ(NameOf(model->GetBeard()), "b1");
  EXPECT_EQ(model->GetDesc().m_BeardID, 1);
  EXPECT_EQ(model->GetDesc().m_HairID, 4);
  // The same description is sent again. Its beard is still 4 while the model recorded 1, so the
  // beard counts as changed and is rebuilt; its hair is 4 against a recorded 4, so it is left.
  rendertest::ClearCalls();
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_TRUE(Called(rendertest::EN_CALL_SET_DIFFUSE_COLOUR, "b1")) << "the beard is hung on again";
  EXPECT_FALSE(Called(rendertest::EN_CALL_SET_DIFFUSE_COLOUR, "h1")) << "the hair is left alone";
  EXPECT_EQ(NameOf(model->GetBeard()), "b1");
}

TEST_F(CharRenderModelTest, AnArmourChangeLoadsTheOtherModelAndPoolsTheOldOneWithItsParts) {
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc desc = Look(4);
  ASSERT_TRUE(Update(*model, desc));
  // Plain pointers are kept across the change of armour so that identity can be compared later.
  // They stay valid because the factory's pool holds on to the old model.
  drawcore::i_Object3D* cloth = model->GetObject3D();
  drawcore::i_Object3D* hair = model->GetHair();
  ASSERT_NE(hair, nullptr);
  // The count is compared with this starting value, so models already in the pool do not matter.
  std::size_t const pooled = m_pFactory->GetPooledRenderModelCount();
  rendertest::ClearModelLoads();

  desc.m_ArmorID = 2;
  ASSERT_TRUE(Update(*model, desc));
  EXPECT_EQ(rendertest::ModelLoads().front(), "characters/knight_chain.nif");
  // Armour 2 adds 2 * 131072 to the key the look has without armour: 65668 becomes 327812.
  // Different armour therefore means a different model.
  EXPECT_EQ(desc.m_ModelID, 2 * 64 + 4 + 65536 + 2 * 131072);
  EXPECT_NE(model->GetObject3D(), cloth);
  EXPECT_EQ(m_pFactory->GetPooledRenderModelCount(), pooled + 1);
  EXPECT_EQ(hair->GetParentObject(), cloth) << "the pooled model keeps what was built on it";

  // The pooled model serves the next look of its key.
  cl_CharacterDesc back = Look(4);
  // GetRenderModel is called directly, with no Update to fill in the ID, so the key without armour
  // is written by hand. The pointers below show that the very same body and hair come back.
  back.m_ModelID = 2 * 64 + 4 + 65536;
  cl_SmartPointer<cl_CharRenderModel> lent = m_pFactory->GetRenderModel(&back);
  EXPECT_EQ(lent->GetObject3D(), cloth);
  EXPECT_EQ(lent->GetHair(), hair);
}

// A model that fails to load is asked for again; the default selectors load too.
TEST_F(CharRenderModelTest, AFailedLoadIsTriedAgainAndTheDefaultLookLoads) {
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc lost = Look(5);
  EXPECT_FALSE(Update(*model, lost));
  // Asked twice on the same model: two log records show that the second attempt really went to the
  // file, where a remembered failure would leave only one.
  EXPECT_FALSE(Update(*model, lost));
  auto const records = log.GetRecords();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](auto const& r) {
                            return r.m_Text.find("unable to load model") != std::string::npos;
                          }),
            2);
  WriteData("characters/lost.model.json", kBody);
  EXPECT_TRUE(Update(*model, lost)) << "tried again once the file is there";

  cl_SmartPointer<cl_CharRenderModel> plain = new cl_CharRenderModel();
  cl_CharacterDesc defaults;
  EXPECT_TRUE(Update(*plain, defaults));
  // That is 65664, the key of an adult look of class 0.
  EXPECT_EQ(defaults.m_ModelID, 2 * 64 + 65536);

  cl_SmartPointer<cl_CharRenderModel> low = new cl_CharRenderModel();
  cl_CharacterDesc lowLook = Look();
  // None of the rows built in SetUp serves low detail, and the update fails rather than falling
  // back to the full model.
  lowLook.m_LowDetail = true;
  EXPECT_FALSE(Update(*low, lowLook)) << "no low-detail row";

  // A hand model outside the data is never loaded.
  cl_CharacterDesc hands = Look();
  // The path climbs out of the data folder. The update still succeeds, and only the hand stays
  // empty.
  hands.m_HandModel[1] = "../Torch.nif";
  EXPECT_TRUE(Update(*plain, hands));
  EXPECT_EQ(plain->GetHandObject(1), nullptr);
  // The capture is a local that the log system points to, so it is detached before the test ends.
  // The checks before this are EXPECTs, which do not leave early. Its records can still be read
  // afterwards.
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(
      moduletest::Logged(log, "cl_CharRenderModel : unable to load model characters/lost.nif"));
  EXPECT_TRUE(moduletest::Logged(log, "cl_CharModel : Hand object not found ../Torch.nif"));
}

TEST_F(CharRenderModelTest, ALowDetailLookLoadsItsModelAndNothingElse) {
  std::string const lists = kLists;
  // Replaces the factory from SetUp, so the render data must be set up again. The row differs from
  // the adult male one only in 514 instead of 2, which is 512 more, and with it a low-detail look
  // finds a model.
  m_pFactory = &Build("INSERT INTO CharModels VALUES (0, 'body', 1, 0, 514, 0, " + lists + ", 0);");
  ASSERT_TRUE(m_pFactory->InitRenderData());
  cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
  cl_CharacterDesc desc = Look();
  desc.m_LowDetail = true;
  ASSERT_TRUE(Update(*model, desc));
  // Low detail adds 32768 to the key: 65664 becomes 98432.
  EXPECT_EQ(desc.m_ModelID, 2 * 64 + 32768 + 65536);
  // The row lists hair and cloth like the others, yet neither is applied.
  EXPECT_EQ(model->GetHair(), nullptr);
  EXPECT_EQ(rendertest::TextureFile(Material(*model, "body"), 0), "");
  EXPECT_TRUE(model->GetDesc().m_LowDetail);
}

// A loaded body carries the pick object on its spine, marked for picking, and the level of
// detail to skip when one is set for every character.
TEST_F(CharRenderModelTest, TheBodyCarriesThePickObjectAndTheSkippedDetailLevel) {
  // Copied from the data pack before the first update, because the pick object is hung on while
  // the body loads. Without this file a body simply has none.
  WriteData("characters/pickobject.model.json",
            objtest::ReadData("characters/pickobject.model.json"));
  for (uint32_t skip : {0u, 2u}) {
    SCOPED_TRACE(skip);
    // Set before the model is made, since the loaded body takes the level as a property. The
    // setting is shared by all characters.
    cl_CharacterModel::SetSkipLOD(skip);
    cl_SmartPointer<cl_CharRenderModel> model = new cl_CharRenderModel();
    cl_CharacterDesc desc = Look();
    ASSERT_TRUE(Update(*model, desc));
    drawcore::i_Object3D* body = model->GetObject3D();
    EXPECT_EQ(body->GetValueInt("SkipLOD"), static_cast<int>(skip));
    drawcore::i_Object3D* pick = Marked(body, "PickObj");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetValueInt("PickObj"), 1);
    ASSERT_NE(pick->GetParentObject(), nullptr);
    EXPECT_STREQ(pick->GetParentObject()->GetName(), "Game_Spine_A");
  }
  // Puts the shared setting back, so later tests do not build bodies with level 2 skipped.
  cl_CharacterModel::SetSkipLOD(0);
}

}  // namespace
}  // namespace simfixture
