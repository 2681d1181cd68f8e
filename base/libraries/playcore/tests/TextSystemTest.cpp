// The text system over a small "Text" table: labels and their variants, the tags "@L", "@S" and
// "@T", variants chosen from the world's seed and time (or the presentation generator without a
// world), keys matched by hash, text objects made through a parser and their saved form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/SimWorld.h"
#include "playcore/TextLabel.h"
#include "playcore/TextSystem.h"
#include "playcore/WinLabel.h"
#include "playcore/Window.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/ResourceManager.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_String;
using yarvo::kernel::cl_UnicodeString;
using yarvo::services::cl_Variant;

namespace {

// A text object that records nothing but what the text system sets.
class cl_TestTextObject : public i_TextObject {
  // Pairs with YARVO_IMPLEMENT_CLASS below. The saved-form test writes an object of this class to
  // a stream and casts what it reads back to this type.
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TestTextObject"; }
  char const* NameOfBaseClass() const override { return "i_TextObject"; }
  bool FormatTextLabel(cl_WinLabel&) override { return true; }
};
YARVO_IMPLEMENT_CLASS(cl_TestTextObject, i_TextObject, 0)

// Brackets the text and answers an object, or null when told to.
class cl_TestParser : public i_TextSystemParser {
 public:
  // The call is recorded before the failure check, so refused calls appear in m_Calls as well.
  // Each record has one place per flag, with "-" for a flag that is off: all three on gives "sfd",
  // the format pass alone "-f-". The text is changed in place, so "Hi" becomes "[Hi]" both in the
  // caller's string and in the object.
  cl_SmartPointer<i_TextObject> ParseText(cl_UnicodeString& text, bool substitute, bool format,
                                          bool direct, std::vector<cl_Variant>&) override {
    m_Calls.push_back(std::string(substitute ? "s" : "-") + (format ? "f" : "-") +
                      (direct ? "d" : "-"));
    // Returns before the text is touched, which is why the failing cases expect "Hello" and not
    // "[Hello]".
    if (m_Fail) return nullptr;
    text.Insert(0, u"[");
    text += "]";
    cl_SmartPointer<i_TextObject> object = new cl_TestTextObject();
    object->SetLocalizedText(text);
    return object;
  }
  bool m_Fail = false;
  std::vector<std::string> m_Calls;
};

// Makes Rand reachable.
class cl_TestTextSystem : public cl_TextSystem {
 public:
  using cl_TextSystem::Rand;
};

// The result is a std::string of its own, so it does not depend on the buffer that ToUtf8 handed
// out.
std::string Utf8(cl_UnicodeString const& text) { return text.ToUtf8().GetBuffer(); }

// Each row serves a case. GREETING is spelled in three letter cases that must become one key with
// variants 0 to 2; COUNT starts at 1 and so has no variant 0; LONELY has a single row numbered 4;
// ENGLISHONLY has no German text; the last row is a suffix without a key.
constexpr char const* kTable = R"(
CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT, german TEXT);
INSERT INTO Text VALUES (0, 'GREETING_+0', 'Hello', 'Hallo');
INSERT INTO Text VALUES (1, 'greeting_+1', 'Hi', 'Servus');
INSERT INTO Text VALUES (2, 'Greeting_+2', 'Hey', 'He');
INSERT INTO Text VALUES (3, 'COUNT_+1', 'one', 'eins');
INSERT INTO Text VALUES (4, 'COUNT_+2', 'two', 'zwei');
INSERT INTO Text VALUES (5, 'COUNT_+3', 'three', 'drei');
INSERT INTO Text VALUES (6, 'LONELY_+4', 'four', 'vier');
INSERT INTO Text VALUES (7, 'PLAIN', 'plain', 'schlicht');
INSERT INTO Text VALUES (8, 'EMPTY', '', '');
INSERT INTO Text VALUES (9, 'ENGLISHONLY', 'only', NULL);
INSERT INTO Text VALUES (10, '_+3', 'no key', 'kein');
)";

class TextSystemTest : public dbtest::DatabaseFixture {
 protected:
  // The text system is released first so that each test begins with a new instance. The settings
  // nodes are registered and the log attached before a test calls Init, because the tests set
  // switches on the GUI node for Init to find and look for messages that loading the table
  // produces.
  void SetUp() override {
    cl_TextSystem::ReleaseInstance();
    MakeDatabase(kTable);
    m_spSettings = new cl_CoreNode("Settings");
    m_spGui = new cl_CoreNode("GUI");
    m_spSettings->AddChild(*m_spGui);
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spSettings, "\\Settings");
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&m_Log);
  }
  // Undoes what outlives the fixture: the log's pointer to m_Log, the text system, the registered
  // nodes and the language. The nodes are looked up first because many tests register no world.
  // The language goes back to "english" since some tests leave it at "german", which would change
  // the texts that later tests read.
  void TearDown() override {
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&m_Log);
    cl_TextSystem::ReleaseInstance();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Settings", false)) core->UnregisterNode("\\Settings");
    if (core->FindNode("\\World", false)) core->UnregisterNode("\\World");
    yarvo::services::cl_ResourceManager::GetInstance()->SetLanguage("english");
    DatabaseFixture::TearDown();
  }

  // Uses EXPECT_TRUE because a gtest ASSERT returns without a value and cannot stand in a function
  // that returns one.
  cl_TextSystem* Init() {
    cl_TextSystem* texts = cl_TextSystem::GetInstance();
    EXPECT_TRUE(texts->Init(m_spParser));
    return texts;
  }

  struct st_Found {
    bool ok;
    std::string text;
    int index, maxIndex;
  };
  // The outputs start at "unset" and -9, values no lookup here produces, so a result shows which
  // of them FindText wrote. For an empty source it answers true and writes none of the three.
  st_Found Find(char const* source) {
    cl_UnicodeString text("unset");
    cl_String label;
    int index = -9, maxIndex = -9;
    bool const ok = cl_TextSystem::GetInstance()->FindText(text, label, source, index, maxIndex);
    return {ok, Utf8(text), index, maxIndex};
  }

  void RegisterWorld(cl_SimWorld& world) {
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(world, "\\World");
  }

  cl_SmartPointer<cl_TestParser> m_spParser = new cl_TestParser();
  cl_SmartPointer<cl_CoreNode> m_spSettings, m_spGui;
  yarvo::services::cl_LogCapture m_Log;
};

TEST_F(TextSystemTest, LabelsAndVariantsResolve) {
  Init();
  // Expected values stand in the order ok, text, index, highest index. "@LCOUNT_+7" shows them
  // apart: COUNT has three rows, 1 to 3, so the highest index is 3 - 1 = 2 and the text is that of
  // number 2, "two", while the index stays 7. For "@LCOUNT_+0" the same highest index is given,
  // but number 0 has no row and the bare key is shown.
  struct {
    char const* source;
    st_Found expected;
  } const cases[] = {
      {"@LGREETING_+1", {true, "Hi", 1, 2}},  // case-blind keys, variants by number
      {"  @Lgreeting_+2@Ssnd  ", {true, "Hey", 2, 2}},
      {"@LGREETING_+", {true, "Hello", 0, 2}},  // an empty number asks for variant 0
      {"@LCOUNT_+0", {true, "COUNT", 0, 2}},    // no variant 0: the key
      {"@LCOUNT_+7", {true, "two", 7, 2}},      // past the count: entry count - 1, index as asked
      {"@LLONELY", {true, "LONELY", 0, 0}},     // one variant: only number 0 is looked up
      {"@LLONELY_+4", {true, "LONELY", 0, 0}},
      {"PLAIN", {true, "plain", 0, 0}},  // untagged words are a label
      {"  Words as they stand ", {true, "Words as they stand", 0, -9}},
      {"@LEMPTY", {true, "", 0, 0}},
      {"@Ssound only", {false, "unset", -9, -9}},  // a sound without a label is no text
      {"", {true, "unset", -9, -9}},
  };
  for (auto const& c : cases) {
    st_Found const found = Find(c.source);
    EXPECT_EQ(found.ok, c.expected.ok) << c.source;
    EXPECT_EQ(found.text, c.expected.text) << c.source;
    EXPECT_EQ(found.index, c.expected.index) << c.source;
    EXPECT_EQ(found.maxIndex, c.expected.maxIndex) << c.source;
  }
  cl_TextSystem* texts = cl_TextSystem::GetInstance();
  // The highest index is the number of rows less one, 3 - 1 = 2 here. An empty, null or unknown
  // source gives -1, which keeps it apart from a label with one variant, whose answer is 0.
  EXPECT_EQ(texts->GetMaxIndex("@LGREETING"), 2);
  EXPECT_EQ(texts->GetMaxIndex(""), -1);
  EXPECT_EQ(texts->GetMaxIndex(nullptr), -1);
  EXPECT_EQ(texts->GetMaxIndex("@LNOWHERE"), -1);
  cl_String sound;
  // A suffix written after @S belongs to the sound's name and is kept; it does not choose the text
  // variant.
  EXPECT_TRUE(texts->FindSound(sound, "@LGREETING@Svoice_+1"));
  EXPECT_STREQ(sound.GetBuffer(), "voice_+1");
  EXPECT_FALSE(texts->FindSound(sound, "@LGREETING@S"));
  // The answer is the place of the last character of the last match, not of its first: in
  // "a_+b_+c" the last "_+" starts at 4 and its "+" is at 5.
  EXPECT_EQ(cl_TextSystem::ReverseFind("a_+b_+c", "_+"), 5);
  EXPECT_EQ(cl_TextSystem::ReverseFind("abc", "_+"), -1);
  // Comes from the table's last row, which has nothing left as a key once its suffix is taken off.
  // Init still succeeds with it.
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "undefined label \"_+3\""));
}

TEST_F(TextSystemTest, LifecycleAndLanguage) {
  cl_TextSystem* texts = cl_TextSystem::GetInstance();
  // With no table loaded the variant suffix is still cut off, so the key alone is shown.
  EXPECT_EQ(Find("@LGREETING_+0").text, "GREETING") << "before Init labels show as keys";
  EXPECT_FALSE(texts->CleanUp());
  // The language has to be set before Init, which picks the column to read. To change it later,
  // the tests call CleanUp and then Init again.
  yarvo::services::cl_ResourceManager::GetInstance()->SetLanguage("german");
  ASSERT_TRUE(texts->Init(m_spParser));
  // A second Init without CleanUp in between is refused, and the checks below show that the loaded
  // German texts stay.
  EXPECT_FALSE(texts->Init(m_spParser));
  EXPECT_STREQ(texts->GetLanguage(), "german");
  EXPECT_EQ(Find("@LGREETING_+0").text, "Hallo");
  // Its German text is NULL, so the label counts as unknown and shows its key, not the English
  // text.
  EXPECT_EQ(Find("@LENGLISHONLY").text, "ENGLISHONLY")
      << "a row without the language's text is skipped";
  EXPECT_TRUE(texts->CleanUp());
  EXPECT_EQ(Find("@LGREETING_+0").text, "GREETING");

  DropDatabase();
  MakeDatabase(
      "CREATE TABLE Other (id INTEGER PRIMARY KEY, x INTEGER); INSERT INTO Other VALUES (0, 1);");
  EXPECT_FALSE(texts->Init(m_spParser)) << "no table Text";
  DropDatabase();
  MakeDatabase("CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT);");
  // A new instance keeps the earlier German run out of the language checked below. The pointer has
  // to be fetched again, since the old one belongs to the released instance.
  cl_TextSystem::ReleaseInstance();
  texts = cl_TextSystem::GetInstance();
  EXPECT_TRUE(texts->Init(m_spParser));
  EXPECT_STREQ(texts->GetLanguage(), "") << "an empty table names no language";
}

TEST_F(TextSystemTest, SwitchesForTranslators) {
  yarvo::services::cl_ResourceManager::GetInstance()->SetLanguage("german");
  // The three switches are set before Init so that the text system has them from the start.
  m_spGui->SetValueInt("ReplaceGermanText", 1);
  m_spGui->SetValueInt("UseTextSystemDebugMode", 1);
  m_spGui->SetValueInt("TextSystemShowEmptyTextLabels", 1);
  cl_TextSystem* texts = Init();
  EXPECT_TRUE(texts->IsDebugMode());
  // The text after @T wins over the table row, and the index is 0 although the label asked for
  // variant 1.
  st_Found const replaced = Find("@LGREETING_+1@TGuten Tag");
  EXPECT_EQ(replaced.text, "Guten Tag");
  EXPECT_EQ(replaced.index, 0);
  EXPECT_EQ(Find("@LGREETING_+1").text, "Servus") << "without @T the table is read";
  EXPECT_EQ(Find("@LNOWHERE").text, "@LNOWHERE") << "debug mode marks unknown labels";
  // With the switch for empty labels on, the key stands in for the empty text. In
  // LabelsAndVariantsResolve, without the switch, the same label gives "".
  EXPECT_EQ(Find("@LEMPTY").text, "EMPTY");
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                             "Label EMPTY contains no text for german"));
  // Only the log line matters here. Untagged words that match no label are accepted as plain text,
  // but debug mode reports them.
  Find("bare words");
  EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "Invalid TextLabel bare words"));

  texts->CleanUp();
  yarvo::services::cl_ResourceManager::GetInstance()->SetLanguage("english");
  ASSERT_TRUE(texts->Init(m_spParser));
  // ReplaceGermanText is still 1 here; the language alone makes the difference.
  EXPECT_EQ(Find("@LGREETING_+1@TGuten Tag").text, "Hi") << "@T only replaces German";
}

TEST_F(TextSystemTest, VariantsComeFromTheWorldsSeedAndTime) {
  Init();
  // Needs no Init, as Rand works from the registered world and not from the table. The labels
  // below go through the singleton, which has the table.
  cl_TestTextSystem texts;
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRandomSeed(1234);
  // The world does not keep the seed as given: 1234 reads back as this value, and the expected
  // numbers below are built on it.
  ASSERT_EQ(world->GetRandomSeed(), 0xD513F06Cu);
  RegisterWorld(*world);
  // seed ^ time bits, folded three times by 8 bits, modulo n.
  struct {
    // Time 0 leaves the seed as it is. Each fold is x ^= x >> 8, so D513F06C becomes D5C6E39C,
    // then D513257F, then D5C6365A. That is 3586537050, which gives 50 modulo 1000 and 5 modulo 7.
    // A count of 0 answers 0 instead of dividing.
    float time;
    int n, expected;
  } const golden[] = {{0.0f, 1000, 50}, {1.5f, 1000, 717}, {2.25f, 1000, 706}, {100.0f, 1000, 688},
                      {0.0f, 7, 5},     {2.25f, 7, 6},     {100.0f, 3, 2},     {100.0f, 0, 0}};
  // Taken before the loop so that a single draw from the world's generator, which would shift
  // every later draw of the simulation, shows up afterwards.
  uint64_t const state = world->GetRandom().GetState();
  for (auto const& g : golden) {
    world->SetTimeIndex(g.time);
    EXPECT_EQ(texts.Rand(g.n), g.expected) << g.time << " " << g.n;
  }
  EXPECT_EQ(world->GetRandom().GetState(), state) << "the world's generator is not drawn";

  // A second world with the same seed and time, as another peer has it, chooses alike.
  world->SetTimeIndex(100.0f);
  // A label without a number lets the system choose. Greeting has three variants, and Rand(3) is 2
  // at time 100, hence "Hey".
  std::string const here = Find("@Lgreeting").text;
  EXPECT_EQ(here, "Hey");
  // The first world leaves the name "\\World" before the peer takes it, so the lookups below see
  // the peer alone.
  yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  cl_SmartPointer<cl_SimWorld> peer = new cl_SimWorld();
  peer->SetRandomSeed(1234);
  peer->SetTimeIndex(100.0f);
  RegisterWorld(*peer);
  cl_TestTextSystem other;
  EXPECT_EQ(other.Rand(3), 2);
  EXPECT_EQ(Find("@Lgreeting").text, here);
}

// No test leaves a world registered, so Rand finds none here and falls back to its own seed.
TEST_F(TextSystemTest, WithoutAWorldVariantsComeFromThePresentationGenerator) {
  cl_TestTextSystem texts;
  texts.SetRandSeed(7);
  // 7 * 214013 + 2531011, bits 16..30: 61; the next draw, 17422, is the next seed.
  EXPECT_EQ(texts.Rand(1000), 61);
  // One call to Rand moves the generator twice, once for the answer and once for the seed it
  // leaves behind. Setting 7 again therefore repeats 61.
  EXPECT_EQ(texts.GetRandSeed(), 17422);
  texts.SetRandSeed(7);
  EXPECT_EQ(texts.Rand(1000), 61);
  EXPECT_EQ(texts.Rand(0), 0);
}

TEST_F(TextSystemTest, KeysThatShareAHashAreLogged) {
  // The test rests on these two keys colliding. Should TextKeyHash change, a new pair has to be
  // found.
  ASSERT_EQ(TextKeyHash("Xab"), TextKeyHash("Xd2"));
  // The fixture's table cannot be used, because its row without a key logs an error of its own and
  // would upset the count of one below.
  DropDatabase();
  MakeDatabase(R"(CREATE TABLE Text (id INTEGER PRIMARY KEY, label TEXT, english TEXT);
                  INSERT INTO Text VALUES (0, 'Xab', 'first');
                  INSERT INTO Text VALUES (1, 'XAB_+1', 'same key');
                  INSERT INTO Text VALUES (2, 'Xd2', 'second');)");
  Init();
  EXPECT_TRUE(
      m_Log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "\"Xab\" and \"Xd2\" share the hash"));
  // "Xab" and "XAB_+1" are two variants of one key, so they share a hash without being reported.
  EXPECT_EQ(m_Log.Count(yarvo::services::EN_LOG_LEVEL_ERROR), 1) << "letter case alone is no clash";
}

TEST_F(TextSystemTest, MakeTextGoesThroughTheParser) {
  cl_TextSystem* texts = cl_TextSystem::GetInstance();
  EXPECT_EQ(texts->MakeText("@LGREETING_+1"), nullptr) << "no parser";
  cl_UnicodeString text;
  std::vector<cl_Variant> none;
  // False says that no parsing took place, yet the output is written, with tag and suffix left in.
  EXPECT_FALSE(texts->MakeText(text, "@LGREETING_+1 raw", nullptr, none));
  EXPECT_EQ(Utf8(text), "@LGREETING_+1 raw") << "without a parser the source shows as it stands";

  Init();
  cl_SimWorld* world = new cl_SimWorld();
  cl_SmartPointer<cl_SimWorld> held = world;
  world->SetRandomSeed(1234);
  world->SetTimeIndex(100.0f);  // Rand(3) = 2
  RegisterWorld(*world);
  // Without @S the sound is the label as spelled in the source plus the number of the chosen
  // variant. A sound named without a number gets the variant's number, so "voice" becomes
  // "voice_+1"; one with its own number, "voice_+9", keeps it.
  struct {
    char const* source;
    char const* text;
    int index;
    char const* sound;
  } const cases[] = {
      {"@Lgreeting", "[Hey]", 2, "greeting_+2"},
      {"@LGREETING_+1", "[Hi]", 1, "GREETING_+1"},
      {"@LGREETING_+1@Svoice", "[Hi]", 1, "voice_+1"},
      {"@LGREETING_+1@Svoice_+9", "[Hi]", 1, "voice_+9"},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<i_TextObject> object = texts->MakeText(c.source, nullptr, cl_Variant(5));
    ASSERT_NE(object, nullptr) << c.source;
    EXPECT_EQ(Utf8(object->GetLocalizedText()), c.text) << c.source;
    EXPECT_EQ(object->GetTextIdx(), c.index) << c.source;
    EXPECT_STREQ(object->GetSoundLabel().GetBuffer(), c.sound) << c.source;
    // One argument was passed, but the object holds five places with the argument in the first.
    ASSERT_EQ(object->GetParams().size(), 5u);
    EXPECT_EQ(object->GetParams()[0], cl_Variant(5));
  }
  EXPECT_EQ(m_spParser->m_Calls.back(), "sfd");
  EXPECT_EQ(texts->MakeText("@Ssound only"), nullptr);
  // The cast gives the null pointer the type of a source string, so that the overload is clear.
  EXPECT_EQ(texts->MakeText(static_cast<char const*>(nullptr)), nullptr);

  EXPECT_TRUE(texts->MakeText(text, "@LGREETING_+0", nullptr, none));
  EXPECT_EQ(Utf8(text), "[Hello]");
  EXPECT_EQ(m_spParser->m_Calls.back(), "s-d") << "no label: no format pass";
  cl_UnicodeString formatted("x");
  // Without a label to format for there is nothing to do, and the answer is false.
  EXPECT_FALSE(texts->ProcessFormat(formatted, nullptr));

  // When the parser refuses, the object form has nothing to return and gives null. The string form
  // still succeeds with the table's text as found, and in debug mode puts a warning in front of
  // it.
  m_spParser->m_Fail = true;
  EXPECT_EQ(texts->MakeText("@LGREETING_+0"), nullptr);
  EXPECT_TRUE(texts->MakeText(text, "@LGREETING_+0", nullptr, none));
  EXPECT_EQ(Utf8(text), "Hello");
  // Debug mode is switched on between CleanUp and Init, so that the new Init takes it up.
  texts->CleanUp();
  m_spGui->SetValueInt("UseTextSystemDebugMode", 1);
  ASSERT_TRUE(texts->Init(m_spParser));
  EXPECT_TRUE(texts->MakeText(text, "@LGREETING_+0", nullptr, none));
  EXPECT_EQ(Utf8(text), "!! ERROR !! Hello");
}

TEST_F(TextSystemTest, ASavedTextObjectKeepsItsTextButNotItsArguments) {
  cl_SmartPointer<cl_TestTextObject> object = new cl_TestTextObject();
  object->SetLocalizedText(cl_UnicodeString(u"Grüße"));
  object->SetTextIdx(2);
  object->SetSoundLabel("voice");
  object->SetSoundSample("voice.wav");
  // One argument of each kind, so that the loaded object shows what stands in for each.
  object->SetParams({cl_Variant(5), cl_Variant(2.5f), cl_Variant("x"),
                     cl_Variant(cl_UnicodeString(u"w")), cl_Variant(true)});
  yarvo::kernel::cl_SerializeStream out;
  out.AddSerializeable(*object);
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  // Loading uses streams of its own, built from the saved bytes, so what the loaded object holds
  // can only come from the saved form.
  yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize());
  yarvo::kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  auto* loaded = yarvo::DynamicCast<cl_TestTextObject>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Utf8(loaded->GetLocalizedText()), "Grüße");
  EXPECT_EQ(loaded->GetTextIdx(), 2);
  // The sound label comes back with the text index as its suffix, 2 here, while the sample name is
  // unchanged.
  EXPECT_STREQ(loaded->GetSoundLabel().GetBuffer(), "voice_+2");
  EXPECT_STREQ(loaded->GetSoundSample().GetBuffer(), "voice.wav");
  // Every argument is replaced by the blank of its kind: -1, 0.0, an empty string or an empty
  // 16-bit string. The bool has no such blank and comes back as an empty variant.
  std::vector<cl_Variant> const expected = {cl_Variant(-1), cl_Variant(0.0f), cl_Variant(""),
                                            cl_Variant(cl_UnicodeString()), cl_Variant()};
  EXPECT_EQ(loaded->GetParams(), expected);
}

TEST_F(TextSystemTest, WindowTitlesAreTextLabels) {
  Init();
  cl_SmartPointer<cl_Window> window = new cl_Window();
  window->SetWindowTitle("@LGREETING_+1");
  EXPECT_EQ(Utf8(window->GetWindowTitle()), "[Hi]");
  // No row has this key, so the title becomes empty; neither the words themselves nor the earlier
  // "[Hi]" are shown.
  window->SetWindowTitle("untitled");
  EXPECT_TRUE(window->GetWindowTitle().IsEmpty());
  window->SetWindowTitle(u"@LGREETING_+1");
  EXPECT_EQ(Utf8(window->GetWindowTitle()), "@LGREETING_+1")
      << "a 16-bit title is shown as it stands";
}

TEST_F(TextSystemTest, LabelsShowTheirTextsThroughTheTextSystem) {
  cl_TextSystem* texts = Init();
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
  // Handing a label to MakeText also puts the parsed text on it, brackets included.
  ASSERT_NE(texts->MakeText("@LGREETING_+1", label), nullptr);
  EXPECT_EQ(Utf8(label->GetText()), "[Hi]");
  EXPECT_TRUE(label->SetTextLabel("@LGREETING_+2"));
  EXPECT_EQ(Utf8(label->GetText()), "[Hey]");
  // The flag asks for formatting only. The text is not looked up and nothing is substituted, so
  // just the middle flag reaches the parser.
  label->SetText(u"plain", true);
  EXPECT_EQ(m_spParser->m_Calls.back(), "-f-") << "the format pass alone";
}

}  // namespace
