// The probe game and the module fixture, compiled once for every test program that uses them.
#include "ModuleFixture.h"

namespace moduletest {

bool Logged(services::cl_LogCapture const& log, char const* part) {
  // Plain substring search, case-sensitive, that stops at the first match.
  for (auto const& record : log.GetRecords())
    if (record.m_Text.find(part) != std::string::npos) return true;
  return false;
}

cl_ProbeGame::cl_ProbeGame() : i_Game(false) {
  // The dispatcher belongs to this game alone. Init here is paired with Exit in the destructor,
  // whose body runs before the smart pointer member lets the dispatcher go.
  m_spDispatcher = new cl_EventDispatcher();
  m_spDispatcher->Init();
}
cl_ProbeGame::~cl_ProbeGame() { m_spDispatcher->Exit(); }
bool cl_ProbeGame::InitGameSpecific() { return true; }
bool cl_ProbeGame::ExitGameSpecific() { return true; }
bool cl_ProbeGame::RegisterEventReceiver(cl_GameModule& module, int eventType, int priority) {
  return m_spDispatcher->RegisterEventReceiver(module, eventType, priority);
}
bool cl_ProbeGame::UnregisterEventReceiver(cl_GameModule& module, int eventType) {
  return m_spDispatcher->UnregisterEventReceiver(module, eventType);
}
bool cl_ProbeGame::DispatchEvent(i_GameEvent& event) {
  // Recorded before it is passed on, so the list also holds events the dispatcher turns down. The
  // smart pointer keeps the event alive for the test to inspect after delivery.
  m_Events.push_back(&event);
  return m_spDispatcher->DispatchEvent(event);
}
bool cl_ProbeGame::DispatchCommand(cl_Command& command) {
  // Commands are kept but not handed to any module, and the answer is true whatever the command
  // is.
  m_Commands.push_back(&command);
  return true;
}
float cl_ProbeGame::GetSettingFloat(char const* section, char const* key, float def) {
  float value = def;
  // The condition covers the whole && expression: def comes back when the section is missing and
  // also when the section exists but GetValueFloat fails for the key.
  return Setting(section, key) && Setting(section, key)->GetValueFloat(key, value) ? value : def;
}
int cl_ProbeGame::GetSettingInt(char const* section, char const* key, int def) {
  int value = def;
  return Setting(section, key) && Setting(section, key)->GetValueInt(key, value) ? value : def;
}
void cl_ProbeGame::SetSettingFloat(char const* section, char const* key, float value) {
  MakeSection(section)->SetValueFloat(key, value);
}
void cl_ProbeGame::SetSettingInt(char const* section, char const* key, int value) {
  MakeSection(section)->SetValueInt(key, value);
}
char const* cl_ProbeGame::GetSettingString(char const* section, char const* key, char const* def) {
  kernel::cl_CoreNode* node = Setting(section, key);
  // Setting finds the section without looking at the key, so the property has to be checked before
  // its string is read. A null string also falls back to def.
  char const* value = node && node->GetProperty(key) ? node->GetValueString(key) : nullptr;
  return value ? value : def;
}
void cl_ProbeGame::SetSettingString(char const* section, char const* key, char const* value) {
  MakeSection(section)->SetValueString(key, value);
}
// No main loop drains the queue, so a test must call this before it looks at what receivers did.
void cl_ProbeGame::Deliver() { m_spDispatcher->DispatchEvents(); }

// The key is ignored: a node comes back for a known section even if the key was never set. Names
// must match exactly, and unnamed nodes are skipped because std::string cannot be built from null.
kernel::cl_CoreNode* cl_ProbeGame::Setting(char const* section, char const*) {
  for (auto& held : m_Sections)
    if (held->GetName() && std::string(held->GetName()) == section) return held;
  return nullptr;
}
kernel::cl_CoreNode* cl_ProbeGame::MakeSection(char const* section) {
  // An existing section is reused, so values set one after another gather on one node. The ignored
  // key may therefore be null.
  if (kernel::cl_CoreNode* node = Setting(section, nullptr)) return node;
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
  node->SetName(section);
  m_Sections.push_back(node);
  // The raw pointer stays valid after the local smart pointer goes, because m_Sections holds the
  // node for as long as the game lives.
  return node;
}

void ModuleFixture::SetUp() {
  // Process id and test name keep test programs that run at the same time out of each other's
  // directories.
  m_Root = std::filesystem::temp_directory_path() /
           ("orvelii-module-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Leftovers of an earlier run that had the same process id would otherwise be seen as data.
  std::filesystem::remove_all(m_Root);
  std::filesystem::create_directories(m_Root / "data");
  std::filesystem::create_directories(m_Root / "user");
  // Drops any file system an earlier test left behind, so that GetInstance starts from a new one
  // with these roots.
  services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
      (m_Root / "data").c_str(), (m_Root / "user").c_str(), (m_Root / "data").c_str()));
  m_spGame = new cl_ProbeGame();
  ASSERT_TRUE(m_GameNode.Register(*m_spGame));
}

void ModuleFixture::TearDown() {
  // Counting down keeps the remaining indices valid while detaching shrinks the list.
  for (int i = m_spGame->GetModuleCount() - 1; i >= 0; --i) {
    if (cl_GameModule* module = m_spGame->GetModuleAt(i)) m_spGame->DetachModule(module->GetName());
  }
  // The game leaves the node tree before its last fixture reference is dropped. The directories
  // are removed at the very end, once the database and file system that use them are gone.
  m_GameNode.Unregister();
  m_spGame = nullptr;
  StopRenderer();
  DropDatabase();
  services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(m_Root);
}

void ModuleFixture::StartRenderer() {
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
  // A failed ASSERT leaves just this function; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_TRUE(m_pRenderer);
  ASSERT_TRUE(m_pRenderer->Init(1024, 768, 2, false, "1", 0));
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pRenderer, "\\Renderer"));
  m_spCamera = m_pRenderer->CreateCamera();
  ASSERT_TRUE(m_spCamera);
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
  // Comes last so that calls made during setup do not show up in CountCalls.
  platform::renderer::testing::ClearCalls();
}

services::cl_Database* ModuleFixture::MakeDatabase(std::string const& sql) {
  std::vector<unsigned char> bytes;
  // EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_TRUE(services::BuildDatabaseFile({{"fixture.sql", sql}}, bytes));
  std::filesystem::create_directories(m_Root / "data" / "db");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Import reads it.
  std::ofstream(m_Root / "data" / "db" / "tables.dbt", std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  services::cl_Database* database = services::cl_Database::Create();
  EXPECT_TRUE(database->Import("db/tables.dbt"));
  kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
  return database;
}

void ModuleFixture::DropDatabase() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // The node exists only if a test made a database, and TearDown calls this in either case. The
  // node goes first, so the tree does not name a destroyed database.
  if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
  services::cl_Database::DestroyInstance();
}

void ModuleFixture::StopRenderer() {
  if (!m_pRenderer) return;
  // Reverse of StartRenderer: the camera's node lies below the renderer's, and the camera is
  // released before the renderer is destroyed.
  kernel::cl_Core::GetInstance()->UnregisterNode(*m_spCamera);
  kernel::cl_Core::GetInstance()->UnregisterNode(*m_pRenderer);
  m_spCamera = nullptr;
  drawcore::i_Renderer3D::DestroyRenderer3D();
  // Null makes a second call return at once, so a test may stop the renderer itself before
  // TearDown does.
  m_pRenderer = nullptr;
}

int ModuleFixture::CountCalls(platform::renderer::testing::en_Call kind) {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (auto const& call : platform::renderer::testing::Calls()) n += call.m_Kind == kind;
  return n;
}

}  // namespace moduletest
