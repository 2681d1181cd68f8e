// Resetting a decision's record for a caller that sets two names again at once: the holder ends
// as a full reset followed by those settings would leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/Property.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;

std::vector<std::string> AliasNames(cl_AliasDataHolder const& holder) {
  std::vector<std::string> names;
  for (auto const& [name, object] : holder.GetAliasMap()) names.emplace_back(name.GetBuffer());
  return names;
}

std::vector<std::string> ValueNames(cl_AliasDataHolder& holder) {
  std::vector<std::string> names;
  for (auto it = holder.PropertyMapBegin(); it != holder.PropertyMapEnd(); ++it)
    names.emplace_back(it->first->GetName());
  return names;
}

struct AIPlanExecuteReset : ::testing::Test {
  void SetUp() override { cl_AliasDataHolder::SetGlobalDataHolder(nullptr); }
  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_ScriptRunContext> context = new cl_ScriptRunContext(nullptr, holder, nullptr);
  cl_SmartPointer<cl_AIPlanExecute> record = new cl_AIPlanExecute();
  cl_SmartPointer<cl_CoreNode> dynasty = new cl_CoreNode("dynasty");
  cl_SmartPointer<cl_CoreNode> sim = new cl_CoreNode("sim");
};

TEST_F(AIPlanExecuteReset, OnlyTheNamedAliasAndFloatValueStay) {
  struct st_Case {
    char const* name;
    char const* aliasName;  // how the kept alias was first set
    bool numberAsText;      // the kept value was set as text by a script
    std::vector<std::string> aliases, values;
  } const cases[] = {
      {"the names as set", "dynasty", false, {"dynasty"}, {"AIPlanUniqueNumber"}},
      {"an alias in other letters is the same alias",
       "DYNASTY",
       false,
       {"DYNASTY"},
       {"AIPlanUniqueNumber"}},
      {"a value of another kind goes", "dynasty", true, {"dynasty"}, {}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    holder->Clear(true, true);
    holder->AddAlias(c.aliasName, dynasty, false);
    holder->AddAlias("SIM", sim, false);
    holder->ObtainAliasedList("Workers");
    if (c.numberAsText) {
      holder->SetDataString("AIPlanUniqueNumber", "3");
    } else {
      holder->SetDataFloat("AIPlanUniqueNumber", 3.0f);
    }
    holder->SetDataFloat("AIPlanId", 7.0f);
    holder->SetDataString("Note", "left over");

    record->ResetKeeping(nullptr, context, "dynasty", "AIPlanUniqueNumber");
    EXPECT_EQ(AliasNames(*holder), c.aliases);
    EXPECT_EQ(ValueNames(*holder), c.values);
    for (int i = 0; i < holder->GetChildCnt(); ++i)
      EXPECT_EQ(holder->GetChildAt(i), nullptr) << "the aliased lists go";
    EXPECT_EQ(record->GetScriptContext(), context.Get());
    EXPECT_TRUE(record->GetPlans().empty());
    EXPECT_EQ(record->GetCurrentIndex(), -1);
  }
  // Without names to keep it is Reset.
  holder->AddAlias("SIM", sim, false);
  holder->SetDataFloat("AIPlanId", 7.0f);
  record->ResetKeeping(nullptr, context, nullptr, nullptr);
  EXPECT_TRUE(AliasNames(*holder).empty());
  EXPECT_TRUE(ValueNames(*holder).empty());
}

// The strays go wherever they sort beside the kept alias; a name that the global holder takes
// cannot be removed from this holder by name, and then every alias goes, the kept one too.
TEST_F(AIPlanExecuteReset, StraysGoAroundTheKeptAliasAndAGlobalNameClearsAll) {
  cl_SmartPointer<cl_AliasDataHolder> global = new cl_AliasDataHolder();
  struct st_Case {
    char const* name;
    std::vector<char const*> set;
    bool withGlobal;
    std::vector<std::string> aliases;
  } const cases[] = {
      {"strays before and after",
       {"Alpha", "candidate", "Dynasty", "SIM", "zed"},
       false,
       {"Dynasty"}},
      {"only strays", {"Alpha", "SIM"}, false, {}},
      {"only the kept one", {"dynasty"}, false, {"dynasty"}},
      {"a global name among them", {"#G", "Alpha", "dynasty", "SIM"}, true, {}},
      {"a name beginning with # without a global holder",
       {"#G", "dynasty", "SIM"},
       false,
       {"dynasty"}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_AliasDataHolder::SetGlobalDataHolder(nullptr);
    holder->Clear(true, true);
    for (char const* name : c.set)
      holder->AddAlias(name, name[0] == 'D' || name[0] == 'd' ? dynasty : sim, false);
    if (c.withGlobal) cl_AliasDataHolder::SetGlobalDataHolder(global);
    record->ResetKeeping(nullptr, context, "dynasty", "AIPlanUniqueNumber");
    EXPECT_EQ(AliasNames(*holder), c.aliases);
    EXPECT_TRUE(AliasNames(*global).empty());
  }
  cl_AliasDataHolder::SetGlobalDataHolder(nullptr);
}

}  // namespace
