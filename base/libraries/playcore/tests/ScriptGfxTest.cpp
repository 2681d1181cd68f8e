// The graphics script functions reach the run context's animation with the arguments the script
// gave; a context without one gets a "cl_Animation" made by the world on first need.
#include <sstream>

#include "ScriptBindingFixture.h"

namespace bindingtest {

namespace {

// Says yes to everything and writes down each call: "<operation> <arguments>".
class cl_RecordingAnimation : public cl_Animation {
 public:
  std::vector<std::string> m_Calls;

  // Starts with the operation and puts one space before each argument, so a call without arguments
  // leaves the bare name, as in "DetachAllObjects". Default stream formatting decides the expected
  // texts: a bool prints as 0 or 1, and a float drops trailing zeros, so 2.5f gives "2.5" and 3.0f
  // gives "3".
  template <class... T>
  void Note(char const* operation, T const&... arguments) {
    std::ostringstream line;
    line << operation;
    ((line << ' ' << arguments), ...);
    m_Calls.push_back(line.str());
  }
  // Nodes go through here before Note, because a streamed node pointer would print an address that
  // differs from run to run. A null node is written as "null".
  static char const* Name(cl_CoreNode* node) { return node ? node->GetName(false) : "null"; }

  // Note returns nothing, so the comma operator records the call first and then yields the value
  // to return. The overrides below use the same form.
  bool StopParticle(char const* name) override { return Note("StopParticle", name), true; }
  bool AttachObjectByID(char const* name, int id) override {
    return Note("AttachObjectByID", name, id), true;
  }
  bool SetPosition(cl_CoreNode* n, float x, float y, float z, bool a, bool w) override {
    return Note("SetPosition", Name(n), x, y, z, a, w), true;
  }
  bool SetPositionTo(cl_CoreNode* n, cl_CoreNode* t) override {
    return Note("SetPositionTo", Name(n), Name(t)), true;
  }
  bool DropToFloor(cl_CoreNode* n) override { return Note("DropToFloor", Name(n)), true; }
  bool SetRotation(cl_CoreNode* n, float x, float y, float z, bool a) override {
    return Note("SetRotation", Name(n), x, y, z, a), true;
  }
  bool SetRotationTo(cl_CoreNode* n, cl_CoreNode* t) override {
    return Note("SetRotationTo", Name(n), Name(t)), true;
  }
  bool Move(cl_CoreNode* n, float x, float y, float z, float s, bool w) override {
    return Note("Move", Name(n), x, y, z, s, w), true;
  }
  bool MoveToPosition(cl_CoreNode* n, int x, int y, int z, float d, bool a) override {
    return Note("MoveToPosition", Name(n), x, y, z, d, a), true;
  }
  bool MoveTo(cl_CoreNode* n, cl_CoreNode* t, float d) override {
    return Note("MoveTo", Name(n), Name(t), d), true;
  }
  bool Rotate(cl_CoreNode* n, float x, float y, float z, float s, bool w) override {
    return Note("Rotate", Name(n), x, y, z, s, w), true;
  }
  // The angles are whole numbers here and are noted as they arrive, so 370, -30 and 720 show up
  // unwrapped in the expected list.
  bool RotateToAngle(cl_CoreNode* n, int x, int y, int z, float d, bool a) override {
    return Note("RotateToAngle", Name(n), x, y, z, d, a), true;
  }
  bool RotateTo(cl_CoreNode* n, cl_CoreNode* t, float d) override {
    return Note("RotateTo", Name(n), Name(t), d), true;
  }
  int GetHeight(cl_CoreNode* n) override { return Note("GetHeight", Name(n)), 42; }
  bool DetachAllObjects() override { return Note("DetachAllObjects"), true; }
  bool Scale(cl_CoreNode* n, float f) override { return Note("Scale", Name(n), f), true; }
  bool IsMoving(cl_CoreNode* n) override { return Note("IsMoving", Name(n)), true; }
};

}  // namespace

TEST_F(ScriptBindingTest, GraphicsFunctionsReachTheAnimation) {
  RunInGame([](cl_TestGame&) {
    cl_SmartPointer<cl_RecordingAnimation> animation = new cl_RecordingAnimation();
    // Set before the script runs, so that its calls find this recorder and no animation has to be
    // made.
    Scene().m_spContext->SetGfx(animation);
    EXPECT_EQ(RunCases("Test/Binding/Gfx.lua", Scene().m_spContext), "");
    // Compares the whole list, so a missing, extra or reordered call fails as well as a wrong
    // argument. The two SetPosition rows differ only in the flag before the last, 0 and then 1.
    EXPECT_EQ(
        animation->m_Calls,
        (std::vector<std::string>{
            "StopParticle Smoke", "AttachObjectByID Hat 7", "SetPosition Other 1 2 3 0 1",
            "SetPosition Other 1 2 3 1 1", "SetPositionTo Owner Other", "DropToFloor Other",
            "SetRotation Other 10 20 30 0", "SetRotationTo Other Owner", "Move Other 1 0 0 2.5 1",
            "MoveToPosition Other 1 2 3 4 1", "MoveTo Other Owner 2", "Rotate Other 0 1 0 90 0",
            "RotateToAngle Other 370 -30 720 2 1", "RotateTo Other Owner 1", "GetHeight Other",
            "Scale Other 0.5", "IsMoving Other", "DetachAllObjects"}));
    Scene().m_spContext->SetGfx(nullptr);
  });
}

TEST_F(ScriptBindingTest, TheFirstGraphicsCallMakesTheAnimation) {
  RunInGame([](cl_TestGame&) {
    EXPECT_EQ(RunCases("Test/Binding/GfxMade.lua", Scene().m_spContext), "");
    cl_Animation* animation = Scene().m_spContext->GetGfx();
    // A failure here returns from this lambda only; RunInGame still drops the scene and quits the
    // game.
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->GetWorld(), Scene().m_spWorld.Get());
  });
}

}  // namespace bindingtest
