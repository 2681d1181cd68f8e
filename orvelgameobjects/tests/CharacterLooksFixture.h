// A world with the character tables and a "CharModels" table of the test's rows, the stand-in
// renderer's 3D world at "\World3D" and model descriptors in the test's data root: what the
// character model factory and its render models are built from.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "SimsFixture.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharacterModel.h"
#include "renderer/Testing.h"

namespace simfixture {

namespace rendertest = yarvo::platform::renderer::testing;

inline constexpr char const* kCharModelsTable = R"(
CREATE TABLE CharModels (id INTEGER PRIMARY KEY, name TEXT, male INTEGER, class INTEGER, type INTEGER,
  profession INTEGER, hairs LIST, skins LIST, beards LIST, cloth LIST, hats LIST, armortype INTEGER);
)";

class CharacterLooksFixture : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
  }
  void TearDown() override {
    cl_CharacterModelFactory::DestroyInstance();
    if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    SimFixture::TearDown();
  }

  // A factory built from these "CharModels" rows (and the character tables).
  cl_CharacterModelFactory& Build(std::string const& rows) {
    cl_CharacterModelFactory::DestroyInstance();
    Open(CharacterTablesSql(kCharModelsTable + rows));
    return *m_spWorld->GetCharacterModelFactory();
  }
  // The stand-in renderer's world at "\World3D".
  void UseRenderer() {
    m_spWorld3D =
        DynamicCast<drawcore::i_World3D>(cl_ClassRegistrar::CreateObject("cl_StandInWorld"));
    ASSERT_NE(m_spWorld3D, nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    rendertest::ClearModelLoads();
    rendertest::ClearCalls();
  }
  // The data pack's character and library models in the test's data root.
  void CopyPackCharacters() {
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters",
                          m_Root / "data" / "characters",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  void WriteData(std::string const& relative, std::string const& text) {
    std::filesystem::path const file = m_Root / "data" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
};

}  // namespace simfixture
