// The roads the game takes through the render interfaces, on the stand-in renderer.
#include <cmath>
#include <iterator>
#include <vector>

#include "RendererFixture.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Material3D.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Object2D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Texture.h"
#include "drawcore/Tree3D.h"
#include "kernel/ClassRegistrar.h"

using namespace renderer_test;

namespace {

// The default tolerance takes up the rounding of sines, cosines and matrix products. The checks do
// not stop the test, so one failure shows the three components together.
void ExpectNear(cl_Vector3 const& a, cl_Vector3 const& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(RendererEntry, CreatedByNameByNullAndInPlaceOfUnknownNames) {
  // Holds in a process that ran other tests before only because the fixture destroys its renderer
  // in TearDown.
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  for (char const* name :
       {yarvo::platform::renderer::kRendererClassName, static_cast<char const*>(nullptr),
        "cl_NoSuchRenderer", "cl_StandInObject"}) {
    i_Renderer3D* renderer = i_Renderer3D::CreateRenderer3D(name);
    ASSERT_NE(renderer, nullptr) << (name ? name : "null");
    EXPECT_STREQ(renderer->GetCreateStruct()->m_ClassName, "cl_StandInRenderer");
    EXPECT_EQ(i_Renderer3D::GetInstance(), renderer);
    // The returned pointer adds no reference of its own, so DestroyRenderer3D gives up the last
    // one and the pointer must not be used after it.
    EXPECT_EQ(renderer->GetRefCnt(), 1);  // the one reference of the current renderer
    i_Renderer3D::DestroyRenderer3D();
    EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  }
  i_Renderer3D::DestroyRenderer3D();  // twice is harmless
}

TEST(RendererEntry, EveryInterfaceHasAStandInClass) {
  char const* const interfaces[] = {"i_Renderer3D",
                                    "i_World3D",
                                    "i_Scene3D",
                                    "i_Layer2D",
                                    "i_Object3D",
                                    "i_Camera3D",
                                    "i_Terrain3D",
                                    "i_Texture",
                                    "i_Material3D",
                                    "i_Mesh3D",
                                    "i_AnimatedObject3D",
                                    "i_Particle3D",
                                    "i_ParticleSystem",
                                    "i_ParticleFX",
                                    "i_ParticleCtlr",
                                    "i_Tree3D",
                                    "i_ScreenText",
                                    "i_ScreenTexture",
                                    "i_ScreenElementTexture",
                                    "i_Collider",
                                    "i_MaterialTranslator",
                                    "i_Light",
                                    "i_ProjectedShadowMap",
                                    "i_StencilShadow",
                                    "i_ProjectedWaterPlane",
                                    "i_PostEffect"};
  for (char const* name : interfaces) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindInterfaceCreateStruct(name);
    // Stops the test at the first missing interface, as the next line reads through the pointer.
    ASSERT_NE(cs, nullptr) << name;
    EXPECT_NE(cs->m_CreateFunc, nullptr) << name;
  }
}

TEST_F(RendererFixture, StartUpAsTheGameDoesIt) {
  // Paths are resolved from the root node by node name. They work because the fixture named each
  // node and added it as a child of the right parent.
  EXPECT_EQ(m_spCore->FindNode("\\Renderer"), m_spRenderer.Get());
  EXPECT_EQ(m_spCore->FindNode("\\Renderer\\MainCam"), m_spCamera.Get());
  EXPECT_EQ(m_spCore->FindNode("\\World3D"), m_spWorld.Get());
  // Starts at a value other than the expected one, so that 2.0 can only have come from the call.
  float version = 1.0f;
  EXPECT_TRUE(m_spRenderer->GetValueFloat("VertexShader", version));
  EXPECT_EQ(version, 2.0f);
  EXPECT_EQ(m_spRenderer->GetValueFloat("PixelShader"), 2.0f);
  // Values that belong to the game are stored and read back as written, unlike the shader versions
  // further down, which keep what the device reports.
  m_spRenderer->SetValueFloat("Gamma", 1.2f);
  m_spRenderer->SetValueInt("ClothFPS", 20);
  EXPECT_EQ(m_spRenderer->GetValueFloat("Gamma"), 1.2f);
  EXPECT_EQ(m_spRenderer->GetValueInt("ClothFPS"), 20);
  m_spRenderer->SetValueFloat("PixelShader", 3.0f);  // the device's, not written
  EXPECT_EQ(m_spRenderer->GetValueFloat("PixelShader"), 2.0f);
  unsigned width = 0, height = 0;
  m_spRenderer->GetScreenSize(width, height);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  std::vector<st_DisplayMode> modes;
  m_spRenderer->GetDisplayModes(modes);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes[0].m_ColourFormat, 2);
  // A width of 0 is refused, even on a renderer that has been set up successfully before.
  EXPECT_FALSE(m_spRenderer->Init(0, 480, 3, false, "1", 0));
}

// The steps build on each other: the position, heading and scale given to the cart also decide
// where the attached hammer and the timed move end up.
TEST_F(RendererFixture, ObjectsMoveTurnAndReportWorldPositions) {
  i_Scene3D* scene = MakeTerrainScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(m_spCore->FindNode("\\World3D\\Terrain"), scene);
  // Lower case and a backslash still find Models/Box.model.json, so model names match without
  // regard to case or kind of slash.
  cl_SmartPointer<i_Object3D> cart = m_spWorld->LoadModel("models\\box.nif");
  ASSERT_TRUE(cart);
  cart->SetActive(1);
  cart->Prepare();
  EXPECT_TRUE(scene->AddObject(cart));
  EXPECT_EQ(cart->GetScene(), scene);
  cart->SetPosition({100, 0, 50});
  cart->SetRotation({0, 90, 0});  // heading 90: its +z looks along +x
  cart->SetScale(2.0f);
  cl_Vector3 position;
  cart->FindChild("Hand")->GetWorldPosition(position);
  // Hand at (0.5, 1, 0) below Hip: (0.5, 1, 0) turned by heading 90 is (0, 1, -0.5), times 2.
  ExpectNear(position, {100, 2, 49});
  cl_Vector3 angles;
  cart->GetRotation(angles);
  ExpectNear(angles, {0, 90, 0});

  cl_Matrix3x4 flag;
  cart->GetRotationMatrix(flag);
  cl_Matrix3x4 half;
  // Both turns are about the y axis, so the order of the product does not matter: 90 + 180 = 270.
  // The angle comes back as 270 and not as -90.
  half.RotateY(180);
  flag *= half;
  cart->SetRotationMatrix(flag);
  cart->GetRotation(angles);
  EXPECT_NEAR(angles.y, 270.0f, 1e-3f);

  // A second model attached at the first one's bone follows it.
  cl_SmartPointer<i_Object3D> hammer = m_spWorld->LoadModel("Models/Box.nif");
  // Hip lies one unit above the cart's origin. At scale 2 that is 2 units, so the hammer, with no
  // offset of its own, stands at (100, 0 + 2, 50).
  ASSERT_TRUE(hammer->AttachTo(cart, 0, "Hip"));
  EXPECT_EQ(hammer->GetParentObject(), cart->FindBone("Hip"));
  hammer->GetWorldPosition(position);
  ExpectNear(position, {100, 2, 50});
  // Accepting this would close a loop of parents: the hammer already hangs below the cart.
  EXPECT_FALSE(cart->AttachTo(hammer, 0, nullptr));  // not below its own descendant
  EXPECT_TRUE(hammer->Detach());
  EXPECT_EQ(hammer->GetParentObject(), nullptr);

  // Timed moves advance with the frames of a camera that shows the scene.
  cart->MoveTo({200, 0, 50}, 1.0f);
  // SetupFrame hands its elapsed time to the shown scene. After 0.5 of the one second the cart is
  // halfway from x = 100 to x = 200, at 150.
  m_spCamera->SetScene(scene);
  m_spCamera->SetupFrame(0.0f, 0.5f, true);
  cart->GetPosition(position);
  ExpectNear(position, {150, 0, 50});

  // Both searches end at the same node though the case of the name differs. The scene finds it
  // through the cart, so this has to come before the cart is removed.
  EXPECT_EQ(scene->FindObject("Light1"), cart->FindChild("light1"));
  EXPECT_TRUE(scene->RemoveObject(cart));
  EXPECT_EQ(cart->GetScene(), nullptr);
}

// The bounds follow the object's scale: the box reaches from y = 0 to y = 2, and three times that
// gives a height of 6.
TEST_F(RendererFixture, ModelHeightIsTheDifferenceOfTheBoundsUpAxis) {
  cl_SmartPointer<i_Object3D> box = m_spWorld->LoadModel("Models/Box.nif");
  ASSERT_TRUE(box);
  box->SetScale(3.0f);
  cl_Vector3 low, high;
  box->GetBoundMin(low, false);
  box->GetBoundMax(high, false);
  EXPECT_EQ(high.y - low.y, 6.0f);
  EXPECT_STREQ(box->GetModelName(), "Models/Box.nif");
}

TEST_F(RendererFixture, PickingTheObjectUnderAScreenPoint) {
  i_Scene3D* scene = MakeTerrainScene();
  m_spCamera->SetScene(scene);
  // The camera looks along +z from z = -300 at a height of 100, so the ray through the middle of
  // the screen stays level and passes over the ground, which is at most 30 high.
  m_spCamera->SetPosition({0, 100, -300});
  m_spCamera->SetRotation({0, 0, 0});
  cl_SmartPointer<i_Object3D> near = m_spWorld->LoadModel("Models/Box.nif");
  cl_SmartPointer<i_Object3D> far = m_spWorld->LoadModel("Models/Box.nif");
  // Scaled by 20, each box is 20 wide and 40 high. Standing at y = 80 it reaches up to 120, so the
  // level ray at y = 100 goes through the middle of both.
  near->SetScale(20.0f);
  far->SetScale(20.0f);
  near->SetPosition({0, 80, -100});
  far->SetPosition({0, 80, 100});
  near->SetValueInt("GameObj", 7);
  far->SetValueInt("GameObj", 8);
  // The farther box goes in first, so that nearest first in the hit list cannot come from the
  // order of adding.
  scene->AddObject(far);
  scene->AddObject(near);

  cl_Vector3 screen;
  ASSERT_TRUE(m_spCamera->ProjectToScreen({0, 100, -100}, screen));
  EXPECT_NEAR(screen.x, 400.0f, 1e-3f);  // straight ahead: the centre of the 800 x 600 view
  EXPECT_NEAR(screen.y, 300.0f, 1e-3f);
  // The way back from the screen point: the ray starts at the camera's own position, and its
  // direction has length 1.
  cl_Vector3 origin, direction;
  m_spCamera->GetPickRay(screen, origin, direction);
  ExpectNear(origin, {0, 100, -300});
  ExpectNear(direction, {0, 0, 1});

  HitList hits;
  // The third argument chooses what can be hit, as bits: 1 takes objects, 2 takes the ground and 3
  // takes both.
  ASSERT_TRUE(scene->Collide(origin, direction, 3, 0, hits));
  ASSERT_EQ(hits.GetSize(), 2);
  EXPECT_EQ(hits[0].m_spObject->GetValueInt("GameObj"), 7);  // nearest first
  EXPECT_EQ(hits[1].m_spObject->GetValueInt("GameObj"), 8);
  // The front face of the nearer box: its centre is at z = -100 and half its width is 0.5 x 20 =
  // 10, which gives -110.
  EXPECT_NEAR(hits[0].m_Point.z, -110.0f, 1e-3f);

  // An object with this value set is passed over by Collide while it stays in the scene, so the
  // box behind it becomes the first hit. A fresh list keeps the earlier hits out of the count.
  near->SetValueInt("NoPick", 1);
  HitList again;
  scene->Collide(origin, direction, 1, 0, again);
  ASSERT_EQ(again.GetSize(), 1);
  EXPECT_EQ(again[0].m_spObject, far.Get());

  // Projection and pick ray agree anywhere on the screen.
  cl_Vector3 point{37, 12, 250}, projected;
  // A point off both screen axes, so that a wrong sign or a mixed-up width and height would show.
  // The ray is made from x and y alone, and must point from the camera to where the point was.
  ASSERT_TRUE(m_spCamera->ProjectToScreen(point, projected));
  m_spCamera->GetPickRay({projected.x, projected.y, 0}, origin, direction);
  cl_Vector3 toPoint = point - origin;
  toPoint.Normalize();
  ExpectNear(direction, toPoint, 1e-4f);
  // The camera stands at z = -300, so this point is 100 behind it and has no place on the screen.
  EXPECT_FALSE(m_spCamera->ProjectToScreen({0, 100, -400}, projected));  // behind the camera
  // This point lies 800 in front of the camera, inside the range from 1 to 10000; the next one
  // lies 200 behind it.
  EXPECT_TRUE(m_spCamera->IsPointVisible({0, 100, 500}, 1.0f, 10000.0f));
  EXPECT_FALSE(m_spCamera->IsPointVisible({0, 100, -500}, 1.0f, 10000.0f));
}

TEST_F(RendererFixture, PickingTheGroundWhenNoObjectIsHit) {
  i_Scene3D* scene = MakeTerrainScene();
  HitList hits;
  // Straight down at x = 50 (grid 2): the ground is 20 high there.
  ASSERT_TRUE(scene->Collide({50, 500, 0}, {0, -1, 0}, 2, 0, hits));
  ASSERT_EQ(hits.GetSize(), 1);
  EXPECT_NEAR(hits[0].m_Point.y, 20.0f, 0.2f);
  // A hit on the ground carries an object as well, so code that reads m_spObject works for both
  // kinds of hit.
  EXPECT_STREQ(hits[0].m_spObject->GetName(), "Terrain");
  // The same ray asked for objects only: the ground no longer counts, and the scene holds nothing
  // else below.
  HitList none;
  EXPECT_FALSE(scene->Collide({50, 500, 0}, {0, -1, 0}, 1, 0, none));
}

TEST_F(RendererFixture, TerrainHeightsAndLayersComeFromData) {
  i_Scene3D* scene = MakeTerrainScene();
  i_Terrain3D* terrain = scene->GetTerrain();
  ASSERT_NE(terrain, nullptr);
  // Four height pixels with quads of 100 span 300 units centred on the origin, so grid points lie
  // at x = -150, -50, 50 and 150 with heights 0, 10, 20 and 30.
  EXPECT_EQ(terrain->GetHeightMapWidth(), 4);
  struct st_Case {
    float x, z, height;
  } const cases[] = {{-150, 0, 0},    {-50, 0, 10},  {0, 0, 15},
                     {150, -150, 30}, {1000, 0, 30}, {-25, 40, 12.5f}};
  // Between grid points the height is interpolated: x = -25 is grid position 1.25 and gives 12.5.
  // Beyond the edge the border height holds, so x = 1000 still gives 30.
  for (auto const& c : cases) EXPECT_NEAR(terrain->GetHeightAt(c.x, c.z), c.height, 1e-4f) << c.x;
  EXPECT_EQ(terrain->GridToWorldX(0), -150.0f);
  EXPECT_EQ(terrain->WorldToGridX(-150.0f), 0.0f);

  // The material and type grids have one cell per quad, and four height points in a row enclose
  // three quads.
  EXPECT_EQ(terrain->GetMaterialMapWidth(), 3);
  // Cells are found by rounding down: (120 + 150) / 100 = 2.7 gives column 2, and (-120 + 150) /
  // 100 = 0.3 gives row 0.
  int cx = terrain->WorldToMaterialMapX(120.0f), cy = terrain->WorldToMaterialMapY(-120.0f);
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 0);
  // The way back gives the middle of the cell and not the point asked for: -150 + 2.5 x 100 = 100.
  EXPECT_EQ(terrain->MaterialMapToWorldX(cx), 100.0f);
  // Different values go into the same cell of both grids, so a mix-up of the two would show when
  // they are read back.
  terrain->SetMaterialAt(cx, cy, 5);
  terrain->SetTerrainType(cx, cy, 9);
  terrain->SetGridHeight(1, 1, 99.0f);
  EXPECT_EQ(terrain->GetMaterialAt(cx, cy), 5);
  EXPECT_EQ(terrain->GetTerrainType(cx, cy), 9);
  EXPECT_EQ(terrain->GetGridHeight(1, 1), 99.0f);
  // Reading outside the grid gives 0 and needs no check by the caller.
  EXPECT_EQ(terrain->GetMaterialAt(-1, 0), 0);

  // No water yet: the water heights say "no value" and callers use GetHeightAt.
  EXPECT_LT(terrain->GetWaterHeight(0, 0), -999999.0f);
  EXPECT_LT(terrain->GetWaterBedHeight(0, 0), -999999.0f);
  // At x = -150 the ground is 0 high, under the level of 12, and the water there reads 12. At x =
  // 150 the ground is 30 high, above the level, and there is still no value.
  terrain->SetWaterLevel(12.0f, 0, 0);
  EXPECT_EQ(terrain->GetWaterHeight(-150, 0), 12.0f);
  EXPECT_LT(terrain->GetWaterHeight(150, 0), -999999.0f);
}

// Ground marks go by key and radius; the key 0xFFFF takes every kind. Each removal is recorded
// with what it took.
TEST_F(RendererFixture, GroundMarksAreRemovedByKeyAndRadius) {
  i_Terrain3D* terrain = MakeTerrainScene()->GetTerrain();
  ASSERT_NE(terrain, nullptr);
  // Two marks of kind 3 lie 0 and 90 from the origin, and two of kind 4 lie 50 and 500 from it, so
  // a radius of 80 reaches one of each kind.
  terrain->AddDecorationInstance(0, 0, 0, 0, 0, 3, 1, 0);
  terrain->AddDecorationInstance(50, 0, 0, 0, 0, 4, 1, 0);
  terrain->AddDecorationInstance(0, 0, 90, 0, 0, 3, 1, 0);
  terrain->AddDecorationInstance(500, 0, 0, 0, 0, 4, 1, 0);
  // Adding marks is recorded too. With the record empty, call i belongs to case i.
  platform::renderer::testing::ClearCalls();
  struct st_Case {
    int key;
    double removed;
  } const cases[] = {{3, 1}, {0xFFFF, 1}, {0xFFFF, 0}};  // within 80 of the origin
  // Each removal works on what the one before left: key 3 takes the mark at the origin, 0xFFFF
  // then takes the one at 50, and the third call finds nothing and is recorded with 0.
  for (st_Case const& c : cases) terrain->RemoveDecorationInstances(0, 0, 80, c.key, 0, 0);
  // A reference to the live record and not a copy, so the last check of this test also sees the
  // removal made after the loop.
  auto const& calls = platform::renderer::testing::Calls();
  ASSERT_EQ(calls.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(calls[i].m_Kind, platform::renderer::testing::EN_CALL_REMOVE_DECORATION_INSTANCES);
    // The numbers are x, z, radius, key, two integers and the count removed; the key is therefore
    // at index 3 and the count comes last.
    EXPECT_EQ(calls[i].m_Args[3], cases[i].key);
    EXPECT_EQ(calls[i].m_Args.back(), cases[i].removed) << i;
  }
  // The two beyond the radius stay.
  terrain->RemoveDecorationInstances(0, 0, 1000, 0xFFFF, 0, 0);
  EXPECT_EQ(calls.back().m_Args.back(), 2);
}

TEST_F(RendererFixture, MaterialAndTypeGridsComeFromImagesOfOnePixelPerQuad) {
  // Nine pixels for the 3 x 3 quads of the 4 x 4 height map, listed from the top row down. Cell
  // (column 2, row 1) is entry 1 x 3 + 2, which holds 6.
  WriteRedBmp(m_Root / "textures" / "Materials.bmp", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  WriteRedBmp(m_Root / "textures" / "Types.bmp", 3, 3, {0, 0, 0, 0, 200, 0, 0, 0, 0});
  WriteRedBmp(m_Root / "textures" / "TooSmall.bmp", 2, 2, {0, 0, 0, 0});
  kernel::cl_PropertyHolder description;
  description.SetValueString("HeightMap", "textures/High.bmp");
  description.SetValueFloat("QuadSize", 100.0f);
  description.SetValueString("MaterialMap", "textures/Materials.bmp");
  description.SetValueString("TypeMap", "textures/Types.bmp");
  cl_SmartPointer<i_Scene3D> scene = m_spWorld->CreateScene(description, 0, 0);
  ASSERT_TRUE(scene);
  i_Terrain3D* terrain = scene->GetTerrain();
  EXPECT_EQ(terrain->GetMaterialAt(0, 0), 1);
  EXPECT_EQ(terrain->GetMaterialAt(2, 1), 6);  // row 1, column 2
  // World 0 is cell 1 in both directions, as (0 + 150) / 100 = 1.5 is rounded down. That is the
  // centre pixel, the one set to 200.
  EXPECT_EQ(
      terrain->GetTerrainType(terrain->WorldToMaterialMapX(0), terrain->WorldToMaterialMapY(0)),
      200);
  // Setting the value again replaces the type map that fitted. A 2 x 2 image does not cover 3 x 3
  // quads, and then no scene is made at all, not one without types.
  description.SetValueString("TypeMap", "textures/TooSmall.bmp");
  EXPECT_EQ(m_spWorld->CreateScene(description, 0, 0), nullptr);
}

TEST_F(RendererFixture, AnimationLengthsAndEventsComeFromTheDescriptor) {
  kernel::cl_PropertyHolder description;
  description.SetValueString("FileName", "Models/Box.nif");
  description.SetValueString("AnimCache", "CharacterAnimation");
  description.SetValueInt("Animated", 1);
  cl_SmartPointer<i_Object3D> model = m_spWorld->CreateObject(description);
  ASSERT_TRUE(model);
  // The animation side is asked for by class, and the cast gives a plain pointer. The two smart
  // pointers, model and found, stay in scope for as long as that pointer is used.
  cl_SmartPointer<cl_RootRef> found = model->GetInterface(&i_AnimatedObject3D::m_cs, nullptr);
  auto* animation = ::yarvo::DynamicCast<i_AnimatedObject3D>(found.Get());
  ASSERT_NE(animation, nullptr);
  // An ID is the place in the descriptor's list, counted from 0: idle is 0 and walk is 1. An
  // unknown name gives -1.
  int walk = animation->GetAnimationID("walk");
  EXPECT_EQ(walk, 1);
  EXPECT_EQ(animation->GetAnimationID("swim"), -1);
  EXPECT_EQ(animation->GetAnimationLength(walk), 1.25f);
  EXPECT_TRUE(animation->PlayAnimation(walk, 0, 2, 0.25f));
  // The descriptor has two animations, so ID 5 is out of range and nothing is started.
  EXPECT_FALSE(animation->PlayAnimation(5, 0, 2, 0.25f));
  float time;
  char const* text;
  // Events are counted from 0 as well, so index 1 is the second event of walk.
  ASSERT_TRUE(animation->GetEvent(walk, 1, time, text));
  EXPECT_EQ(time, 1.0f);
  EXPECT_STREQ(text, "002 step");
}

// The playback time is the frame-by-frame sum of the advances, each at the speed of its moment
// and wrapped at the animation's end, whenever it is asked: after a change of speed, a stop, a
// copy to another object; a new animation starts from 0.
TEST_F(RendererFixture, ThePlaybackTimeIsTheFrameByFrameSumOfTheAdvances) {
  // Keeps the models alive for the whole test, because the lambda below hands out plain pointers
  // and its own references end when it returns.
  std::vector<cl_SmartPointer<i_Object3D>> models;
  auto animated = [this, &models]() {
    kernel::cl_PropertyHolder description;
    description.SetValueString("FileName", "Models/Box.nif");
    description.SetValueString("AnimCache", "CharacterAnimation");
    description.SetValueInt("Animated", 1);
    cl_SmartPointer<i_Object3D> model = m_spWorld->CreateObject(description);
    models.push_back(model);
    cl_SmartPointer<cl_RootRef> found =
        model ? model->GetInterface(&i_AnimatedObject3D::m_cs, nullptr) : nullptr;
    return ::yarvo::DynamicCast<i_AnimatedObject3D>(found.Get());
  };
  i_AnimatedObject3D* first = animated();
  i_AnimatedObject3D* second = animated();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  int const walk = first->GetAnimationID("walk");
  float const length = first->GetAnimationLength(walk);
  ASSERT_GT(length, 0.0f);
  // The expected time is worked out here in float, step by step. The checks compare exactly, so
  // the playback must multiply, add and wrap in this same order; summing the steps first and
  // multiplying afterwards could round differently.
  struct st_Reference {
    float time = 0.0f;
    float speed = 1.0f;
  } one, two;
  auto advance = [length](i_AnimatedObject3D* object, st_Reference& reference, float step,
                          int count) {
    for (int i = 0; i < count; ++i) {
      object->Advance(step);
      reference.time += step * reference.speed;
      // Whole lengths are taken off and the rest is kept: at a length of 1.25, a time of 1.4 goes
      // on from 0.15.
      if (reference.time >= length)
        reference.time -= length * static_cast<int>(reference.time / length);
    }
  };

  ASSERT_TRUE(first->PlayAnimation(walk, 0, 2, 0.25f));
  // Seven steps at speed 1 reach 0.7. At speed 0.7, five more reach 1.05, and the three steps of
  // 0.25 add 0.175 each: 1.225, then 1.4, which wraps to 0.15, then 0.325.
  advance(first, one, 0.1f, 7);
  first->SetLayerSpeed(0, 0.7f);
  one.speed = 0.7f;
  advance(first, one, 0.1f, 5);
  advance(first, one, 0.25f, 3);
  EXPECT_EQ(first->GetPlaybackTime(), one.time) << "wrapped once, at two speeds";
  // The second argument sets the speed anew and is not multiplied with the 0.7 from before: four
  // steps of 0.15 lead from 0.325 to 0.925.
  first->SetLoop(2, 1.5f);
  one.speed = 1.5f;
  advance(first, one, 0.1f, 4);
  EXPECT_EQ(first->GetPlaybackTime(), one.time);

  advance(first, one, 0.1f, 2);
  EXPECT_TRUE(first->StopAnimation(walk, 0.0f));
  // Made on the object alone and not on the reference, which stays at about 1.225. The stopped
  // animation must ignore this step.
  first->Advance(0.1f);
  EXPECT_EQ(first->GetPlaybackTime(), one.time) << "made up to the stop, no further";

  ASSERT_TRUE(second->PlayAnimation(walk, 0, 2, 0.25f));
  advance(second, two, 0.1f, 9);
  ASSERT_TRUE(first->PlayAnimation(walk, 0, 2, 0.25f));
  // Puts the first object at a time of its own, 0.5, so that the copy has something to replace.
  // Afterwards it must read the other's 0.9.
  first->Advance(0.5f);
  first->CopyAnimationState(second);
  EXPECT_EQ(first->GetPlaybackTime(), two.time) << "the copy takes the other's made advances";
  EXPECT_EQ(first->GetCurrentAnimation(), walk);

  // Moves the time away from its copied value; starting the same animation again must still begin
  // at 0.
  first->Advance(0.3f);
  ASSERT_TRUE(first->PlayAnimation(walk, 0, 2, 0.25f));
  EXPECT_EQ(first->GetPlaybackTime(), 0.0f);
}

TEST_F(RendererFixture, MaterialsAndTranslatorCallbacks) {
  cl_SmartPointer<i_Object3D> model = m_spWorld->LoadModel("Models/Box.nif");
  // Null asks for the first material of the model. A name is matched without regard to case, as
  // the next lookup shows.
  i_Material3D* first = model->GetMaterial(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetMaterialName(), "BUILDING_COLOR");
  i_Material3D* standard = model->GetMaterial("building_std");
  ASSERT_NE(standard, nullptr);
  EXPECT_STREQ(standard->GetTechnique(), "TexBlend");
  // The size given for a material's constant counts floats: 2 covers both numbers, and the second
  // one is read back to prove it.
  float shift[2] = {0.25f, 0.5f}, read[2] = {0, 0};
  standard->SetShaderConstant("MapUVShift", 2, shift);
  ASSERT_TRUE(standard->GetShaderConstant("MapUVShift", 2, read));
  EXPECT_EQ(read[1], 0.5f);

  // Notes the materials it is shown. It returns false for the first one and is still called for
  // the second, so that result does not end the walk.
  struct cl_Translator : public i_MaterialTranslatorCB {
    std::vector<std::string> seen;
    bool Translate(i_TranslatedMaterial* material) override {
      seen.push_back(material->GetMaterialName());
      material->SetFeature1(1);
      return false;
    }
  } translator;
  // The callbacks run inside this call, one for each material in the descriptor's order, so the
  // list is complete when the call returns.
  model->GetInterface(&i_MaterialTranslator::m_cs, &translator);
  EXPECT_EQ(translator.seen, (std::vector<std::string>{"BUILDING_COLOR", "BUILDING_STD"}));
}

TEST_F(RendererFixture, TheGuiLayerIsComposedIntoTheFrame) {
  i_Layer2D* gui = m_spRenderer->CreateLayer2D();
  ASSERT_TRUE(m_spRenderer->AddLayer2D(gui));
  cl_SmartPointer<i_Texture> white = m_spRenderer->CreateTexture(2, 2, 3, nullptr, 0);
  white->FillColor(255, 255, 255, 255);
  i_ScreenTexture* back = gui->CreateScreenTexture();
  // Covers x from 10 to 110 and y from 10 to 60. The front picture lies wholly inside it, so (55,
  // 25) shows both, (20, 20) the back alone and (5, 5) neither.
  back->SetRect(10, 10, 100, 50, 0);
  back->SetTexture(white);
  float red[4] = {1, 0, 0, 1};
  back->SetColor(red);
  back->SetDepth(200.0f);
  back->Update();
  i_ScreenTexture* front = gui->CreateScreenTexture();
  front->SetRect(50, 20, 10, 10, 0);
  float halfBlue[4] = {0, 0, 1, 0.5f};
  front->SetColor(halfBlue);
  front->SetDepth(100.0f);  // lower depth: drawn later, so in front
  // The front picture is added first, so that only the depths can put it in front.
  gui->AddObject(front);
  gui->AddObject(back);

  m_spCamera->SetupFrame(0.0f, 0.1f, true);
  m_spCamera->RenderFrame(0.0f, 0.1f, 0);
  // Takes the frame that RenderFrame has just composed, so both frame calls have to come before
  // it.
  cl_SmartPointer<i_Texture> shot = m_spRenderer->CaptureScreen();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->GetBytesPerPixel(), 4);
  unsigned char const* pixels = shot->GetPixels();
  // Rows are 800 pixels of 4 bytes without padding: pixel (20, 20) starts at byte (20 x 800 + 20)
  // x 4 = 64080.
  auto at = [&](int x, int y) { return pixels + (y * 800 + x) * 4; };  // B, G, R, X
  EXPECT_EQ(at(20, 20)[2], 255);
  EXPECT_EQ(at(20, 20)[0], 0);
  // Half of the red below remains and half of the blue is added: 255 x 0.5 = 127.5, rounded to 128
  // in both channels.
  EXPECT_EQ(at(55, 25)[2], 128);  // half blue over red
  EXPECT_EQ(at(55, 25)[0], 128);
  EXPECT_EQ(at(5, 5)[2], 0);
  // Closes the access that GetPixels opened; Unlock on a texture that is not locked is refused.
  shot->Unlock(1);

  EXPECT_TRUE(m_spRenderer->SaveScreenShot("shots/Shot0001.bmp"));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "shots" / "Shot0001.bmp"));
  EXPECT_TRUE(m_spRenderer->SaveScreenShot("shots/Shot0002.png"));
  // Reads back the picture just written, under another case of its name. A third spelling must
  // then give the same texture object and not load the file again.
  cl_SmartPointer<i_Texture> reread = m_spRenderer->LoadTexture("SHOTS/shot0002.png", 0);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->GetWidth(), 800);
  EXPECT_EQ(m_spRenderer->LoadTexture("shots/shot0002.PNG", 0), reread.Get());  // cached

  EXPECT_TRUE(m_spRenderer->RemoveLayer2D(gui));
  EXPECT_FALSE(m_spRenderer->RemoveLayer2D(gui));
  auto const& calls = yarvo::platform::renderer::testing::Calls();
  ASSERT_GE(calls.size(), 2u);
  // The frame is still the last entry, so capturing, saving, loading a texture and removing a
  // layer leave nothing in the record.
  EXPECT_EQ(calls.back().m_Kind, yarvo::platform::renderer::testing::EN_CALL_RENDER_FRAME);
  EXPECT_EQ(calls.back().m_Name, "MainCam");
}

// A removed element leaves its slot free, and the next element takes the lowest free slot, so
// that the indices the GUI keeps for its quads stay valid.
TEST_F(RendererFixture, ElementsTakeTheLowestFreeSlot) {
  cl_SmartPointer<i_Layer2D> gui = m_spRenderer->CreateLayer2D();
  cl_SmartPointer<i_ScreenElementTexture> text = gui->CreateScreenElementTexture();
  ASSERT_TRUE(text);
  auto add = [&] { return text->AddElement(0, 0, 1, 1, 0, 0, 1, 1, nullptr); };
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(add(), 1);
  EXPECT_EQ(add(), 2);
  // Slot 1 stays in use while 2 and 0 become free. The next elements get 0, then 2, and with no
  // gap left the one after is appended as 3.
  EXPECT_TRUE(text->RemoveElement(2));
  EXPECT_TRUE(text->RemoveElement(0));
  EXPECT_FALSE(text->RemoveElement(0));
  EXPECT_EQ(text->GetElementCount(), 1);
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(add(), 2);
  EXPECT_EQ(add(), 3);
  // The count is of elements and not of slots: it was 1 after the removals, although slot 1 was
  // not the first one.
  EXPECT_EQ(text->GetElementCount(), 4);
}

// A link planted in the write root under a picture's name is replaced by the picture; the file
// it pointed to outside the root stays as it was.
TEST_F(RendererFixture, ATurnedPictureIsComposedTurnedAboutItsPivot) {
  cl_SmartPointer<i_Layer2D> gui = m_spRenderer->CreateLayer2D();
  ASSERT_TRUE(m_spRenderer->AddLayer2D(gui));
  cl_SmartPointer<i_ScreenTexture> bar = gui->CreateScreenTexture();
  // Without a texture the bar is drawn in its plain colour, here white.
  float const white[4] = {1, 1, 1, 1};
  bar->SetColor(white);
  ASSERT_TRUE(gui->AddObject(bar));
  // A 40 x 10 bar at (100, 100); a quarter turn stands it upright.
  struct st_Case {
    yarvo::drawcore::EN_2D_ROTATEMODE m_Mode;
    int m_X, m_Y;        // a pixel the turned bar covers and the unturned one does not
    int m_OffX, m_OffY;  // a pixel the unturned bar covers and the turned one does not
  } const cases[] = {
      {yarvo::drawcore::EN_2D_ROTATE_CENTRE, 120, 88, 102,
       104},  // about (120, 105): x 115-125, y 85-125
      {yarvo::drawcore::EN_2D_ROTATE_TOPLEFT, 95, 130, 120,
       105},  // about (100, 100): x 90-100, y 100-140
  };
  for (auto const& c : cases) {
    bar->SetRotateMode(c.m_Mode);
    // Screen elements take their angle in radians, hence the factor, while the rotation of 3D
    // objects is in degrees. A positive angle turns clockwise on the screen: about its top left
    // corner the bar ends up hanging down, at y from 100 to 140.
    bar->SetPosition(100, 100, 40, 10, 90.0f * 0.0174533f);
    bar->Update();
    m_spCamera->RenderFrame(0.0f, 0.1f, 0);
    cl_SmartPointer<i_Texture> shot = m_spRenderer->CaptureScreen();
    ASSERT_TRUE(shot);
    unsigned char const* pixels = shot->GetPixels();
    // One channel is enough, because the bar is white and the background black.
    auto at = [&](int x, int y) { return pixels[(y * 800 + x) * 4]; };
    EXPECT_EQ(at(c.m_X, c.m_Y), 255) << c.m_Mode;
    EXPECT_EQ(at(c.m_OffX, c.m_OffY), 0) << c.m_Mode;
    shot->Unlock(1);
  }
}

// A picture given by its four corners is composed as that quad, each corner with its own texture
// corner; SetRect makes it the box again. A half-transparent square blends once on its diagonal,
// where its two triangles meet.
TEST_F(RendererFixture, APictureGivenByItsCornersIsComposedAsItsQuad) {
  cl_SmartPointer<i_Layer2D> gui = m_spRenderer->CreateLayer2D();
  ASSERT_TRUE(m_spRenderer->AddLayer2D(gui));
  // Red top left, green top right, blue bottom right, white bottom left.
  unsigned char const quadrants[16] = {255, 0,   0,   255, 0, 255, 0,   255,
                                       255, 255, 255, 255, 0, 0,   255, 255};
  // Four pixels of four bytes make the 16 bytes given here, with the top row first.
  cl_SmartPointer<i_Texture> texture =
      m_spRenderer->CreateTexture(2, 2, 2, quadrants, sizeof quadrants);
  ASSERT_TRUE(texture);
  cl_SmartPointer<i_ScreenTexture> diamond = gui->CreateScreenTexture();
  diamond->SetTexture(texture);
  ASSERT_TRUE(gui->AddObject(diamond));
  // A diamond about (200, 200), its texture a quarter turned: the top takes the top right.
  diamond->SetCorners(200, 100, 300, 200, 200, 300, 100, 200);
  // One pair for each corner, in the order of SetCorners: the top takes (1, 0), which is green,
  // the right (1, 1) blue, the bottom (0, 1) white and the left (0, 0) red.
  diamond->SetTextureCorners(1, 0, 1, 1, 0, 1, 0, 0);
  diamond->Update();
  float x = 0, y = 0, w = 0, h = 0;
  // For a free quad GetRect gives the box around its corners: x and y both run from 100 to 300, so
  // it is 200 by 200.
  diamond->GetRect(x, y, w, h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({100, 100, 200, 200}))
      << "the box";

  // Renders a new frame on every call, so it shows the state of the last Update. Colours come back
  // as red, green, blue, the reverse of the byte order in the picture.
  auto shoot = [&](std::vector<std::pair<int, int>> const& points) {
    m_spCamera->RenderFrame(0.0f, 0.1f, 0);
    cl_SmartPointer<i_Texture> shot = m_spRenderer->CaptureScreen();
    std::vector<std::vector<int>> rgb;
    // An empty list differs from any expected one, so a failed capture fails the comparison and no
    // null picture is read.
    if (!shot) return rgb;
    unsigned char const* pixels = shot->GetPixels();
    for (auto [px, py] : points) {
      unsigned char const* p = pixels + (py * 800 + px) * 4;  // B, G, R, X
      rgb.push_back({p[2], p[1], p[0]});
    }
    shot->Unlock(1);
    return rgb;
  };
  using t_RGB = std::vector<int>;
  t_RGB const black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255},
      white{255, 255, 255};
  EXPECT_EQ(shoot({{110, 110}, {290, 290}, {200, 110}, {290, 200}, {200, 290}, {110, 200}}),
            (std::vector<t_RGB>{black, black, green, blue, white, red}))
      << "the box's corners stay empty; each tip shows its texture corner";

  diamond->SetRect(100, 100, 200, 200, 0.0f);
  // The texture was turned through its own corners, so it is set upright again separately from the
  // rectangle.
  diamond->SetTextureCoordinates(0, 0, 1, 1);
  diamond->Update();
  EXPECT_EQ(shoot({{110, 110}, {290, 110}, {290, 290}, {110, 290}}),
            (std::vector<t_RGB>{red, green, blue, white}))
      << "a rectangle again, its texture upright";

  float const halfWhite[4] = {1, 1, 1, 0.5f};
  diamond->SetTexture(nullptr);
  diamond->SetColor(halfWhite);
  diamond->Update();
  // Half white over black gives 128. A pixel drawn by both triangles would be blended twice and
  // come out near 191, so (150, 150), on the diagonal of the box, is the telling one.
  EXPECT_EQ(shoot({{150, 150}, {151, 150}, {150, 151}}),
            (std::vector<t_RGB>(3, t_RGB{128, 128, 128})))
      << "on the diagonal and beside it, blended once";
}

// Both ways of saving, screenshot and texture, are tried in both formats, each on a name that is
// already a symbolic link to a file outside the data folder. The picture must take the place of
// the link.
TEST_F(RendererFixture, PicturesNeverWriteThroughALink) {
  // Lies beside the data folder and not in it, so TearDown does not remove it and the test has to
  // do so itself.
  std::filesystem::path const outside = m_Root.string() + "-outside.txt";
  WriteFile(outside, "kept");
  char const* const names[] = {"Shot.bmp", "Shot.png", "Texture.bmp", "Texture.png"};
  std::filesystem::create_directories(m_Root / "shots");
  for (char const* name : names) std::filesystem::create_symlink(outside, m_Root / "shots" / name);

  EXPECT_TRUE(m_spRenderer->SaveScreenShot("shots/Shot.bmp"));
  // Another case of the folder and file name must still lead to the existing entry, the link
  // shots/Shot.png.
  EXPECT_TRUE(m_spRenderer->SaveScreenShot("SHOTS/shot.png"));
  cl_SmartPointer<i_Texture> texture = m_spRenderer->CreateTexture(3, 2, 3, nullptr, 0);
  EXPECT_TRUE(texture->SaveToFile("shots/Texture.bmp", 0));
  EXPECT_TRUE(texture->SaveToFile("shots/Texture.png", 0));

  // Had a save followed its link, this file would now hold picture data and not the text.
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  // Removed before the pictures are read back: a link left in place would now point to nothing, so
  // the loads below can only succeed on real files.
  std::filesystem::remove(outside);
  for (char const* name : names) {
    EXPECT_FALSE(std::filesystem::is_symlink(m_Root / "shots" / name)) << name;
    cl_SmartPointer<i_Texture> reread =
        m_spRenderer->LoadTexture((std::string("shots/") + name).c_str(), 0);
    ASSERT_TRUE(reread) << name;
    // Names that start with S are screenshots, as wide as the 800 pixel screen; the others come
    // from the texture of width 3.
    EXPECT_EQ(reread->GetWidth(), name[0] == 'S' ? 800 : 3) << name;
  }
}

TEST_F(RendererFixture, RenderTargetsAndPostEffects) {
  cl_SmartPointer<i_Camera3D> icons = m_spRenderer->CreateCamera();
  cl_SmartPointer<i_Texture> target = m_spRenderer->CreateTexture(64, 64, 5, nullptr, 0);
  // This camera draws into the texture and not onto the screen, so its viewport is set to the 64 x
  // 64 of the target.
  icons->SetRenderTarget(target);
  icons->SetViewport(0, 0, 64, 64);
  icons->SetupFrame(0, 0, true);
  icons->RenderFrame(0, 0, 4);
  unsigned char* pixels = target->GetPixels();
  EXPECT_EQ(pixels[3], 255);
  target->Unlock(1);
  target->Commit();

  cl_SmartPointer<i_PostEffect> bloom = m_spCamera->CreatePostEffect("cl_GBloomEffect", 0);
  ASSERT_TRUE(bloom);
  EXPECT_FALSE(m_spCamera->CreatePostEffect("cl_Sparkles", 0));
  m_spCamera->AddPostEffect(bloom, 0);
  EXPECT_EQ(m_spCamera->GetPostEffectCount(), 1u);
  // Ends because each removal shortens the list and the next effect moves to index 0. Once the
  // list is empty, index 0 gives null.
  while (m_spCamera->GetPostEffectCount() > 0)
    m_spCamera->RemovePostEffect(m_spCamera->GetPostEffect(0));
  EXPECT_EQ(m_spCamera->GetPostEffect(0), nullptr);

  // The buffer starts with 9s, so a value that is read must really have been written into it.
  float snow = 0.75f, building[4] = {1, 2, 3, 4}, read[4] = {9, 9, 9, 9};
  // Sizes here are in bytes: 4 for one float and 16 for four, unlike a material's shader
  // constants, which are counted in floats.
  m_spRenderer->SetGlobalShaderValue("SnowValue", 4, &snow);
  m_spRenderer->SetGlobalShaderValue("BuildingLight", 16, building);
  m_spRenderer->GetGlobalShaderValue("BuildingLight", 16, read);
  EXPECT_EQ(read[3], 4.0f);
  // A name that was never set writes 0 over the 1 left by the read before; it does not leave the
  // buffer alone.
  m_spRenderer->GetGlobalShaderValue("NeverSet", 4, read);
  EXPECT_EQ(read[0], 0.0f);

  // Gives a counted reference to the renderer's tree object. Letting go of it below must not end
  // the tree, since the plain pointer is used after that.
  cl_SmartPointer<cl_RootRef> trees = m_spRenderer->GetInterface(&i_Tree3D::m_cs, nullptr);
  auto* tree = ::yarvo::DynamicCast<i_Tree3D>(trees.Get());
  ASSERT_NE(tree, nullptr);
  trees = nullptr;  // the renderer keeps its own reference
  tree->SetSeasonTexture("textures/CompositeMap_w.dds");
  EXPECT_STREQ(tree->GetSeasonTexture(), "textures/CompositeMap_w.dds");
}

TEST_F(RendererFixture, LightsFogAndParticlesOfAScene) {
  i_Scene3D* scene = MakeTerrainScene();
  float sun[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  // Has a length of about 1.41 when it is given to the light and is normalised only for the
  // comparison, so CreateLight must accept a direction of any length.
  cl_Vector3 down(0, -1, 1);
  i_Light* light = scene->CreateLight(1, sun, &down);
  ASSERT_NE(light, nullptr);
  cl_Vector3 forward(0, 0, 1);
  cl_Matrix3x4 rotation;
  light->GetLightObject()->GetRotationMatrix(rotation);
  // A light shines along the +z axis of its object. Turned by the object's rotation, that axis
  // must become (0, -0.707, 0.707).
  cl_Vector3 along = rotation.TransformNoTranslate(forward);
  down.Normalize();
  ExpectNear(along, down);
  // A light can be made without a direction. Types 1 and 3 are made, while 2 is refused with null.
  EXPECT_EQ(scene->CreateLight(3, sun, nullptr)->GetLightType(), 3);
  EXPECT_EQ(scene->CreateLight(2, sun, nullptr), nullptr);

  i_Particle3D* splash =
      scene->StartParticle("particles/water_splash.nif", {1, 2, 3}, 2.0f, -1.0f, 1, true);
  ASSERT_NE(splash, nullptr);
  cl_Vector3 at;
  // The place given to StartParticle is found on the particle's object, from where it can be read
  // like that of any other object.
  splash->GetParticleObject()->GetPosition(at);
  ExpectNear(at, {1, 2, 3});
  EXPECT_TRUE(scene->StopParticle(splash));
  float fog[3] = {0.5f, 0.5f, 0.5f};
  scene->SetFog(true, fog, 100.0f, 10000.0f, 0.1f);
  // Effects are chosen by their interface class and taken out through the scene that made them.
  i_Effect3D* water = scene->CreateEffect(&i_ProjectedWaterPlane::m_cs, 0);
  ASSERT_NE(water, nullptr);
  EXPECT_TRUE(scene->RemoveEffect(water));
}

// A long game draws millions of frames: the record keeps only its newest calls, every one of them
// and in call order, so that what a test reads after a few frames is whole.
TEST_F(RendererFixture, TheRecordKeepsItsNewestCallsInOrder) {
  namespace record = yarvo::platform::renderer::testing;
  record::ClearCalls();
  // 2 x 16384 + 5 = 32773 calls fill the record several times over, so old entries must have been
  // dropped more than once.
  size_t const total = 2 * record::kRecordLimit + 5;
  // The far distance numbers the calls. It starts at 2, beyond the near distance of 1, so no call
  // is refused, and whole numbers of this size are exact in a float.
  for (size_t i = 0; i < total; ++i)
    ASSERT_TRUE(m_spCamera->SetClipRange(1.0f, 2.0f + static_cast<float>(i)));
  auto const& calls = record::Calls();
  ASSERT_LE(calls.size(), record::kRecordLimit);
  // Dropping the oldest quarter leaves 12288 entries, so a record that had fallen below half its
  // limit would have lost more than it should.
  ASSERT_GE(calls.size(), record::kRecordLimit / 2);
  // The number of the oldest call still held. With 12288 entries it would be 32773 - 12288 =
  // 20485, and the first far distance 20487; a gap or a swap after it breaks the run.
  size_t const first = total - calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].m_Kind, record::EN_CALL_SET_CLIP_RANGE);
    ASSERT_EQ(calls[i].m_Args[1], 2.0 + static_cast<double>(first + i)) << i;
  }
  record::ClearCalls();
  EXPECT_TRUE(record::Calls().empty());
}

TEST_F(RendererFixture, DebugLinesAreKeptByHandleUntilRemoved) {
  i_Scene3D* scene = MakeTerrainScene();
  float const green[4] = {0, 1, 0, 1};
  int const first = scene->AddDebugLine({0, 1, 2}, {3, 4, 5}, green);
  int const second = scene->AddDebugLine({6, 7, 8}, {9, 10, 11}, green);
  // Handles count up from 1, which leaves 0 free as the answer for a line that was refused.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // Lines without a colour or with an end that is no number are not drawn.
  EXPECT_EQ(scene->AddDebugLine({0, 0, 0}, {1, 1, 1}, nullptr), 0);
  EXPECT_EQ(scene->AddDebugLine({0, 0, 0}, {std::nanf(""), 1, 1}, green), 0);
  EXPECT_TRUE(scene->RemoveDebugLine(first));
  // A handle is good for one removal, and 0 never names a line.
  EXPECT_FALSE(scene->RemoveDebugLine(first));
  EXPECT_FALSE(scene->RemoveDebugLine(0));
  // A copy of the lines as they are now; the first one is gone and the refused ones never came in.
  auto const lines = platform::renderer::testing::DebugLines(scene);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].m_Handle, second);
  EXPECT_EQ(lines[0].m_Start, cl_Vector3(6, 7, 8));
  EXPECT_EQ(lines[0].m_End, cl_Vector3(9, 10, 11));
  EXPECT_EQ(lines[0].m_Colour, services::cl_RGBA(0, 1, 0, 1));
  // A handle is never given twice.
  EXPECT_EQ(scene->AddDebugLine({0, 1, 2}, {3, 4, 5}, green), 3);
}
