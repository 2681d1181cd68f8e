// Bad input gives the failure result and a log line, never a crash; operations that no caller
// uses keep their places and change nothing.
#include <functional>

#include "RendererFixture.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/RenderLog.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Texture.h"
#include "services/Log.h"

using namespace renderer_test;

// Every case pairs a name with a lambda that returns true when its call reports failure. The
// lambdas run one after another in the loop below the table, so they share the objects made here,
// and a refused call must leave those objects as the later cases expect them.
TEST_F(RendererFixture, BadInputFailsWithALogLine) {
  i_Scene3D* scene = MakeTerrainScene();
  ASSERT_NE(scene, nullptr);
  // Stays without a parent and outside any scene. The two AttachTo cases must be refused for the
  // later Detach case to find nothing to detach.
  cl_SmartPointer<i_Object3D> loose = m_spWorld->LoadModel("Models/Box.nif");
  // Given to neither the renderer nor a camera, which is what the three cases that remove a
  // missing layer rely on.
  cl_SmartPointer<i_Layer2D> layer = m_spRenderer->CreateLayer2D();
  cl_SmartPointer<i_Texture> texture = m_spRenderer->CreateTexture(4, 4, 2, nullptr, 0);
  // The name is a number here, where the descriptor of Box has a string. The case asks for
  // Models/Broken.nif, which leads to this descriptor.
  WriteFile(m_Root / "Models" / "Broken.model.json", "{\"nodes\": [{\"name\": 5}]}");
  // 1e999 is beyond the range of a double, which ends near 1.8e308, so this bound cannot be read
  // as a finite number.
  WriteFile(m_Root / "Models" / "Endless.model.json",
            "{\"bounds\": {\"min\": [0, 0, 0], \"max\": [1e999, 0, 0]}}");
  WriteFile(m_Root / "secret.tga", "not inside the data folder");
  // A valid parent with the bones Hip and Hand, so the missing bone "Tail" is the one reason left
  // to refuse the attachment.
  cl_SmartPointer<i_Object3D> other = m_spWorld->LoadModel("Models/Box.nif");
  // Making an element does not put it on the layer; that takes AddObject. RemoveObject therefore
  // has nothing to take out, although this very layer made the element.
  cl_SmartPointer<i_Object2D> stray = layer->CreateScreenTexture();
  kernel::cl_PropertyHolder noFile;
  kernel::cl_PropertyHolder missingMap;
  missingMap.SetValueString("HeightMap", "textures/none.tga");

  struct st_Case {
    char const* what;
    std::function<bool()> fails;  // true when the call reported failure
  } const cases[] = {
      {"null object into a scene", [&] { return !scene->AddObject(nullptr); }},
      {"null element on a layer", [&] { return !layer->AddObject(nullptr); }},
      {"null layer on the renderer", [&] { return !m_spRenderer->AddLayer2D(nullptr); }},
      {"null layer on a camera", [&] { return !m_spCamera->AddLayer2D(nullptr); }},
      {"null node into a world", [&] { return !m_spWorld->AddObject(nullptr); }},
      {"attach to no parent", [&] { return !loose->AttachTo(nullptr, 0, nullptr); }},
      {"attach at a missing bone", [&] { return !loose->AttachTo(other, 0, "Tail"); }},
      {"unknown model", [&] { return m_spWorld->LoadModel("Models/Unknown.nif") == nullptr; }},
      {"model with a bad descriptor",
       [&] { return m_spWorld->LoadModel("Models/Broken.nif") == nullptr; }},
      {"model with a non-finite bound",
       [&] { return m_spWorld->LoadModel("Models/Endless.nif") == nullptr; }},
      {"object without a file name", [&] { return m_spWorld->CreateObject(noFile) == nullptr; }},
      {"terrain without its height map",
       [&] { return m_spWorld->CreateScene(missingMap, 0, 0) == nullptr; }},
      {"unknown scene file",
       [&] { return m_spWorld->LoadScene("RenderViewBG.nif", 0, 0) == nullptr; }},
      {"unknown texture", [&] { return m_spRenderer->LoadTexture("Hud/none.tga", 0) == nullptr; }},
      {"texture outside the data folder",
       [&] { return m_spRenderer->LoadTexture("../secret.tga", 0) == nullptr; }},
      {"texture of an unknown format",
       [&] { return m_spRenderer->CreateTexture(4, 4, 7, nullptr, 0) == nullptr; }},
      {"texture too large",
       [&] { return m_spRenderer->CreateTexture(9000, 4, 2, nullptr, 0) == nullptr; }},
      {"texture data of the wrong size",
       [&] {
         // A 4 x 4 texture has 16 pixels, so three bytes are too few even at one byte per pixel.
         unsigned char bytes[3] = {1, 2, 3};
         return m_spRenderer->CreateTexture(4, 4, 3, bytes, 3) == nullptr;
       }},
      {"screenshot outside the data folder",
       [&] { return !m_spRenderer->SaveScreenShot("../shot.bmp"); }},
      {"unknown post effect", [&] { return !m_spCamera->CreatePostEffect("cl_Sparkles", 0); }},
      {"unknown renderer interface",
       [&] { return !m_spRenderer->GetInterface(&i_Light::m_cs, nullptr); }},
      {"particle without a file",
       [&] { return scene->StartParticle(nullptr, {}, 1, 1, 1, true) == nullptr; }},
      {"light of an unknown type",
       [&] { return scene->CreateLight(9, nullptr, nullptr) == nullptr; }},
      {"detach what is not attached", [&] { return !loose->Detach(); }},
      {"remove an object that is not in the scene", [&] { return !scene->RemoveObject(loose); }},
      {"remove a layer never added", [&] { return !m_spRenderer->RemoveLayer2D(layer); }},
      {"remove a layer from a camera that lacks it",
       [&] { return !m_spCamera->RemoveLayer2D(layer); }},
      {"remove an element never added", [&] { return !layer->RemoveObject(stray); }},
      {"remove a scene not in the world",
       [&] { return !m_spWorld->RemoveScene(m_spWorld->LoadScene("none", 0, 0)); }},
      {"unlock a texture that is not locked", [&] { return !texture->Unlock(1); }},
      {"zero aspect ratio", [&] { return !m_spCamera->SetAspectRatio(0.0f); }},
      {"negative view width", [&] { return !m_spCamera->SetViewWidth(-1.0f); }},
      {"empty viewport", [&] { return !m_spCamera->SetViewport(0, 0, 0, 10); }},
      {"far before near", [&] { return !m_spCamera->SetClipRange(100.0f, 10.0f); }},
      {"ray without a direction",
       [&] {
         // The refused ray must also leave the list empty, so a caller that looks at the hits
         // alone is not misled.
         HitList hits;
         return !scene->Collide({0, 0, 0}, {0, 0, 0}, 3, 0, hits) && hits.GetSize() == 0;
       }},
  };
  // Capturing starts after the setup above, and the log is cleared before each case, so a line
  // from the setup or from an earlier case cannot stand in for a missing one.
  services::cl_LogCapture log;
  for (auto const& c : cases) {
    log.Clear();
    // The call under test runs here, and its log lines are looked for afterwards; the two checks
    // cannot change places.
    EXPECT_TRUE(c.fails()) << c.what;
    EXPECT_FALSE(log.GetRecords().empty()) << c.what << ": no log line";
  }
  // A refused setting leaves the camera as it was.
  EXPECT_EQ(m_spCamera->GetAspectRatio(), 0.75f);
  // The refused viewport was 0 wide. The width still reads 800, the size the fixture gave to Init,
  // just as the aspect ratio is still 600 / 800 = 0.75.
  int x, y, w, h;
  m_spCamera->GetViewport(x, y, w, h);
  EXPECT_EQ(w, 800);
  // A search without a result is an ordinary answer, so these two stand outside the table and no
  // log line is asked of them.
  EXPECT_EQ(scene->FindObject("Nobody"), nullptr);
  EXPECT_EQ(scene->FindObject(nullptr), nullptr);
}

// A position and a ground height are noted first, the calls are made, and both values are compared
// at the end, together with a node lookup.
TEST_F(RendererFixture, OperationsWithoutCallersChangeNothing) {
  i_Scene3D* scene = MakeTerrainScene();
  cl_SmartPointer<i_Object3D> box = m_spWorld->LoadModel("Models/Box.nif");
  box->SetPosition({1, 2, 3});
  scene->AddObject(box);
  i_Terrain3D* terrain = scene->GetTerrain();
  // About 16: x = 10 is grid position (10 + 150) / 100 = 1.6, between the heights 10 and 20. The
  // check at the end compares with this reading itself, so rounding plays no part.
  float before = terrain->GetHeightAt(10, 10);

  m_spRenderer->Reserved06();
  m_spRenderer->Reserved12();
  m_spRenderer->Reserved18();
  m_spRenderer->Reserved29();
  m_spWorld->Reserved03();
  m_spWorld->Reserved11();
  scene->Reserved07();
  // No sub-scene of nothing or of itself; nothing to take out.
  EXPECT_FALSE(scene->AddSubScene(nullptr));
  // A scene linked into itself would make a loop for whatever walks the sub-scenes.
  EXPECT_FALSE(scene->AddSubScene(scene));
  EXPECT_FALSE(scene->RemoveSubScene(nullptr));
  scene->Reserved13();
  scene->Reserved26();
  box->Reserved26();
  box->Reserved41();
  m_spCamera->Reserved15();
  m_spCamera->Reserved34();
  terrain->Reserved009();
  terrain->Reserved102();
  // Blob shadows of no kind or size are not made; unknown ids are refused.
  EXPECT_EQ(terrain->AddBlobShadow(cl_Vector3(1, 2, 3), 10.0f, 10.0f, -1), 0);
  // The result 0 means that no shadow was made: above for the kind -1, here for a size of 0.
  EXPECT_EQ(terrain->AddBlobShadow(cl_Vector3(1, 2, 3), 0.0f, 10.0f, 0), 0);
  EXPECT_FALSE(terrain->MoveBlobShadow(7, cl_Vector3()));
  // Since 0 is the answer of a failed AddBlobShadow, it must never name a shadow. The 7 above was
  // not handed out either.
  EXPECT_FALSE(terrain->RemoveBlobShadow(0));

  // The box has no parent object, so its world position is the one set at the start.
  cl_Vector3 position;
  box->GetWorldPosition(position);
  EXPECT_EQ(position, cl_Vector3(1, 2, 3));
  EXPECT_EQ(terrain->GetHeightAt(10, 10), before);
  EXPECT_EQ(m_spCore->FindNode("\\Renderer\\MainCam"), m_spCamera.Get());
}
