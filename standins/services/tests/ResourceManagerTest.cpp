// Resources are found in their class's folder (the language folder first), shared while held,
// kept loaded up to the cache budget and reloaded when their file changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kernel/String.h"
#include "TestFiles.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::services;
using kernel::cl_String;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

// Drives the resource manager over a scratch folder tree with a resource class that just stores
// the text it is given. The manager finds the file for a class name and has the object fill or
// clean its buffer; these two counters record those calls, so a test can tell a shared or kept
// object from a reload. SetUp writes the files, starts the file system and then the manager, and
// zeroes the counters; TearDown takes them down in reverse.
int g_Made = 0;
int g_Cleaned = 0;

// Keeps the file's text; a file holding "bad" does not decode.
class cl_TestResource : public i_Resource {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TestResource"; }
  // The return value is the size charged to this object, so "door" gives the 4 that GetBufferSize
  // reports. Returning 0 means the data did not decode, and FillBuffer then fails.
  int MakeBuffer(unsigned char* data, int size, cl_String& name) override {
    ++g_Made;
    m_Text.assign(reinterpret_cast<char*>(data), static_cast<std::size_t>(size));
    m_Name = name;
    return m_Text == "bad" ? 0 : size;
  }
  bool CleanBuffer() override {
    ++g_Cleaned;
    m_Text.clear();
    return true;
  }
  std::string m_Text;
  std::string m_Name;
};
YARVO_IMPLEMENT_CLASS(cl_TestResource, i_Resource, 0)

cl_TestResource* AsTest(cl_SmartPointer<i_Resource> const& resource) {
  // The cast is unchecked. It holds because the resources passed in were all created as
  // cl_TestResource.
  return static_cast<cl_TestResource*>(resource.Get());
}

class ResourceManager : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Top = FreshFolder("orvelii-resources");
    WriteFile(m_Top / "SFX/Door.wav", "door");
    WriteFile(m_Top / "sfx2/German/Hello.wav", "hallo");
    WriteFile(m_Top / "sfx2/Hello.wav", "hello");
    WriteFile(m_Top / "sfx2/Only.wav", "only");
    WriteFile(m_Top / "Text/Menu.txt", "menu");
    WriteFile(m_Top / "Text/Broken.txt", "bad");
    ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(m_Top.c_str(), m_Top.c_str(), m_Top.c_str()));
    m_Manager = cl_ResourceManager::GetInstance();
    // A budget of 1000 has room for all these files of a few bytes, so nothing is evicted until a
    // test lowers it.
    ASSERT_TRUE(m_Manager->Init("", 1000, 1 << 20, true));
    g_Made = g_Cleaned = 0;
  }
  void TearDown() override {
    cl_ResourceManager::DestroyInstance();
    cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Top);
  }

  fs::path m_Top;
  cl_ResourceManager* m_Manager = nullptr;
};

TEST_F(ResourceManager, OneObjectPerClassAndFile) {
  EXPECT_FALSE(m_Manager->RegisterResourceClass("cl_MemStream", "/sfx", false));
  EXPECT_FALSE(m_Manager->RegisterResourceClass("i_Resource", "/sfx", false)) << "abstract";
  EXPECT_FALSE(m_Manager->RegisterResourceClass("cl_Nothing", "/sfx", false));
  ASSERT_TRUE(m_Manager->RegisterResourceClass("cl_TestResource", "/sfx", true));

  // Letter case, slash direction and a repeated class folder make no difference: both names lead
  // to SFX/Door.wav, so the second call returns the first object.
  cl_SmartPointer<i_Resource> a = m_Manager->CreateResource("cl_TestResource", "door.WAV", false);
  cl_SmartPointer<i_Resource> b =
      m_Manager->CreateResource("cl_TestResource", "Sfx\\Door.wav", false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_FALSE(a->HasData()) << "not loaded until asked";
  EXPECT_TRUE(a->FillBuffer());
  EXPECT_TRUE(b->FillBuffer());
  EXPECT_EQ(g_Made, 1);
  EXPECT_EQ(AsTest(a)->m_Text, "door");
  EXPECT_EQ(a->GetBufferSize(), 4);
  a->Free();
  EXPECT_EQ(g_Cleaned, 1);
  EXPECT_FALSE(a->HasData());

  EXPECT_FALSE(m_Manager->CreateResource("cl_TestResource", "none.wav", false));
  // Text/Menu.txt does exist, so the null result comes from climbing out of the class folder, not
  // from a missing file.
  EXPECT_FALSE(m_Manager->CreateResource("cl_TestResource", "../Text/Menu.txt", false));
  EXPECT_FALSE(m_Manager->CreateResource("cl_Other", "door.wav", false));
}

TEST_F(ResourceManager, LanguageFolderFirstAndExtensionFilters) {
  ASSERT_TRUE(m_Manager->RegisterResourceClass("cl_TestResource", "sfx2", true));
  m_Manager->SetLanguage("German");
  EXPECT_STREQ(m_Manager->GetLanguage(), "german");
  // A refused name leaves the earlier language in force.
  m_Manager->SetLanguage("../x");
  EXPECT_STREQ(m_Manager->GetLanguage(), "german");

  struct st_Case {
    char const* file;
    char const* text;  // null: no resource
  } const cases[] = {{"hello.wav", "hallo"}, {"only.wav", "only"}, {"none.wav", nullptr}};
  // hello.wav is in both folders, so "hallo" shows that the German one wins. only.wav is just in
  // the base folder and is found by falling back to it.
  for (st_Case const& c : cases) {
    cl_SmartPointer<i_Resource> r = m_Manager->CreateResource("cl_TestResource", c.file, true);
    EXPECT_EQ(static_cast<bool>(r), c.text != nullptr) << c.file;
    if (r) {
      EXPECT_EQ(AsTest(r)->m_Text, c.text) << c.file;
    }
  }

  cl_String name;
  EXPECT_TRUE(m_Manager->BuildLocalizedFilenameNoClass("/sfx2", "Hello.wav", name));
  // The caller's leading slash and spelling of the file name are kept, while the language appears
  // in its stored lower-case form.
  EXPECT_EQ(name, "/sfx2/german/Hello.wav");
  EXPECT_TRUE(m_Manager->BuildLocalizedFilenameNoClass("sfx2", "only.wav", name));
  EXPECT_EQ(name, "sfx2/only.wav");
  EXPECT_FALSE(m_Manager->BuildLocalizedFilenameNoClass("sfx2", "none.wav", name));
  EXPECT_STREQ(m_Manager->GetRootDir(), m_Top.c_str());

  // A filter that starts with a dot selects by extension, so names are now given from the top
  // folder. It takes the place of the sfx2 filter, which is why sfx2/only.wav is no longer
  // accepted below.
  ASSERT_TRUE(m_Manager->RegisterResourceClass("cl_TestResource", ".txt", false));
  cl_SmartPointer<i_Resource> menu =
      m_Manager->CreateResource("cl_TestResource", "text/menu.TXT", true);
  ASSERT_TRUE(menu);
  EXPECT_EQ(AsTest(menu)->m_Name, "text/menu.TXT");
  EXPECT_FALSE(m_Manager->CreateResource("cl_TestResource", "sfx2/only.wav", false));
  cl_SmartPointer<i_Resource> broken =
      m_Manager->CreateResource("cl_TestResource", "Text/Broken.txt", false);
  // Creating without loading needs only the file to be there; the bad content shows up when the
  // buffer is filled.
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->FillBuffer());
}

TEST_F(ResourceManager, UnheldResourcesStayLoadedWithinTheBudget) {
  ASSERT_TRUE(m_Manager->RegisterResourceClass("cl_TestResource", "sfx2", false));
  // The temporary smart pointer is gone after this statement, so nobody holds the object. The raw
  // pointer serves only as an address to compare and must not be dereferenced.
  i_Resource* first = m_Manager->CreateResource("cl_TestResource", "hello.wav", true).Get();
  EXPECT_EQ(m_Manager->CreateResource("cl_TestResource", "hello.wav", true).Get(), first);
  EXPECT_EQ(g_Made, 1) << "kept loaded while nobody held it";

  // "hello" takes 5 and "only" takes 4, so a budget of 4 can keep just the second. The class
  // registration survives this second Init.
  m_Manager->Init("", 4, 0, false);  // room for "only" but not for both
  m_Manager->CreateResource("cl_TestResource", "only.wav", true);
  EXPECT_EQ(g_Cleaned, 1) << "the older one was evicted";
  m_Manager->CreateResource("cl_TestResource", "only.wav", true);
  // One load for each of the two files; the last request reused the kept object.
  EXPECT_EQ(g_Made, 2);
}

TEST_F(ResourceManager, ChangedFilesAreReloaded) {
  ASSERT_TRUE(m_Manager->RegisterResourceClass("cl_TestResource", "/sfx", false));
  cl_SmartPointer<i_Resource> door = m_Manager->CreateResource("cl_TestResource", "door.wav", true);
  m_Manager->UpdateFrame(4);
  EXPECT_EQ(g_Made, 1);
  WriteFile(m_Top / "SFX/Door.wav", "creak");
  // The time is moved an hour ahead so that the change is seen even if both writes fall within one
  // tick of the file clock.
  fs::last_write_time(m_Top / "SFX/Door.wav",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_TRUE(door->CheckUpdate());
  m_Manager->UpdateFrame(1);
  // The held object itself receives the new text, so pointers taken before the change remain
  // usable.
  EXPECT_EQ(AsTest(door)->m_Text, "creak");
  EXPECT_FALSE(door->CheckUpdate());
}

}  // namespace
