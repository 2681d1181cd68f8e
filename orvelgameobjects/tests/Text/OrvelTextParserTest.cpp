// The game's text parser over the data pack's labels: substitutions with sims, buildings and
// dynasties of a world, format and direct commands recorded in the text object, comments, the
// error lines, speech samples by speaker type, and the module that installs the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "OfficeFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/TextSystemModule.h"
#include "playcore/SimulationController.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using kernel::cl_UnicodeString;
using t_Params = std::vector<services::cl_Variant>;

// Labels only these tests read: a class, a profession, a building type and a label that names
// itself.
constexpr char kTestLabels[] = R"(
INSERT INTO Text VALUES (3630, '_CHARACTERS_1_CLASSES_patron_NAME_+0', 'Patron', 'Patron');
INSERT INTO Text VALUES (3631, '_CHARACTERS_2_PROFESSIONS_unemployed_NAME_+0', 'Idler', 'Tagedieb');
INSERT INTO Text VALUES (3632, '_BUILDING_Bakery_NAME_+0', 'Bakery', 'Bäckerei');
INSERT INTO Text VALUES (3633, '_SELF_+0', 'x%1l', 'x%1l');
INSERT INTO Text VALUES (3634, '_CHARACTERS_3_TITLES_NAME_+0', 'Bondwoman', 'Magd');
INSERT INTO Text VALUES (3635, '_CHARACTERS_3_TITLES_NAME_+1', 'Bondman', 'Knecht');
INSERT INTO Text VALUES (3636, '_NEWS_ARRIVAL_BODY_+0', '$Z%1SN is here.#T[4]', '$Z%1SN ist da.#T[4]');
INSERT INTO Text VALUES (3901, '_CHARACTERS_3_TITLES_NAME_+2', 'Goodwife', 'Bürgersfrau');
INSERT INTO Text VALUES (3902, '_CHARACTERS_3_TITLES_NAME_+3', 'Goodman', 'Bürgersmann');
INSERT INTO Text VALUES (3903, '_CHARACTERS_3_OFFICES_NAME_Mayor_+0', 'Mayor', 'Bürgermeister');
INSERT INTO Text VALUES (3904, '_CHARACTERS_3_OFFICES_NAME_Mayor_+1', 'Mayoress', 'Bürgermeisterin');
)";

// The text system's lines.
class cl_LogLines : public services::i_LogModule {
 public:
  void Write(services::st_LogRecord const& record) override {
    // Lines of other channels are dropped, so the tests can compare the number of lines and their
    // positions without being disturbed by the rest of the game.
    if (record.m_Channel == "textsystem") m_Lines.push_back(record.m_Text);
  }
  std::vector<std::string> m_Lines;
};

std::string Utf8(cl_UnicodeString const& text) { return text.ToUtf8().GetBuffer(); }

cl_UnicodeString Wide(char const* utf8) {
  cl_UnicodeString text;
  // The conversion from UTF-8 goes through a variant, so the umlauts and quotes in the test
  // sources arrive as single characters.
  services::cl_Variant(utf8).GetUnicodeString(text);
  return text;
}

// Gives the UTF-8 form of one character code, so that an expected text can name a character by its
// number, such as 2029 + 3 for flag 3.
std::string Unit(char16_t unit) {
  cl_UnicodeString text;
  text += unit;
  return Utf8(text);
}

// The parser over a world of the fixture `t_Base`, with the labels the tests read.
template <class t_Base>
class TextParserFixture : public t_Base {
 protected:
  std::string MoreSql() const override {
    // The order matters: the INSERT statements of kTestLabels need the Text table, so they come
    // after the statements of the base fixture and of the data pack.
    return t_Base::MoreSql() + "\n" + objtest::ReadData("db/Text.sql") + "\n" +
           objtest::ReadData("db/Sound.sql") + "\n" + kTestLabels;
  }
  void SetUp() override {
    t_Base::SetUp();
    // The log is attached before the text system is made, so that errors logged during its start
    // are caught too. The base fixture has to be up by then, since the sim, dynasty and building
    // below are made in its world.
    services::cl_LogSystem::GetInstance()->Attach(&m_Log);
    UseLanguage("english");

    m_Sim = this->NewSim(30);
    m_Sim->SetFirstName(Wide("Hans"));
    m_Sim->SetObjectName(Wide("Fugger"));
    m_Sim->GetCharacterSystem()->SetGender(1);
    m_Sim->GetCharacterSystem()->SetClass(1);
    m_Dynasty = this->NewDynasty();
    m_Dynasty->SetObjectName(Wide("Welser"));
    m_Dynasty->SetFlagNumber(3);
    m_Bakery = this->NewBuilding(dynastytest::kBakery);
    m_Bakery->SetObjectName(Wide("Golden Loaf"));
  }
  void TearDown() override {
    // The log system was given the address of a member of this fixture, so it must be detached
    // before the fixture is destroyed.
    services::cl_LogSystem::GetInstance()->Detach(&m_Log);
    t_Base::TearDown();
    playcore::cl_TextSystem::ReleaseInstance();
  }

  // The text system anew in the language, with the game's parser.
  void UseLanguage(char const* language) {
    // The language is set before the old text system is released, so the new one starts in it. The
    // parser belongs to the text system; m_pParser is a plain pointer to it and goes stale when
    // that instance is released, so it is fetched anew here.
    services::cl_ResourceManager::GetInstance()->SetLanguage(language);
    playcore::cl_TextSystem::ReleaseInstance();
    ASSERT_TRUE(playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser()));
    m_pParser =
        DynamicCast<cl_OrvelTextParser>(playcore::cl_TextSystem::GetInstance()->GetParser());
  }

  // The parsed text; `object` gets the text object (null when the parse failed).
  std::string Parse(char const* source, t_Params params = {}, bool format = true,
                    bool direct = true, cl_SmartPointer<cl_OrvelTextObject>* object = nullptr) {
    cl_UnicodeString text = Wide(source);
    // ParseText rewrites `text` in place, and that is what Parse returns, also when no object was
    // made. When there is one, it must carry the same text.
    cl_SmartPointer<playcore::i_TextObject> made =
        m_pParser->ParseText(text, true, format, direct, params);
    // The caller's pointer is overwritten on every call, with null after a failure, so a result of
    // an earlier parse cannot pass for the current one.
    if (object) *object = DynamicCast<cl_OrvelTextObject>(made.Get());
    if (made) {
      EXPECT_EQ(Utf8(made->GetLocalizedText()), Utf8(text));
    }
    return Utf8(text);
  }
  bool Logged(std::string const& start) const {
    // A line counts when it begins with `start`. The search covers everything since the log was
    // last cleared, not just the latest parse.
    for (std::string const& line : m_Log.m_Lines)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  }

  cl_LogLines m_Log;
  cl_OrvelTextParser* m_pParser = nullptr;
  cl_Sim* m_Sim = nullptr;
  cl_Dynasty* m_Dynasty = nullptr;
  cl_Building* m_Bakery = nullptr;
};

using TextParserTest = TextParserFixture<dynastytest::DynastyFixture>;
// A town with its offices beside the sims, buildings and dynasties.
using TextOfficeTest = TextParserFixture<officetest::OfficeFixture>;

TEST_F(TextParserTest, SubstitutionsGiveTheirTexts) {
  services::cl_Variant const sim(static_cast<int32_t>(m_Sim->GetID()));
  services::cl_Variant const bakery(static_cast<int32_t>(m_Bakery->GetID()));
  services::cl_Variant const dynasty(static_cast<int32_t>(m_Dynasty->GetID()));
  cl_OrvelTime date;
  // Times are in minutes: 3 * 60 + 7 = 187 is shown as 03:07 by "%1c". The expected day is taken
  // from the world's own Season and Year, so the test does not depend on the year in which the
  // world starts.
  date = 3 * 60 + 7;
  char const* const seasons[] = {"Spring", "Summer", "Autumn", "Winter"};
  std::string const day =
      std::string(seasons[m_spWorld->Season(date)]) + " " + std::to_string(m_spWorld->Year(date));
  // A level below 1 is expected to show the character for level 1, that is 2045 + 1.
  int const level = m_Sim->GetLevel() < 1 ? 1 : m_Sim->GetLevel();
  struct st_Case {
    char const* m_Source;
    t_Params m_Params;
    std::string m_Expected;
  };
  // The digit after "%" picks the parameter, counted from 1, and may be used twice, as in
  // "%1s%1s". Durations run on past a day: 2 * 24 * 60 + 5 * 60 + 9 = 3189 minutes are 53 hours
  // and 9 minutes. A minus sign does not count as a digit for the separators, so -999 has none and
  // -1234 becomes -1,234.
  st_Case const cases[] = {
      {"%1l", {services::cl_Variant("@LSpring")}, "Spring"},
      {"%1NAME", {bakery}, "Golden Loaf"},
      {"%1n", {services::cl_Variant(int32_t{-42})}, "-42"},
      {"%1i", {services::cl_Variant(int32_t{1234567})}, "1,234,567"},
      {"%1i", {services::cl_Variant(int32_t{-999})}, "-999"},
      {"%1i", {services::cl_Variant(int32_t{-1234})}, "-1,234"},
      {"%1t", {services::cl_Variant(int32_t{1500})}, "1,500" + Unit(2002)},
      {"%1c", {services::cl_Variant(int32_t{3 * 60 + 7})}, "03:07"},
      {"%1j", {services::cl_Variant(int32_t{3 * 60 + 7})}, day},
      {"%1Sn", {sim}, "Hans Fugger's"},
      {"%1SN", {sim}, "Hans Fugger"},
      {"%1SK", {sim}, "Patron"},
      {"%1ST", {sim}, "Bondman"},
      {"%1ST", {services::cl_Variant("@LWinter")}, "Winter"},
      {"a %1SA b", {sim}, "a b"},  // no office: empty, and one blank goes with it
      {"%1SD", {sim}, "Fugger"},
      {"%1SB", {sim}, "Idler"},
      {"%1s", {services::cl_Variant(Wide("Grüße"))}, "Grüße"},
      {"%1GG", {bakery}, "Bakery “Golden Loaf”"},
      {"%1GN", {bakery}, "Golden Loaf"},
      {"%1GT", {bakery}, "Bakery"},
      {"%1DN", {dynasty}, "Welser"},
      {"%1z", {services::cl_Variant(int32_t{2 * 24 * 60 + 5 * 60 + 9})}, "53:09 h"},
      {"%1f", {services::cl_Variant(1.5f)}, "1.500000"},
      {"%1SV", {sim}, "Hans"},
      {"%1Sv", {sim}, "Hans"},
      {"%1SZ", {sim}, "Bondman Hans Fugger"},
      {"%1Sz", {sim}, ""},  // the text system makes nothing of a text with "@S" and no "@L"
      {"%1DS", {dynasty}, Unit(2029 + 3)},
      {"%1DS", {sim}, ""},  // a sim of no dynasty
      {"100%%", {}, "100%"},
      {"%1SL", {sim}, Unit(static_cast<char16_t>(2045 + level))},
      {"%1s%1s", {services::cl_Variant("ab")}, "abab"},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(Parse(c.m_Source, c.m_Params), c.m_Expected) << c.m_Source;
  }
  // gtest evaluates the streamed message just when the check fails, and then at least one line
  // exists, so front() is valid.
  EXPECT_FALSE(Logged("@TextSystem Error")) << m_Log.m_Lines.front();
}

// Office holders of the town: "SA" gives the office for the holder's gender, "SZ" the whole
// description with the office and the town; a doctor's title stands in front of the rank.
TEST_F(TextOfficeTest, OfficeHoldersAndDoctorsAreDescribedWithTheirTitles) {
  m_spTown->SetObjectName(Wide("Ulm"));
  cl_Sim* mayor = Holder(2, 0);
  mayor->SetFirstName(Wide("Jakob"));
  mayor->SetObjectName(Wide("Welser"));
  mayor->GetCharacterSystem()->SetGender(1);
  cl_Sim* commoner = Citizen();
  commoner->SetFirstName(Wide("Kunz"));
  commoner->SetObjectName(Wide("Tucher"));
  commoner->GetCharacterSystem()->SetGender(1);
  services::cl_Variant const holder(static_cast<int32_t>(mayor->GetID()));
  services::cl_Variant const none(static_cast<int32_t>(commoner->GetID()));
  struct st_Case {
    char const* m_Source;
    t_Params m_Params;
    std::string m_Expected;
  };
  // The test labels pair the sexes in opposite orders. For titles the woman's form comes first, +2
  // Goodwife and +3 Goodman; for offices the man's does, +0 Mayor and +1 Mayoress. Swapping a pair
  // in kTestLabels breaks the expectations here.
  st_Case const cases[] = {
      {"%1SA", {holder}, "Mayor"},
      {"a %1SA b", {none}, "a b"},
      {"%1SA", {services::cl_Variant("@LSummer")}, "Summer"},  // no sim: a label
      {"%1ST", {holder}, "Goodman"},
      {"%1SZ", {holder}, "Goodman Jakob Welser, Mayor in Ulm"},
      {"%1SZ", {none}, "Goodman Kunz Tucher"},
      // The genitive form names texts without a label: the text system makes nothing of them.
      {"%1Sz", {holder}, ""},
      {"%1Sz", {none}, ""},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(Parse(c.m_Source, c.m_Params), c.m_Expected) << c.m_Source;
  }
  // The office is named for the holder's gender as the text is made.
  mayor->GetCharacterSystem()->SetGender(0);
  // The variant `holder` still carries the same identifier; the new name and gender show up
  // because each parse looks the sim up again.
  mayor->SetFirstName(Wide("Anna"));
  EXPECT_EQ(Parse("%1SA", {holder}), "Mayoress");
  EXPECT_EQ(Parse("%1SZ", {holder}), "Goodwife Anna Welser, Mayoress in Ulm");

  // A doctor's title is no rank of the dynasty: it stands in front of the rank.
  commoner->SetNobilityTitle(NOBILITY_DOCTOR, true);
  ASSERT_TRUE(commoner->GetCharacterSystem()->IsDoctor());
  EXPECT_EQ(commoner->GetDynasty()->GetNobilityTitle(), NOBILITY_GEMEINER);
  EXPECT_EQ(Parse("%1ST", {none}), "Dr. Goodman");
  EXPECT_EQ(Parse("%1SZ", {none}), "Dr. Goodman Kunz Tucher");
  EXPECT_EQ(Parse("%1ST", {holder}), "Goodwife");
  // The title and the doctorate are still set on the sim; its state alone makes the text empty.
  // The brackets show that not even a blank is left over.
  commoner->SetState(STATE_DEAD, true);
  EXPECT_EQ(Parse("[%1ST]", {none}), "[]") << "the dead carry no title";
  EXPECT_FALSE(Logged("@TextSystem Error")) << m_Log.m_Lines.front();
}

TEST_F(TextParserTest, GermanSeparatesThousandsWithAPoint) {
  // This replaces the text system and the parser that SetUp made for English, so both the number
  // format and the quotes below come from the new language.
  UseLanguage("german");
  EXPECT_EQ(Parse("%1i", {services::cl_Variant(int32_t{1234567})}), "1.234.567");
  EXPECT_EQ(Parse(">ja<"), "„ja“");
}

TEST_F(TextParserTest, SimpleSubstitutionBeforeTheWalk) {
  struct st_Case {
    char const* m_Source;
    std::string m_Expected;
  };
  // These replacements are made before commands are looked for. In "%$N" the line break is already
  // in place when the "%" is met, and just the break remains. An "@N" note ends before the next
  // "@", which stays, while "@T[" without its closing bracket is left as plain text.
  st_Case const cases[] = {
      {">Hello<", "“Hello”"},   {"a$Nb", "a\nb"},     {"$[x$]", Unit(2008) + "x" + Unit(2009)},
      {"#SP+a#SP-b", "ab"},     {"x@Nnote@y", "x@y"}, {"x@T[default]y", "xy"},
      {"x@T[open", "x@T[open"}, {"%$N", "\n"},        {"", ""},
  };
  for (st_Case const& c : cases) EXPECT_EQ(Parse(c.m_Source), c.m_Expected) << c.m_Source;
}

TEST_F(TextParserTest, FormatCommandsRecordTheFormatting) {
  // Each Parse call below puts a new text object in here, so a value checked after it comes from
  // that parse alone and unset fields show their "keep" values again.
  cl_SmartPointer<cl_OrvelTextObject> object;
  EXPECT_EQ(Parse("ab$Zcd", {}, true, true, &object), "abcd");
  EXPECT_EQ(object->GetAlignment(), 4);
  EXPECT_EQ(Parse("ab$Zcd", {}, false, true, &object), "ab$Zcd");  // only applied formatting goes
  EXPECT_EQ(object->GetAlignment(), cl_OrvelTextObject::kKeepAlignment);
  EXPECT_EQ(Parse("$Lx", {}, true, true, &object), "x");
  EXPECT_EQ(object->GetAlignment(), 0);
  EXPECT_EQ(Parse("$Rx", {}, true, true, &object), "x");
  EXPECT_EQ(object->GetAlignment(), 1);
  // "$3T" and "$S[65]" put characters into the text instead of recording a format, so they work
  // with formatting switched off; 65 is the code of "A".
  EXPECT_EQ(Parse("a$3Tb", {}, false), "a\t3,16;b");
  EXPECT_EQ(Parse("$F[Serif]x", {}, true, true, &object), "x");
  EXPECT_EQ(object->GetFont(), "Serif");
  EXPECT_EQ(Parse("$S[65]", {}, false), "A");
  EXPECT_EQ(Parse("$200B[gui/note.tga]x", {}, true, true, &object), "x");
  EXPECT_EQ(object->GetBackgroundNumber(), 200);
  EXPECT_EQ(object->GetBackground(), "gui/note.tga");
  // Margins: "$2>" never reaches its handler, since ">" became a speech quote first.
  EXPECT_EQ(Parse("$2>x", {}, true, true, &object), "$2“x");
  EXPECT_EQ(object->GetLeftMargin(), cl_OrvelTextObject::kKeepMargin);
  EXPECT_TRUE(Logged("@TextSystem Error at Format, Command not found"));
  // Their handlers: 16 pixels a step on a screen as wide as the default; only when applied.
  cl_UnicodeString result, none;
  cl_SmartPointer<cl_OrvelTextObject> margins = new cl_OrvelTextObject();
  // Without being applied the handler reports failure and must leave the object alone. Applied, 2
  // steps give 2 * 16 = 32 and 3 steps 3 * 16 = 48, and no text is produced.
  EXPECT_FALSE(cl_OrvelTextParser::FormatLeftMargin(result, 2, none, margins, false));
  EXPECT_TRUE(cl_OrvelTextParser::FormatLeftMargin(result, 2, none, margins, true));
  EXPECT_TRUE(cl_OrvelTextParser::FormatRightMargin(result, 3, none, margins, true));
  EXPECT_EQ(margins->GetLeftMargin(), 32);
  EXPECT_EQ(margins->GetRightMargin(), 48);
  EXPECT_TRUE(result.IsEmpty());
}

TEST_F(TextParserTest, ColoursStartWhereTheirCommandStood) {
  struct st_Case {
    char const* m_Source;
    std::string m_Text;
    int m_Position;  // -1: no colour
    int m_Red, m_Green, m_Blue, m_Alpha;
  };
  // The position counts characters of the finished text, so "ab$C[255,0,0]cd" starts its colour at
  // 2. Three numbers imply an alpha of 255, and an empty one counts as 0. Five numbers, a number
  // that is too large or a word are refused: the command stays in the text and no colour is
  // recorded.
  st_Case const cases[] = {
      {"ab$C[255,0,0]cd", "abcd", 2, 255, 0, 0, 255},
      {"$Cx", "x", 0, 0, 255, 255, 255},
      {"$C[ 1 , , 3 ,4 ]x", "x", 0, 1, 0, 3, 4},
      {"$C[1,2,3,4,5]x", "$C[1,2,3,4,5]x", -1, 0, 0, 0, 0},
      {"$C[12345]x", "$C[12345]x", -1, 0, 0, 0, 0},
      {"$C[red]x", "$C[red]x", -1, 0, 0, 0, 0},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_OrvelTextObject> object;
    EXPECT_EQ(Parse(c.m_Source, {}, true, true, &object), c.m_Text) << c.m_Source;
    ASSERT_TRUE(object);
    // For a refused command the check is that the list is empty. The loop then moves on, since the
    // colour columns of that row mean nothing.
    if (c.m_Position < 0) {
      EXPECT_TRUE(object->GetColors().empty()) << c.m_Source;
      continue;
    }
    ASSERT_EQ(object->GetColors().size(), 1u) << c.m_Source;
    st_TextColor const& color = object->GetColors().front();
    EXPECT_EQ(color.m_Position, c.m_Position);
    EXPECT_EQ(color.m_Color.GetRed(), c.m_Red);
    EXPECT_EQ(color.m_Color.GetGreen(), c.m_Green);
    EXPECT_EQ(color.m_Color.GetBlue(), c.m_Blue);
    EXPECT_EQ(color.m_Color.GetAlpha(), c.m_Alpha) << c.m_Source;
  }
}

TEST_F(TextParserTest, DirectCommandsAddEmotesAndTheFadeOut) {
  cl_SmartPointer<cl_OrvelTextObject> object;
  // The length of the text before an emote without a time of its own sets its time: 40 characters
  // give 2.0 seconds here, or 0.05 a character. The second emote names its 1.5 seconds itself.
  std::string const forty(40, 'x');
  EXPECT_EQ(Parse((forty + "#E[laugh]!#E[nod,1.5]#T[4]").c_str(), {}, true, true, &object),
            forty + "!");
  // This refers to a list inside the current object. The next Parse call replaces that object, so
  // `emotes` must not be used after it.
  std::vector<st_Emotions> const& emotes = *object->GetEmotions();
  ASSERT_EQ(emotes.size(), 2u);
  EXPECT_EQ(Utf8(emotes[0].m_Name), "laugh");
  EXPECT_FLOAT_EQ(emotes[0].m_Time, 2.0f);
  EXPECT_EQ(Utf8(emotes[1].m_Name), "nod");
  EXPECT_FLOAT_EQ(emotes[1].m_Time, 1.5f);
  float seconds = 0.0f;
  ASSERT_TRUE(object->GetDirectTextFadeoutTime(seconds));
  EXPECT_FLOAT_EQ(seconds, 4.0f);

  // With direct commands switched off the command stays in the text as it was written and nothing
  // is recorded.
  EXPECT_EQ(Parse("a#E[laugh]", {}, true, false, &object), "a#E[laugh]");
  EXPECT_TRUE(object->GetEmotions()->empty());
  EXPECT_EQ(Parse("a#Xb"), "a#Xb");
  EXPECT_TRUE(Logged("@TextSystem Error at Direct, Command not found"));
}

TEST_F(TextParserTest, EmoteTimesUseTheSessionsDialogSpeed) {
  // Sims stop for their emotes: the session's speed, not this peer's, times them.
  m_spWorld->SetValueFloat(
      playcore::cl_SimulationController::SessionPropertyName("GUI", "DialogSpeed").c_str(), 0.1f);
  cl_SmartPointer<cl_OrvelTextObject> object;
  // Ten characters stand before the emote, so at 0.1 seconds each it is due to take 10 * 0.1 = 1.0
  // seconds.
  Parse("0123456789#E[laugh]", {}, true, true, &object);
  ASSERT_EQ(object->GetEmotions()->size(), 1u);
  EXPECT_FLOAT_EQ(object->GetEmotions()->front().m_Time, 1.0f);
}

TEST_F(TextParserTest, Comments) {
  // A line comment takes the rest of the text and a closed block comment just itself. An unclosed
  // block or a single slash between letters is ordinary text and stays.
  EXPECT_EQ(Parse("abc//def"), "abc");
  EXPECT_EQ(Parse("a/*x*/b"), "ab");
  EXPECT_EQ(Parse("a/*x"), "a/*x");
  EXPECT_EQ(Parse("a/b"), "a/b");
  // A slash as the very last character has nothing after it to decide what it is, and here the
  // whole parse fails. ParseText is called directly because the helper returns the text and not
  // the null object.
  cl_UnicodeString text = Wide("abc/");
  t_Params none;
  EXPECT_FALSE(m_pParser->ParseText(text, true, true, true, none));
  EXPECT_TRUE(Logged("@TextSystem Error at Comment abc/, /"));
}

TEST_F(TextParserTest, AFailingSubstitutionStaysAndLogsBothLines) {
  EXPECT_EQ(Parse("Hi %1SN!", {services::cl_Variant(int32_t{987654})}), "Hi %1SN!");
  // One failure logs two lines in a fixed order: first the handler with its reason, then the walk
  // with the whole text and the part from the failing command on. The count is asserted first
  // because the lines are read by index.
  ASSERT_EQ(m_Log.m_Lines.size(), 2u);
  EXPECT_EQ(m_Log.m_Lines[0],
            "@Textsystem Error at Substitutioncommand %1SN, false ObjectID or Sim does not exist");
  EXPECT_EQ(
      m_Log.m_Lines[1],
      "@TextSystem Error at Substitution Hi %1SN!, %1SN!\n-----------------------------------");

  // The lines are read by index from 0, so those of the previous case have to go first.
  m_Log.m_Lines.clear();
  EXPECT_EQ(Parse("%1SN", {services::cl_Variant("Hans")}), "%1SN");
  ASSERT_EQ(m_Log.m_Lines.size(), 3u);
  EXPECT_EQ(
      m_Log.m_Lines[0],
      "@Textsystem Error at Substitutioncommand %1SN, false Parameter at Idx 1. ObjectID needed.");

  m_Log.m_Lines.clear();
  // A parameter that was not passed at all is reported in the same way as one of the wrong type.
  EXPECT_EQ(Parse("%1n"), "%1n");
  EXPECT_EQ(m_Log.m_Lines.at(0),
            "@Textsystem Error at Substitutioncommand %1n, false Parameter at Idx 1. int32 needed");
  EXPECT_EQ(Parse("100 %"), "100 %");
  EXPECT_TRUE(Logged("@TextSystem Error at Substitution 100 %, %"));
  EXPECT_EQ(Parse("%1q"), "%1q");
  EXPECT_TRUE(Logged("@TextSystem Error at Substitution, Command not found, %1q"));
}

TEST_F(TextParserTest, CommandsAreReplacedOnlyWhereTheyStand) {
  // A player's name is inserted once and never read again: its letters stay as typed.
  m_Sim->SetFirstName(Wide("%2s>"));
  services::cl_Variant const sim(static_cast<int32_t>(m_Sim->GetID()));
  EXPECT_EQ(Parse("%1SN and %2s", {sim, services::cl_Variant("Kunz")}), "%2s> Fugger and Kunz");
  EXPECT_EQ(Parse("%1s, %2s", {services::cl_Variant("%2s"), services::cl_Variant("B")}), "%2s, B");
  // A leading zero: the rebuilt command "%1SN" does not stand there, so the text stays.
  EXPECT_EQ(Parse("%01SN", {sim}), "%01SN");
}

TEST_F(TextParserTest, NestedLabelsStopAtDepthEight) {
  // The label's text is "x%1l" and its parameter is the label itself, so each level adds one "x"
  // and opens the next. The check covers the first seven and the error line, not what remains
  // where the nesting stops.
  std::string const text = Parse("%1l", {services::cl_Variant("@L_SELF")});
  EXPECT_EQ(text.substr(0, 7), "xxxxxxx");
  EXPECT_TRUE(Logged("@TextSystem Error at Label @L_SELF, labels nested deeper than 8"));
}

TEST_F(TextParserTest, SamplesFollowTheSpeakersVoice) {
  cl_Sim* woman = NewSim(30);
  woman->GetCharacterSystem()->SetGender(0);
  cl_Sim* girl = NewSim(8);
  girl->GetCharacterSystem()->SetGender(0);
  // Without a voice of its own a sim gets one of three by its identifier: 7 % 3 + 1 = 2, for
  // example. The result stays the same for the same sim and lies between 1 and 3.
  auto voice = [](char const* prefix, cl_Sim* sim) {
    return std::string(prefix) + std::to_string(sim->GetID() % 3 + 1);
  };
  struct st_Case {
    int m_Type;
    cl_OrvelObject* m_Speaker;
    std::string m_Voice;  // empty: no sample
  };
  // The number in the label decides how the speaker is used. Types 2 and 3 accept one gender each
  // and give no sample for the other. Type 7 picks a fixed voice by gender, and type 8 gives the
  // girl of 8 years a child's voice but the grown man his own. Types such as 1, 5 and 9 need no
  // speaker.
  st_Case const cases[] = {
      {1, nullptr, "N1"},  {2, m_Sim, voice("M", m_Sim)},
      {2, woman, ""},      {3, woman, voice("F", woman)},
      {3, m_Sim, ""},      {4, woman, voice("F", woman)},
      {4, m_Bakery, ""},   {5, nullptr, "B1"},
      {6, nullptr, "G1"},  {7, m_Sim, "B1"},
      {7, woman, "G1"},    {7, nullptr, ""},
      {8, girl, "G1"},     {8, m_Sim, voice("M", m_Sim)},
      {8, nullptr, ""},    {9, nullptr, "T1"},
      {13, nullptr, "Z1"}, {21, nullptr, "P1"},
  };
  for (st_Case const& c : cases) {
    char label[32];
    // The type is padded to two digits, so 2 becomes "_SPEECH_SPEAKER_02_+0". That is 21
    // characters and the terminator, which fits the 32.
    std::snprintf(label, sizeof(label), "_SPEECH_SPEAKER_%02d_+0", c.m_Type);
    kernel::cl_String sample;
    bool const found = cl_OrvelTextParser::GetSample(label, sample, c.m_Speaker);
    EXPECT_EQ(found, !c.m_Voice.empty()) << c.m_Type;
    if (found) {
      EXPECT_EQ(std::string(sample.GetBuffer()), "speech/" + c.m_Voice + "/" + label + ".ogg")
          << c.m_Type;
    }
  }
  // A model with a voice of its own speaks with it, whatever its identifier says.
  m_Sim->GetCharModel()->GetDesc().m_VoiceID = 7;
  woman->GetCharModel()->GetDesc().m_VoiceID = 2;
  st_Case const voiced[] = {
      {2, m_Sim, "M7"}, {3, woman, "F2"}, {4, woman, "F2"}, {8, m_Sim, "M7"}, {3, m_Sim, ""},
  };
  for (st_Case const& c : voiced) {
    char label[32];
    std::snprintf(label, sizeof(label), "_SPEECH_SPEAKER_%02d_+0", c.m_Type);
    kernel::cl_String sample;
    bool const found = cl_OrvelTextParser::GetSample(label, sample, c.m_Speaker);
    EXPECT_EQ(found, !c.m_Voice.empty()) << c.m_Type;
    if (found) {
      EXPECT_EQ(std::string(sample.GetBuffer()), "speech/" + c.m_Voice + "/" + label + ".ogg")
          << c.m_Type;
    }
  }
  kernel::cl_String folder;
  EXPECT_TRUE(cl_OrvelTextParser::GetMaleVoice(m_Sim, folder));
  EXPECT_STREQ(folder.GetBuffer(), "M7");
  EXPECT_TRUE(cl_OrvelTextParser::GetVoice(m_Bakery, "F", 3, folder))
      << "no sim: by its identifier";
  EXPECT_EQ(std::string(folder.GetBuffer()), "F" + std::to_string(m_Bakery->GetID() % 3 + 1));
  // Without a speaker or without a prefix no folder can be named, and GetVoice reports that by
  // returning false.
  EXPECT_FALSE(cl_OrvelTextParser::GetVoice(nullptr, "F", 3, folder));
  EXPECT_FALSE(cl_OrvelTextParser::GetVoice(m_Sim, nullptr, 3, folder));

  kernel::cl_String sample;
  EXPECT_TRUE(
      cl_OrvelTextParser::ParseSoundLabel("_speech_speaker_01_+0", sample, nullptr));  // any case
  EXPECT_FALSE(cl_OrvelTextParser::GetSample("_SPEECH_NOBODY", sample, m_Sim));
  // ParseSoundLabel has one overload for a label and one for a text object. The cast picks the
  // label's, which a bare nullptr could not do.
  EXPECT_FALSE(
      cl_OrvelTextParser::ParseSoundLabel(static_cast<char const*>(nullptr), sample, m_Sim));

  // The name stays within its 128 characters.
  std::string const longLabel(300, 'a');
  ASSERT_TRUE(cl_OrvelTextParser::BuildSampleName(longLabel.c_str(), "N1", sample));
  // One of the 128 characters is the terminator, so 127 are left for the name. The folder part
  // "speech/N1/" takes the first 10 and must survive whole.
  EXPECT_EQ(sample.GetLength(), 127);
  EXPECT_EQ(std::string(sample.GetBuffer()).substr(0, 10), "speech/N1/");
}

TEST_F(TextParserTest, TheTextSystemMakesSpokenTextsThroughTheParser) {
  // The label asks for speaker type 2, a man's voice, and m_Sim has gender 1, so a sample can be
  // found for him. The text after "@T" is the spoken text.
  cl_SmartPointer<playcore::i_TextObject> text = playcore::cl_TextSystem::GetInstance()->MakeText(
      "@L_SPEECH_SPEAKER_02@T>Hello %1SV<", nullptr,
      services::cl_Variant(static_cast<int32_t>(m_Sim->GetID())));
  ASSERT_TRUE(text);
  EXPECT_TRUE(DynamicCast<cl_OrvelTextObject>(text.Get()));
  EXPECT_TRUE(cl_OrvelTextParser::ParseSoundLabel(text, m_Sim));
  // The expected path uses the label that the text object itself reports, so the test holds for
  // whichever variant of the label the text system chose.
  EXPECT_EQ(std::string(text->GetSoundSample().GetBuffer()),
            "speech/M" + std::to_string(m_Sim->GetID() % 3 + 1) + "/" +
                text->GetSoundLabel().GetBuffer() + ".ogg");
  EXPECT_FALSE(
      cl_OrvelTextParser::ParseSoundLabel(static_cast<playcore::i_TextObject*>(nullptr), m_Sim));
}

TEST_F(TextParserTest, NewsCarryTheirFormattedTexts) {
  // The body label is "$Z%1SN is here.#T[4]": "$Z" has to arrive as alignment 4, "#T[4]" as a
  // fade-out of 4 seconds, and neither may be left in the text. The remaining arguments are passed
  // empty.
  ASSERT_TRUE(cl_OrvelWorld::ShowHudNewsMessage(
      nullptr, nullptr, nullptr, "default", 1.0f, "@LSpring", "@L_NEWS_ARRIVAL_BODY",
      static_cast<int32_t>(m_Sim->GetID()), cl_OrvelWorld::t_Argument(),
      cl_OrvelWorld::t_Argument(), cl_OrvelWorld::t_Argument(), cl_OrvelWorld::t_Argument()));
  ASSERT_TRUE(m_Hud->LastNews());
  auto* body = DynamicCast<cl_OrvelTextObject>(m_Hud->LastNews()->m_spBodyText.Get());
  ASSERT_TRUE(body);
  EXPECT_EQ(Utf8(body->GetLocalizedText()), "Hans Fugger is here.");
  EXPECT_EQ(body->GetAlignment(), 4);
  float seconds = 0.0f;
  EXPECT_TRUE(body->GetDirectTextFadeoutTime(seconds));
  EXPECT_FLOAT_EQ(seconds, 4.0f);
  EXPECT_EQ(Utf8(m_Hud->LastNews()->m_spHeaderText->GetLocalizedText()), "Spring");
}

TEST_F(TextParserTest, TheModuleInstallsAndRemovesTheParser) {
  // The fixture's text system goes first, so m_pParser is stale from here on. Without a text
  // system the module's Init has to fail, and it must not create one on the way, which
  // FindInstance checks without creating one itself.
  playcore::cl_TextSystem::ReleaseInstance();
  cl_SmartPointer<cl_TextSystemModule> module = new cl_TextSystemModule();
  EXPECT_FALSE(module->Init(m_spGame));
  EXPECT_EQ(playcore::cl_TextSystem::FindInstance(), nullptr);

  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  cl_SmartPointer<cl_TextSystemModule> installed = new cl_TextSystemModule();
  ASSERT_TRUE(installed->Init(m_spGame));
  EXPECT_TRUE(DynamicCast<cl_OrvelTextParser>(texts->GetParser()));
  // Exit takes the parser out but leaves the text system in place, so `texts` can still be asked.
  // TearDown releases it later.
  EXPECT_TRUE(installed->Exit());
  EXPECT_EQ(texts->GetParser(), nullptr);
}

}  // namespace
