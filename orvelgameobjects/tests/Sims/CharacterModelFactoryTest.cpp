// The character model factory: model descriptions read from "CharModels" and the keys that find
// them, the pool of render models and the clones of the hair, beard and hat libraries.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CharacterLooksFixture.h"
#include "services/Log.h"

namespace simfixture {
namespace {

using CharacterModelFactoryTest = CharacterLooksFixture;

TEST_F(CharacterModelFactoryTest, AnArmouredRowMakesFourModelsOneArmourStepApart) {
  cl_CharacterModelFactory& factory = Build(
      "INSERT INTO CharModels VALUES (0, 'X', 0, 6, 2, 7, '[\"h\", 0]', NULL, NULL, '[\"c\"]', "
      "NULL, 1);");
  int const key = (2 + 7 * 8) * 64 + 6;
  char const* names[] = {"X_cloth", "X_leather", "X_chain", "X_plate"};
  for (int armour = 0; armour < 4; ++armour) {
    st_CharModelDesc const* desc = factory.GetModelDesc(key + armour * 131072);
    ASSERT_NE(desc, nullptr) << armour;
    EXPECT_STREQ(desc->m_Name.GetBuffer(), names[armour]);
    EXPECT_TRUE(desc->m_Armored);
    EXPECT_EQ(desc->m_Cloths.size(), 1u);
    EXPECT_EQ(factory.GetModelDesc(6, 7, 2, false, armour, false), desc);
  }
}

// Class 6, profession 4, a child, male, chain armour: four keys, the fullest first.
TEST_F(CharacterModelFactoryTest, ALookupTriesItsFourKeysInOrder) {
  int const keys[] = {(1 + (2 * 256 + 4) * 8) * 64 + 6 + 65536, (1 + 4 * 8) * 64 + 6 + 65536,
                      1 * 64 + 6 + 65536, 1 * 64 + 65536};
  // Rows for the last keys only: the first key that has one wins.
  // clang-format off
  char const* rows[] = {
      "INSERT INTO CharModels VALUES (%d, 'k0', 1, 6, 1, 4, NULL, NULL, NULL, NULL, NULL, 1);",  // k0 is k1's chain
      "INSERT INTO CharModels VALUES (%d, 'k1', 1, 6, 1, 4, NULL, NULL, NULL, NULL, NULL, 0);",
      "INSERT INTO CharModels VALUES (%d, 'k2', 1, 6, 1, 0, NULL, NULL, NULL, NULL, NULL, 0);",
      "INSERT INTO CharModels VALUES (%d, 'k3', 1, 0, 1, 0, NULL, NULL, NULL, NULL, NULL, 0);",
  };
  // clang-format on
  for (int first = 0; first < 4; ++first) {
    SCOPED_TRACE(first);
    std::string sql;
    for (int row = 3; row >= first; --row) {
      if (row == 0) continue;  // the armoured row stands for both k0 and k1
      char line[256];
      std::snprintf(line, sizeof line, row == 1 && first == 0 ? rows[0] : rows[row], 10 + row);
      sql += line;
    }
    cl_CharacterModelFactory& factory = Build(sql);
    st_CharModelDesc const* found = factory.GetModelDesc(6, 4, 1, true, 2, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_ID, keys[first]);
  }
}

TEST_F(CharacterModelFactoryTest,
       OnlyClassSixLooksAtTheProfessionAndEmptyListsComeFromTheLastClassZeroRow) {
  cl_CharacterModelFactory& factory = Build(R"(
INSERT INTO CharModels VALUES (0, 'first', 1, 0, 2, 0, '["a", 0]', NULL, NULL, NULL, NULL, 0);
INSERT INTO CharModels VALUES (1, 'second', 1, 0, 2, 0, '["b", 1, "c", 0]', NULL, NULL, NULL, NULL, 0);
INSERT INTO CharModels VALUES (2, 'woman', 0, 0, 2, 0, '["w", 0]', NULL, NULL, NULL, NULL, 0);
INSERT INTO CharModels VALUES (3, 'smith', 1, 2, 2, 5, '[]', NULL, NULL, NULL, NULL, 0);
)");
  // Class 2 with profession 5 looks for class 2 without it, then class 0.
  st_CharModelDesc const* found = factory.GetModelDesc(2, 5, 2, true, 0, false);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->m_Name.GetBuffer(), "first")
      << "two class-0 rows of one key: the first made wins";
  cl_CharacterDesc desc;
  desc.m_Class = 2;
  desc.m_Profession = 5;
  ASSERT_TRUE(factory.UpdateModelID(desc));
  EXPECT_EQ(desc.m_ModelID, (2 + 5 * 8) * 64 + 2 + 65536) << "the model key reads the profession";
  st_CharModelDesc const* smith = factory.GetModelDesc(desc.m_ModelID);
  ASSERT_NE(smith, nullptr);
  EXPECT_EQ(smith->m_Hairs.size(), 2u) << "from the last male class-0 row";
  EXPECT_STREQ(smith->m_Hairs[0].GetBuffer(), "b");
  EXPECT_EQ(smith->m_HairHatBits, (std::vector<int32_t>{1, 0}));
  desc.m_Male = false;
  desc.m_Class = 4;
  desc.m_ModelID = -1;
  EXPECT_FALSE(factory.UpdateModelID(desc)) << "the model key never falls back to class 0";
  EXPECT_EQ(desc.m_ModelID, -1);
  desc.m_Class = 0;
  ASSERT_TRUE(factory.UpdateModelID(desc));
  EXPECT_EQ(desc.m_ModelID, 2 * 64);
}

// Larger classes or professions would share keys with other rows, and names become file names.
TEST_F(CharacterModelFactoryTest, RowsThatWouldCollideOrLeaveTheDataAreRefusedWithALogLine) {
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_CharacterModelFactory& factory = Build(R"(
INSERT INTO CharModels VALUES (0, 'far', 1, 6, 2, 64, NULL, NULL, NULL, NULL, NULL, 0);
INSERT INTO CharModels VALUES (1, '../up', 1, 1, 2, 0, NULL, NULL, NULL, NULL, NULL, 0);
INSERT INTO CharModels VALUES (2, 'ok', 1, 6, 2, 63, '["../hair", 1, "fine", 0]', NULL, NULL, NULL, NULL, 0);
)");
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_EQ(factory.GetModelDesc((2 + 64 * 8) * 64 + 6 + 65536), nullptr);
  EXPECT_EQ(factory.GetModelDesc(2 * 64 + 1 + 65536), nullptr);
  st_CharModelDesc const* ok = factory.GetModelDesc((2 + 63 * 8) * 64 + 6 + 65536);
  ASSERT_NE(ok, nullptr);
  ASSERT_EQ(ok->m_Hairs.size(), 2u);
  EXPECT_STREQ(ok->m_Hairs[0].GetBuffer(), "-")
      << "a bad entry stands for nothing and keeps its place";
  EXPECT_EQ(ok->m_HairHatBits, (std::vector<int32_t>{1, 0}));
  EXPECT_TRUE(moduletest::Logged(log, "row 0 refused"));
  EXPECT_TRUE(moduletest::Logged(log, "row 1 refused"));
  EXPECT_TRUE(moduletest::Logged(log, "row 2: \"hairs\" entry refused"));
}

// The pool keeps 256; a return to a full pool keeps the 257th, the next evicts the oldest.
TEST_F(CharacterModelFactoryTest, AReturnToAPoolOf257EvictsTheOldestStampFirst) {
  cl_CharacterModelFactory& factory = Build("");
  std::vector<cl_SmartPointer<cl_CharRenderModel>> kept;
  for (int i = 0; i < 258; ++i) kept.push_back(new cl_CharRenderModel());
  for (int i = 0; i < 256; ++i) factory.ReleaseRenderModel(*kept[i]);
  EXPECT_EQ(factory.GetPooledRenderModelCount(), 256u);
  factory.ReleaseRenderModel(*kept[256]);
  EXPECT_EQ(factory.GetPooledRenderModelCount(), 257u) << "nothing evicted";
  EXPECT_EQ(kept[0]->GetRefCnt(), 2) << "the pool still holds the oldest";
  factory.ReleaseRenderModel(*kept[257]);
  EXPECT_EQ(factory.GetPooledRenderModelCount(), 257u);
  EXPECT_EQ(kept[0]->GetRefCnt(), 1) << "the smallest stamp went first";
  EXPECT_EQ(kept[1]->GetRefCnt(), 2);
  EXPECT_EQ(kept[257]->GetLRU(), 257u);
  EXPECT_EQ(factory.GetLRU(), 258u);
}

TEST_F(CharacterModelFactoryTest,
       AReturnedHatCloneIsHandedOutAgainAndRenderDataPreloadsOneModelEach) {
  UseRenderer();
  CopyPackCharacters();
  cl_CharacterModelFactory::DestroyInstance();
  Open(CharacterTablesSql(objtest::ReadData("db/CharModels.sql")));
  cl_CharacterModelFactory& factory = *m_spWorld->GetCharacterModelFactory();
  ASSERT_TRUE(factory.InitRenderData());
  std::set<std::string> files;
  for (std::string const& load : rendertest::ModelLoads()) files.insert(load);
  EXPECT_TRUE(files.count("Characters/HairLibrary.nif"));
  EXPECT_TRUE(files.count("characters/guard_cloth.nif")) << "preloads wear no armour";
  EXPECT_FALSE(files.count("characters/guard_plate.nif"));
  // One pooled adult per key the pack's rows make: eleven plain rows and two armoured ones of
  // four keys each.
  EXPECT_EQ(factory.GetPooledRenderModelCount(), 18u);

  cl_SmartPointer<drawcore::i_Object3D> hat =
      factory.GetModelLibraryModel(EN_LIBRARY_HAT, "hat_cap");
  ASSERT_NE(hat, nullptr);
  EXPECT_STREQ(hat->GetName(), "hat_cap");
  EXPECT_NE(hat.Get(), factory.GetModelLibrary(EN_LIBRARY_HAT)->FindChild("hat_cap")) << "a clone";
  factory.FreeModelLibraryModel(hat, EN_LIBRARY_HAT);
  EXPECT_EQ(factory.GetModelLibraryModel(EN_LIBRARY_HAT, "hat_cap").Get(), hat.Get());
  EXPECT_NE(factory.GetModelLibraryModel(EN_LIBRARY_HAT, "hat_cap").Get(), hat.Get())
      << "the pool is empty again";
  EXPECT_EQ(factory.GetModelLibraryModel(EN_LIBRARY_HAT, "no_such_hat"), nullptr);
  EXPECT_EQ(factory.GetModelLibraryModel(static_cast<en_ModelLibraryType>(3), "hat_cap"), nullptr);
}

// A look takes the pooled render model of its key that compares best (below a model change),
// the earliest of equals; a look that would need another model gets a new one.
TEST_F(CharacterModelFactoryTest, ALookTakesThePooledModelThatComparesBest) {
  UseRenderer();
  CopyPackCharacters();
  cl_CharacterModelFactory::DestroyInstance();
  Open(CharacterTablesSql(objtest::ReadData("db/CharModels.sql")));
  cl_CharacterModelFactory& factory = *m_spWorld->GetCharacterModelFactory();
  ASSERT_TRUE(factory.InitRenderData());  // the libraries, and one pooled model per key
  cl_CharacterDesc look;
  look.m_Class = 0;
  look.m_AgeType = 2;
  look.m_Male = true;
  look.m_HairID = 0;
  look.m_HatID = 0;
  look.m_SkinID = 0;
  look.m_ClothID = 0;
  ASSERT_TRUE(factory.UpdateModelID(look));

  cl_CharacterDesc otherHair = look;
  otherHair.m_HairID = 1;  // parts differ: 3
  cl_CharacterDesc otherColour = look;
  otherColour.m_ClothColor = {0.2f, 0.2f, 0.2f, 1.0f};  // colours differ: 1
  cl_SmartPointer<cl_CharRenderModel> parts = factory.GetRenderModel(&otherHair);
  cl_SmartPointer<cl_CharRenderModel> colourFirst = factory.GetRenderModel(&otherColour);
  cl_SmartPointer<cl_CharRenderModel> colourSecond = factory.GetRenderModel(&otherColour);
  for (cl_CharRenderModel* model : {parts.Get(), colourFirst.Get(), colourSecond.Get()}) {
    ASSERT_NE(model->GetObject3D(), nullptr);
    factory.ReleaseRenderModel(*model);
  }
  std::size_t const pooled = factory.GetPooledRenderModelCount();

  cl_SmartPointer<cl_CharRenderModel> taken = factory.GetRenderModel(&look);
  EXPECT_EQ(taken.Get(), colourFirst.Get());
  EXPECT_EQ(factory.GetPooledRenderModelCount(), pooled - 1);
  EXPECT_EQ(taken->GetDesc().Compare(look), EN_COMPARE_EQUAL) << "rebuilt to the look";

  cl_CharacterDesc woman = look;
  woman.m_Male = false;
  woman.m_ModelID = look.m_ModelID;  // the same pool key, yet another model
  rendertest::ClearModelLoads();
  cl_SmartPointer<cl_CharRenderModel> fresh = factory.GetRenderModel(&woman);
  EXPECT_NE(fresh.Get(), parts.Get());
  EXPECT_NE(fresh.Get(), colourSecond.Get());
  EXPECT_EQ(factory.GetPooledRenderModelCount(), pooled - 1);
  EXPECT_FALSE(rendertest::ModelLoads().empty()) << "a new model is loaded";
  EXPECT_EQ(factory.GetRenderModel(nullptr), nullptr);
}

// Expressions come in groups of ten entries (a bone, then rotation, translation and scale);
// a broken group at the end is left out, a second expression of a name is not taken (its bones
// are read before that), and each bone name is registered once.
TEST_F(CharacterModelFactoryTest, ExpressionsAreReadInGroupsOfTenAndTheFirstOfANameStays) {
  cl_CharacterModelFactory& factory = Build(R"(
CREATE TABLE FacialExpressions (id INTEGER PRIMARY KEY, name TEXT, bones LIST);
INSERT INTO FacialExpressions VALUES (0, 'smile', '["Jaw", 1, 2, 3, 4, 5, 6, 7, 8, 9, "Lid", 0, 0, 0, 0, 0, 0, 1, 1, 1, "Eye", 5]');
INSERT INTO FacialExpressions VALUES (2, 'smile', '["Brow", 0, 0, 0, 0, 0, 0, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (3, 'blink', '["Lid", 9, 0, 0, 0, 0, 0, 1, 1, 1]');
)");
  st_FacialExpression const* smile = factory.GetFacialExpression("smile");
  ASSERT_NE(smile, nullptr);
  ASSERT_EQ(smile->m_BonePoses.size(), 2u);
  st_FacialBonePose const& jaw = *smile->m_BonePoses[0];
  EXPECT_STREQ(factory.GetFacialBoneByID(static_cast<uint32_t>(jaw.m_BoneID)), "Jaw");
  EXPECT_EQ(jaw.m_Rotation, services::cl_Vector3(1, 2, 3));
  EXPECT_EQ(jaw.m_Translation, services::cl_Vector3(4, 5, 6));
  EXPECT_EQ(jaw.m_Scale, services::cl_Vector3(7, 8, 9));
  st_FacialExpression const* blink = factory.GetFacialExpression("blink");
  ASSERT_NE(blink, nullptr);
  EXPECT_EQ(blink->m_BonePoses[0]->m_BoneID, smile->m_BonePoses[1]->m_BoneID)
      << "one ID per bone name";
  EXPECT_EQ(factory.GetFacialBoneCnt(), 3u) << "Jaw, Lid and Brow; not the broken group's bone";
  EXPECT_EQ(factory.GetFacialExpression("frown"), nullptr);
  EXPECT_EQ(factory.GetFacialExpression(nullptr), nullptr);
  EXPECT_EQ(factory.GetFacialBoneByID(3), nullptr);
}

}  // namespace
}  // namespace simfixture
