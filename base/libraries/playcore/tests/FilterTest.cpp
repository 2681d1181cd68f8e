// The filter language: what texts compile into (stages, terms, groups, NOT) and keep, the
// compiler's trace, texts that do not compile, the cache, maximum counts and the searches by
// record and name.
#include <algorithm>

#include "FilterFixture.h"
#include "kernel/String.h"
#include "services/Log.h"

namespace filtertest {

YARVO_IMPLEMENT_CLASS(cl_TestPeasant, cl_SimObject, 0)
YARVO_IMPLEMENT_CLASS(cl_TestHouse, cl_SimObject, 0)

namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_INFO;
using yarvo::services::EN_LOG_LEVEL_WARNING;

// How many warnings hold `part`.
long Warnings(cl_LogCapture const& log, char const* part) {
  auto const records = log.GetRecords();
  return std::count_if(records.begin(), records.end(), [&](auto const& record) {
    return record.m_Level == EN_LOG_LEVEL_WARNING && record.m_Text.find(part) != std::string::npos;
  });
}

// One stage as text: each term by its operation (the property or the class after "cl_GF"),
// "!" for NOT, alternatives as "(x|y)"; stages joined by " ; ".
std::string Shape(cl_Filter const* filter) {
  auto name = [](i_FilterOperation const& operation) {
    std::string text = operation.IsNotOperation() ? "!" : "";
    if (auto const* property = yarvo::DynamicCast<cl_PropertyOperation>(&operation))
      return text + property->GetPropertyName().GetBuffer();
    return text + (operation.GetCreateStruct()->m_ClassName + 5);
  };
  std::string shape;
  for (; filter; filter = filter->GetNextFilter()) {
    if (!shape.empty()) shape += " ; ";
    std::string stage;
    for (auto const& term : filter->GetTerms()) {
      if (!stage.empty()) stage += " ";
      if (term->m_spOperation) {
        stage += name(*term->m_spOperation);
      } else {
        std::string group;
        for (auto const& alternative : *term->m_pOrOperations)
          group += (group.empty() ? "" : "|") + name(*alternative);
        stage += "(" + group + ")";
      }
    }
    shape += stage;
  }
  return shape;
}

// The compiler's trace lines of a log, without their channel tag.
std::vector<std::string> TraceOf(cl_LogCapture const& log) {
  std::vector<std::string> lines;
  for (auto const& record : log.GetRecords()) {
    std::string const text = record.m_Text;
    std::size_t const at = text.find("@Filter ");
    if (record.m_Level == EN_LOG_LEVEL_INFO && at != std::string::npos)
      lines.push_back(text.substr(at + 8));
  }
  return lines;
}

std::vector<std::string> Only(std::vector<std::string> const& lines,
                              std::vector<std::string> const& wanted) {
  std::vector<std::string> kept;
  for (auto const& line : lines) {
    if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) kept.push_back(line);
  }
  return kept;
}

class FilterLanguage : public FilterFixture {
 protected:
  void SetUp() override {
    FilterFixture::SetUp();
    // Which of the properties A, B and C each candidate has set to 1.
    struct {
      char const* name;
      int a, b, c;
    } const sims[] = {
        {"n1", 1, 1, 0}, {"n2", 1, 0, 1}, {"n3", 1, 0, 0}, {"n4", 0, 1, 1}, {"n5", 0, 0, 1}};
    m_spGroup = new cl_CoreNode("group");
    m_spWorld->AddChild(*m_spGroup);
    for (auto const& s : sims) {
      auto sim = Add(s.name, {}, m_spGroup);
      sim->SetValueInt("A", s.a);
      sim->SetValueInt("B", s.b);
      sim->SetValueInt("C", s.c);
    }
  }
  cl_SmartPointer<cl_CoreNode> m_spGroup;
};

#define A "(Object.Property.A == 1)"
#define B "(Object.Property.B == 1)"
#define C "(Object.Property.C == 1)"

TEST_F(FilterLanguage, TextsCompileIntoStagesAndTerms) {
  m_spManager->SetLogFilterMessages(true);
  struct {
    char const* text;
    char const* shape;  // null: does not compile
    Names kept;
    std::vector<std::string> adds;  // ADDOperation / OROperation in order
  } const cases[] = {
      {"__F(" A " AND " B " OR " C ")",
       "A (B|C)",
       {"n1", "n2"},
       {"ADDOperation", "OROperation", "ADDOperation"}},
      {"__F(" A " OR " B " AND " C ")",
       "(A|B) C",
       {"n2", "n4"},
       {"OROperation", "ADDOperation", "ADDOperation"}},
      {"__F(NOT " A " OR " B ")", "(!A|B)", {"n4", "n5", "n1"}, {"OROperation", "ADDOperation"}},
      {"__F(" A " AND NOT " B ")", "A !B", {"n2", "n3"}, {"ADDOperation", "ADDOperation"}},
      // a group keeps what any alternative keeps, in the order first kept
      {"__F(" A " OR NOT " B " OR " C ")",
       "(A|!B|C)",
       {"n1", "n2", "n3", "n5", "n4"},
       {"OROperation", "OROperation", "ADDOperation"}},
      {"__F(" A ";" B " ; (Object.GetParent))",
       "A ; B ; GetParent",
       {"group"},
       {"ADDOperation", "ADDOperation", "ADDOperation"}},
      {"__F(NOT " A " ; NOT " C ")", "!A ; !C", {}, {"ADDOperation", "ADDOperation"}},
      // blanks anywhere, and characters after the bracket that form no token
      {"  __F (\t" A "\n)  ~~ ", "A", {"n1", "n2", "n3"}, {"ADDOperation"}},
      // an opening bracket before a float belongs to the float
      {"__F((Object.GetParent( 2.5])))",
       "GetParent",
       {"group", "group", "group", "group", "group"},
       {"ADDOperation"}},
      {"__F((Object.GetParent(2.5])))", nullptr, {}, {}},
      // empty, lower-case "and", tokens after the bracket, a float without its "]"
      {"__F()", nullptr, {}, {}},
      {"__F(" A " and " B ")", nullptr, {}, {}},
      {"__F(" A ") AND", nullptr, {}, {}},
      {"__F((Object.Property.A > 0.5))", nullptr, {}, {}},
      // an operation that does not exist
      {"__F(" A " AND (Object.NoSuchOperation))", nullptr, {}, {}},
  };
  for (auto const& c : cases) {
    cl_LogCapture log;
    yarvo::kernel::cl_String const text(c.text);
    cl_Filter* filter = m_spManager->CreateFilter(text, text.GetHashCode() ^ 0x5a5a5a5au);
    if (!c.shape) {
      EXPECT_EQ(filter, nullptr) << c.text;
      EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "does not compile")) << c.text;
      EXPECT_EQ(Find(c.text), 0) << c.text;
      continue;
    }
    ASSERT_NE(filter, nullptr) << c.text;
    EXPECT_EQ(Shape(filter), c.shape) << c.text;
    EXPECT_EQ(Only(TraceOf(log), {"ADDOperation", "OROperation"}), c.adds) << c.text;
    EXPECT_EQ(Found(c.text), c.kept) << c.text;
  }
}

TEST_F(FilterLanguage, TraceFollowsTheRulesAndTheErrors) {
  m_spManager->SetLogFilterMessages(true);
  {
    cl_LogCapture log;
    Find("__F(NOT " A
         " AND (Object.Property.Name == Bob) OR (Object.Property.F < 2.5f]) OR (Object.Property.X "
         "== TRUE))");
    std::vector<std::string> const expected = {
        "Begin",   "OPENBRACKET",  "OPENBRACKET",   "CLOSEBRACKET",
        "1",       "ADDOperation", "OPENBRACKET",   "CLOSEBRACKET",
        "0",       "OROperation",  "OPENBRACKET",   "CLOSEBRACKET",
        "2",       "OROperation",  "OPENBRACKET",   "CLOSEBRACKET",
        "3",       "ADDOperation", "word",          "word OR",
        "word OR", "word AND",     "not..last exp", "CLOSEBRACKET",
        "filter"};
    EXPECT_EQ(TraceOf(log), expected);
  }
  {
    // "and" is a name: the first word is read, but no term is built before the error.
    cl_LogCapture log;
    Find("__F((Object.GetParent) and (Object.GetParent))");
    std::vector<std::string> const expected = {"Begin",
                                               "OPENBRACKET",
                                               "OPENBRACKET",
                                               "CLOSEBRACKET",
                                               "openbracket gamefilter closebracket",
                                               "parse error"};
    EXPECT_EQ(TraceOf(log), expected);
  }
  {
    // Without the setting nothing is traced.
    m_spManager->SetLogFilterMessages(false);
    cl_LogCapture log;
    Find("__F(" B " AND " C ")");
    EXPECT_TRUE(TraceOf(log).empty());
  }
}

TEST_F(FilterLanguage, ValuesReachTheOperations) {
  yarvo::kernel::cl_String const text =
      "__F((Object.Property.I >= +7) AND (Object.Property.F != -2.5f]) AND (Object.Property.T == "
      "TRUE) AND "
      "(Object.Property.U == FALSE) AND (Object.Property.N <= Bob_2) AND (Object.GetParent(12)))";
  cl_Filter* filter = m_spManager->CreateFilter(text, 1);
  ASSERT_NE(filter, nullptr);
  struct {
    int comparison, type;
    char const* target;
  } const expected[] = {
      {3, 1, "7"}, {1, 2, "-2.500000"}, {0, 3, "True"}, {0, 3, "False"}, {5, 0, "Bob_2"}};
  auto const& terms = filter->GetTerms();
  ASSERT_EQ(terms.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) {
    i_FilterOperation const& operation = *terms[i]->m_spOperation;
    EXPECT_EQ(operation.GetComparison(), expected[i].comparison) << i;
    EXPECT_EQ(operation.GetCompareType(), expected[i].type) << i;
    EXPECT_STREQ(operation.GetCompareTarget().GetBuffer(), expected[i].target) << i;
  }
  EXPECT_EQ(terms[5]->m_spOperation->GetReferenceValue(), 12.0f);

  // Numbers convert alike whatever the locale: a float is the number at its start (0 when
  // there is none); integers saturate.
  struct {
    char const* argument;
    float value;
  } const numbers[] = {{"+2.5]", 2.5f},
                       {"-.5f]", -0.5f},
                       {"1.2.3]", 1.2f},
                       {"\"|,]", 0.0f},
                       {"+42", 42.0f},
                       {"99999999999", 2147483647.0f},
                       {"-99999999999", -2147483648.0f}};
  for (auto const& n : numbers) {
    std::string const word = std::string("__F((Object.GetParent( ") + n.argument + ")))";
    cl_Filter* parsed =
        m_spManager->CreateFilter(word.c_str(), 100 + static_cast<uint32_t>(&n - numbers));
    ASSERT_NE(parsed, nullptr) << word;
    EXPECT_EQ(parsed->GetTerms()[0]->m_spOperation->GetReferenceValue(), n.value) << word;
  }
}

TEST_F(FilterLanguage, EachTextCompilesOnceAndFailuresEachTime) {
  m_spManager->SetLogFilterMessages(true);
  cl_LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Find("__F(" A ")"), 3);
    EXPECT_EQ(Find("__F(" A " and)"), 0);
    EXPECT_EQ(Find("__F(" A " AND (Object.NoSuchOperation))"), 0);
  }
  auto const trace = TraceOf(log);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Begin"), 7) << "a failure is not cached";
  EXPECT_EQ(Warnings(log, "does not compile"), 6);
  // An unknown operation is a log line each time, never a message box.
  EXPECT_EQ(Warnings(log, "Could Not Create Filterclass 'NoSuchOperation'"), 3);
  EXPECT_EQ(m_spManager->GetCachedFilterCount(), 1u);

  // Texts that share the kernel's hash stay two filters.
  std::string const first = "__F((Object.Property.Aq == 1))",
                    second = "__F((Object.Property.Ba == 1))";
  ASSERT_EQ(yarvo::kernel::cl_String(first.c_str()).GetHashCode(),
            yarvo::kernel::cl_String(second.c_str()).GetHashCode());
  m_spGroup->GetChildAt(0)->SetValueInt("Aq", 1);
  m_spGroup->GetChildAt(1)->SetValueInt("Ba", 1);
  EXPECT_EQ(Found(first), Names{"n1"});
  EXPECT_EQ(Found(second), Names{"n2"});
  EXPECT_EQ(Found(first), Names{"n1"});
}

// The cache keeps a bounded number of texts, dropping the one used longest ago; a dropped text
// compiles again when searched and finds the same.
TEST_F(FilterLanguage, TheCacheDropsTheTextUsedLongestAgo) {
  std::size_t const bound = cl_FilterManager::ms_MaxCachedFilters;
  auto numbered = [](std::size_t n) {
    return "__F((Object.Property.B < " + std::to_string(n + 2) + "))";
  };
  EXPECT_EQ(Found("__F(" A ")"), (Names{"n1", "n2", "n3"}));
  for (std::size_t n = 0; n < bound + 50; ++n) {
    EXPECT_EQ(Find(numbered(n)), 5) << n;
    if (n % 100 == 0) {
      EXPECT_EQ(Find("__F(" A ")"), 3);  // kept in use
    }
  }
  EXPECT_EQ(m_spManager->GetCachedFilterCount(), bound);

  m_spManager->SetLogFilterMessages(true);
  cl_LogCapture log;
  auto compiles = [&] {
    auto const trace = TraceOf(log);
    return std::count(trace.begin(), trace.end(), "Begin");
  };
  EXPECT_EQ(Found("__F(" A ")"), (Names{"n1", "n2", "n3"}));
  EXPECT_EQ(Find(numbered(bound + 49)), 5);
  EXPECT_EQ(compiles(), 0) << "recently used texts stay";
  EXPECT_EQ(Find(numbered(1)), 5);
  EXPECT_EQ(compiles(), 1) << "the oldest was dropped and compiles again";
  EXPECT_EQ(m_spManager->GetCachedFilterCount(), bound);
}

TEST_F(FilterLanguage, MaximumAndSources) {
  std::string const all = "__F((Object.HasProperty(A)))";
  EXPECT_EQ(Find(all, -1), 5);
  EXPECT_EQ(Found(all, 2), (Names{"n1", "n2"}));
  EXPECT_EQ(Find(all, 0), 0);
  EXPECT_EQ(m_spManager->Find(nullptr, m_spSource, all.c_str(), m_spResult, nullptr, -1), 0);
  EXPECT_EQ(m_spManager->Find(m_spWorld, m_spSource, all.c_str(), nullptr, nullptr, -1), 0);
  cl_SmartPointer<cl_CoreNode> empty = new cl_CoreNode();
  EXPECT_EQ(m_spManager->Find(m_spWorld, empty, all.c_str(), m_spResult, nullptr, -1), 0);

  // Without a source the whole world is searched: its tree, depth first.
  m_spResult->RemoveAllLinks();
  EXPECT_EQ(m_spManager->Find(m_spWorld, nullptr, "__F(" C ")", m_spResult, nullptr, -1), 3);
  EXPECT_EQ(ResultNames(), (Names{"n2", "n4", "n5"}));
}

TEST_F(FilterLanguage, SixThousandWordsOverflowTheParserStack) {
  m_spManager->SetLogFilterMessages(true);
  std::string text = "__F(" A;
  for (int i = 1; i < 6000; ++i) text += " AND " A;
  text += ")";
  cl_LogCapture log;
  EXPECT_EQ(Find(text), 0);
  auto const trace = TraceOf(log);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "parser stack overflow"), trace.end());
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "does not compile"));

  // A long term that fits the stack still works.
  std::string fits = "__F(" A;
  for (int i = 1; i < 1000; ++i) fits += " AND " A;
  EXPECT_EQ(Find(fits + ")"), 3);
}

class FilterRecords : public FilterFixture {};

TEST_F(FilterRecords, ByIDAndByName) {
  MakeDatabase(R"sql(
CREATE TABLE Filter (id INTEGER PRIMARY KEY, name TEXT, filter TEXT);
INSERT INTO Filter VALUES (1, 'Rich', '__F((Object.Property.Gold > 10))');
INSERT INTO Filter VALUES (2, 'Broken', NULL);
INSERT INTO Filter VALUES (3, 'rich', '__F((Object.Property.Gold < 10))');
)sql");
  ASSERT_TRUE(m_spManager->Init());
  Add("poor")->SetValueInt("Gold", 1);
  Add("rich")->SetValueInt("Gold", 50);
  auto byID = [&](int id, cl_CoreNode* source, cl_SimWorld* world) {
    m_spResult->RemoveAllLinks();
    m_spManager->FindByID(world, source, id, m_spResult, m_spHolder, -1);
    return ResultNames();
  };
  EXPECT_EQ(byID(1, m_spSource, m_spWorld), Names{"rich"});
  EXPECT_EQ(byID(2, m_spSource, m_spWorld), Names{});
  EXPECT_EQ(byID(9, m_spSource, m_spWorld), Names{});
  // Record 0 is no filter: the source as it is, or the world's tree.
  EXPECT_EQ(byID(0, m_spSource, m_spWorld), (Names{"poor", "rich"}));
  Names const tree = byID(0, nullptr, m_spWorld);  // the world's own helpers too
  EXPECT_EQ(tree.size(), static_cast<std::size_t>(m_spWorld->GetChildCnt()));
  EXPECT_EQ(std::count(tree.begin(), tree.end(), "rich"), 1);
  EXPECT_EQ(byID(0, nullptr, nullptr), Names{});

  // By the name in column 1, exactly as written.
  m_spResult->RemoveAllLinks();
  EXPECT_EQ(m_spManager->FindByName(m_spWorld, m_spSource, "rich", m_spResult, m_spHolder, -1), 1);
  EXPECT_EQ(ResultNames(), Names{"poor"});
  m_spResult->RemoveAllLinks();
  EXPECT_EQ(m_spManager->FindByName(m_spWorld, m_spSource, "Nobody", m_spResult, m_spHolder, -1),
            0);
}

TEST_F(FilterRecords, WithoutTheTableInitFails) {
  cl_LogCapture log;
  EXPECT_FALSE(m_spManager->Init());
  Add("any");
  EXPECT_EQ(m_spManager->FindByID(m_spWorld, m_spSource, 1, m_spResult, nullptr, -1), 0);
  EXPECT_EQ(m_spManager->FindByName(m_spWorld, m_spSource, "x", m_spResult, nullptr, -1), 0);
  // Texts still work.
  EXPECT_EQ(Find("__F((Object.GetParent))"), 1);
}

#undef A
#undef B
#undef C

}  // namespace
}  // namespace filtertest
