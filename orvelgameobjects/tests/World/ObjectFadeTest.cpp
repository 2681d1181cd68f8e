// The fade manager and its material translators on the stand-in renderer's models: the alpha
// over time, held objects, the glow material, exact restoration of the recorded switches, and
// materials changed only when an object turns transparent or opaque.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "DatabaseFixture.h"
#include "World3DFixture.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Object3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/ObjectFadeMgr.h"

namespace fadetest {
namespace {

using yarvo::cl_SmartPointer;
using yarvo::drawcore::i_MaterialTranslator;
using yarvo::drawcore::i_MaterialTranslatorCB;
using yarvo::drawcore::i_Object3D;
using yarvo::drawcore::i_TranslatedMaterial;
using yarvo::orvelgameobjects::cl_ObjectFadeMgr;

// What one material shows: its alpha, its three switches and its recorded value.
struct st_Shown {
  float m_fAlpha = 1.0f;
  int m_Features[3] = {0, 0, 0};
  int m_iRecorded = -1;  // "_AlphaVal"; -1 when never recorded
};

// Reads every material of a model.
class cl_MaterialReader : public i_MaterialTranslatorCB {
 public:
  bool Translate(i_TranslatedMaterial* material) override {
    st_Shown& shown = m_Shown[material->GetMaterialName()];
    shown.m_fAlpha = material->GetAlpha();
    shown.m_Features[0] = material->GetFeature1();
    shown.m_Features[1] = material->GetFeature2();
    shown.m_Features[2] = material->GetFeature3();
    material->GetNamedValue("_AlphaVal", shown.m_iRecorded);
    return true;
  }
  std::map<std::string, st_Shown> m_Shown;
};

// Sets the three switches of every material.
class cl_SwitchSetter : public i_MaterialTranslatorCB {
 public:
  cl_SwitchSetter(int first, int second, int third) : m_Features{first, second, third} {}
  bool Translate(i_TranslatedMaterial* material) override {
    material->SetFeature1(m_Features[0]);
    material->SetFeature2(m_Features[1]);
    material->SetFeature3(m_Features[2]);
    return true;
  }
  int m_Features[3];
};

class ObjectFade : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override {
    MakeDatabase("CREATE TABLE Unused (id INTEGER PRIMARY KEY);");
    std::ofstream(m_Folder / "Tower.model.json") << R"({
      "bounds": {"min": [-50, 0, -50], "max": [50, 400, 50]},
      "materials": [{"name": "BUILDING_COLOR"}, {"name": "BUILDING_GLOW"}]})";
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spModel = m_World3D->World()->LoadModel("Tower.nif");
    ASSERT_NE(m_spModel, nullptr);
    // The switches the model is drawn with, to be restored exactly: first off, second and
    // third on.
    SetSwitches(*m_spModel, 0, 1, 1);
    m_spFade = new cl_ObjectFadeMgr();
  }
  void TearDown() override {
    m_spFade = nullptr;
    m_spModel = nullptr;
    m_World3D.reset();
    dbtest::DatabaseFixture::TearDown();
  }

  static void SetSwitches(i_Object3D& model, int first, int second, int third) {
    cl_SwitchSetter setter(first, second, third);
    model.GetInterface(&i_MaterialTranslator::m_cs, &setter);
  }
  st_Shown Shown(char const* material = "BUILDING_COLOR") {
    cl_MaterialReader reader;
    m_spModel->GetInterface(&i_MaterialTranslator::m_cs, &reader);
    return reader.m_Shown[material];
  }
  // One camera frame: the model requested (or not), then the manager advanced.
  void Frame(float elapsed, bool request) {
    m_spFade->ResetTouched();
    if (request) m_spFade->FadeObject(m_spModel, 0.7f);
    m_spFade->Update(elapsed);
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<i_Object3D> m_spModel;
  cl_SmartPointer<cl_ObjectFadeMgr> m_spFade;
};

TEST_F(ObjectFade, ARequestedObjectFadesToAFifthAndBackWithItsSwitchesRestoredExactly) {
  Frame(0.35f, true);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, 0.5f);
  EXPECT_EQ(m_spModel->GetValueInt("NoPick"), 1);
  EXPECT_EQ(m_spModel->GetValueInt("__AlphaStored"), 1);
  st_Shown faded = Shown();
  EXPECT_EQ(faded.m_iRecorded, 2 + 4);
  EXPECT_EQ(faded.m_Features[0], 1);  // transparent form: first on, second off
  EXPECT_EQ(faded.m_Features[1], 0);
  for (int i = 0; i < 10; ++i) Frame(0.1f, true);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, cl_ObjectFadeMgr::kMinAlpha);

  // No longer requested: back to opaque over 0.7 s.
  Frame(0.35f, false);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, 0.5f);
  Frame(0.3f, false);
  EXPECT_NE(m_spFade->FindEntry(m_spModel), nullptr);
  Frame(0.1f, false);
  EXPECT_EQ(m_spFade->FindEntry(m_spModel), nullptr);
  st_Shown back = Shown();
  EXPECT_EQ(back.m_fAlpha, 1.0f);
  EXPECT_EQ(back.m_Features[0], 0);
  EXPECT_EQ(back.m_Features[1], 1);
  EXPECT_EQ(back.m_Features[2], 1);
  EXPECT_EQ(m_spModel->GetValueInt("NoPick"), 0);
}

TEST_F(ObjectFade, TheGlowMaterialVanishesWhateverTheFadeLevel) {
  for (float step : {0.1f, 0.2f, 0.5f, 0.3f}) {
    Frame(step, true);
    EXPECT_EQ(Shown("BUILDING_GLOW").m_fAlpha, 0.0f) << step;
    EXPECT_EQ(Shown("BUILDING_GLOW").m_Features[2], 1) << step;
  }
  Frame(1.0f, false);
  EXPECT_EQ(Shown("BUILDING_GLOW").m_fAlpha, 1.0f);
}

TEST_F(ObjectFade, AHeldObjectShowsHalfUntilReleasedThenReturnsWithinTwoFramesAndStaysPickable) {
  m_spFade->FadeObject(m_spModel, -0.9f);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, 0.9f);
  int noPick = 0;
  EXPECT_FALSE(m_spModel->GetValueInt("NoPick", noPick));
  for (int i = 0; i < 30; ++i) {
    m_spFade->ResetTouched();
    m_spFade->Update(0.1f);
  }
  EXPECT_FALSE(m_spModel->GetValueInt("NoPick", noPick));
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, cl_ObjectFadeMgr::kHeldAlpha);
  ASSERT_NE(m_spFade->FindEntry(m_spModel), nullptr);
  EXPECT_EQ(m_spFade->FindEntry(m_spModel)->m_iState, cl_ObjectFadeMgr::EN_FADED);

  m_spFade->FadeObject(m_spModel, 0.0f);
  for (int frame = 0; frame < 2; ++frame) {
    m_spFade->ResetTouched();
    m_spFade->Update(0.016f);
  }
  EXPECT_EQ(m_spFade->FindEntry(m_spModel), nullptr);
  EXPECT_EQ(Shown().m_fAlpha, 1.0f);
  EXPECT_EQ(m_spModel->GetValueInt("NoPick"), 0);
}

TEST_F(ObjectFade, ARequestDuringTheFadeInContinuesFromTheAlphaReached) {
  Frame(0.7f, true);
  Frame(0.1f, true);  // the end of the fade: faded
  // One frame unrequested: the fade-in keeps the elapsed time of the state it leaves.
  Frame(0.21f, false);
  float const reached = Shown().m_fAlpha;
  EXPECT_NEAR(reached, 0.3f, 1e-5f);
  // Requested again: the fade-out takes up at that alpha.
  Frame(0.0f, true);
  EXPECT_NEAR(Shown().m_fAlpha, reached, 1e-5f);
  Frame(0.035f, true);
  EXPECT_NEAR(Shown().m_fAlpha, reached - 0.05f, 1e-5f);
}

TEST_F(ObjectFade, AnObjectAskedForInOneFrameOnlyFadesBackInFromTheTimeItSpentFadingOut) {
  Frame(0.35f, true);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, 0.5f);
  // The fade-in keeps the fade-out's elapsed time: alpha = elapsed / duration.
  Frame(0.07f, false);
  EXPECT_FLOAT_EQ(Shown().m_fAlpha, 0.6f);
  EXPECT_EQ(m_spFade->FindEntry(m_spModel)->m_iState, cl_ObjectFadeMgr::EN_FADE_IN);
  Frame(0.3f, false);
  EXPECT_EQ(m_spFade->FindEntry(m_spModel), nullptr);
}

TEST_F(ObjectFade, MaterialsAreRecordedAndChangedOnlyWhenTheObjectTurnsTransparentOrOpaque) {
  for (int i = 0; i < 8; ++i) Frame(0.1f, true);
  // Steady: requested every frame at the least alpha. Switches set behind the manager's back stay
  // as they are, so no translator but the alpha setter touches the materials.
  SetSwitches(*m_spModel, 1, 1, 0);
  for (int i = 0; i < 100; ++i) Frame(0.1f, true);
  st_Shown steady = Shown();
  EXPECT_EQ(steady.m_Features[0], 1);
  EXPECT_EQ(steady.m_Features[1], 1);
  EXPECT_EQ(steady.m_Features[2], 0);
  EXPECT_EQ(steady.m_iRecorded, 2 + 4);  // recorded once, before the first change
  // The second fade of the same object records nothing again either.
  Frame(1.0f, false);
  SetSwitches(*m_spModel, 1, 0, 0);
  Frame(0.1f, true);
  Frame(1.0f, false);
  st_Shown back = Shown();
  EXPECT_EQ(back.m_Features[0], 0);
  EXPECT_EQ(back.m_Features[1], 1);
  EXPECT_EQ(back.m_Features[2], 1);
}

TEST_F(ObjectFade, AnObjectThatGoesTakesItsEntryAndFreesTheSlotForTheNext) {
  Frame(0.1f, true);
  ASSERT_EQ(m_spFade->GetEntryCount(), 1);
  m_spModel = nullptr;
  m_spFade->Update(0.1f);
  EXPECT_EQ(m_spFade->GetEntryCount(), 0);
  cl_SmartPointer<i_Object3D> next = m_World3D->World()->LoadModel("Tower.nif");
  m_spFade->FadeObject(next, 0.7f);
  EXPECT_EQ(m_spFade->GetEntryCount(), 1);
  m_spFade->RemoveAll();
  EXPECT_EQ(m_spFade->GetEntryCount(), 0);
}

TEST(ObjectAlphaTranslators, EveryCombinationOfSwitchesIsRecordedAndRestored) {
  struct cl_Material : public i_TranslatedMaterial {
    char const* GetMaterialName() override { return "M"; }
    void SetFeature1(int on) override { m_Features[0] = on; }
    void SetFeature2(int on) override { m_Features[1] = on; }
    void SetFeature3(int on) override { m_Features[2] = on; }
    int GetFeature1() override { return m_Features[0]; }
    int GetFeature2() override { return m_Features[1]; }
    int GetFeature3() override { return m_Features[2]; }
    void SetAlpha(float alpha) override { m_fAlpha = alpha; }
    float GetAlpha() override { return m_fAlpha; }
    void SetNamedValue(char const*, int value) override { m_iValue = value; }
    bool GetNamedValue(char const*, int& value) override {
      value = m_iValue;
      return true;
    }
    int m_Features[3] = {0, 0, 0};
    float m_fAlpha = 1.0f;
    int m_iValue = 0;
  };
  auto make = [](char const* name) {
    return cl_SmartPointer<i_MaterialTranslatorCB>(
        yarvo::DynamicCast<i_MaterialTranslatorCB>(yarvo::cl_ClassRegistrar::CreateObject(name)));
  };
  auto store = make("cl_ObjectStoreAlphaTranslator");
  auto transparent = make("cl_ObjectMakeAlphaTranslator");
  auto opaque = make("cl_ObjectMakeOpaqueTranslator");
  ASSERT_TRUE(store && transparent && opaque);
  for (int bits = 0; bits < 8; ++bits) {
    cl_Material material;
    material.m_Features[0] = bits & 1;
    material.m_Features[1] = (bits >> 1) & 1;
    material.m_Features[2] = (bits >> 2) & 1;
    EXPECT_TRUE(store->Translate(&material));
    EXPECT_EQ(material.m_iValue, bits);
    EXPECT_TRUE(transparent->Translate(&material));
    material.m_iValue |= 0x100;  // only the low byte is the record
    EXPECT_TRUE(opaque->Translate(&material));
    EXPECT_EQ(material.m_Features[0] + 2 * material.m_Features[1] + 4 * material.m_Features[2],
              bits)
        << bits;
    EXPECT_EQ(material.m_fAlpha, 1.0f);
  }
}

}  // namespace
}  // namespace fadetest
