/*
 * Turns a filter text into a chain of cl_Filter stages. Compile runs the generated scanner and
 * parser, whose rules call back into the same object: words become operations through
 * MakeOperation or MakePropertyWord, SetComparison fills in what they compare with, and AddAnd,
 * AddOr and NextStage place them in the chain. A word that cannot be made sets m_bFailed and
 * passes on as null, so parsing can go on and Compile gives null at the end. The number parsers
 * use none of that state.
 */
#include "Simulation/FilterCompiler.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

// The generated parser and scanner (build tree).
#include "FilterParser.h"
// The scanner's header declares its functions with the name YYSTYPE, while the parser's header
// gives the type a prefixed name. The macro joins the two and is dropped again at once.
#define YYSTYPE ORVELFILTER_STYPE
#include "FilterScanner.h"
#undef YYSTYPE

#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

namespace yarvo::playcore {

namespace {

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// The sign the scanner allows, then the rest; from_chars takes no "+".
std::string_view SkipPlus(char const* text, std::size_t length) {
  std::string_view view(text ? text : "", text ? length : 0);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  return view;
}

}  // namespace

int ParseFilterInt(char const* text, std::size_t length) {
  std::string_view const view = SkipPlus(text, length);
  // Wider than int, so that 3000000000 is read whole and then cut to INT_MAX below. Only longer
  // numbers reach the out_of_range branch, where the sign picks the limit. "12abc" gives 12.
  long long value = 0;
  auto const [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range)
    return !view.empty() && view.front() == '-' ? INT_MIN : INT_MAX;
  if (error != std::errc()) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float ParseFilterFloat(char const* text, std::size_t length) {
  std::string_view const view = SkipPlus(text, length);
  float value = 0.0f;
  auto const [end, error] =
      std::from_chars(view.data(), view.data() + view.size(), value, std::chars_format::fixed);
  (void)end;
  // Unlike an integer, a float out of range becomes 0 and not the nearest limit. The fixed format
  // takes no exponent: "1.5e3" gives 1.5.
  if (error == std::errc::result_out_of_range) return 0.0f;
  return error == std::errc() ? value : 0.0f;
}

cl_FilterCompiler::cl_FilterCompiler(cl_FilterManager* manager, bool trace)
    : m_pManager(manager), m_bTrace(trace) {}

cl_SmartPointer<cl_Filter> cl_FilterCompiler::Compile(std::string_view text) {
  m_spRoot = new cl_Filter();
  m_pCurrent = m_spRoot;
  m_pGroup.reset();
  m_bNot = false;
  m_bFailed = false;

  void* scanner = nullptr;
  if (orvelfilter_lex_init_extra(this, &scanner) != 0) return nullptr;
  orvelfilter__scan_bytes(text.data(), static_cast<int>(text.size()), scanner);
  int const parsed = orvelfilter_parse(scanner, *this);
  orvelfilter_lex_destroy(scanner);
  // The stages hold their own references by now, so this frees just the operations that a broken
  // parse never added to one.
  m_Made.clear();
  if (parsed != 0 || m_bFailed) return nullptr;

  // Every term closes with a fresh stage after it, so the last stage is always empty.
  for (cl_Filter* stage = m_spRoot; stage; stage = stage->GetNextFilter()) {
    // Cutting the empty last stage also ends the loop, as the stage then has no next one. The root
    // stays even when it has no terms.
    cl_Filter* next = stage->GetNextFilter();
    if (next && next->GetNumOfFilterOperations() == 0 && !next->GetNextFilter())
      stage->SetNextFilter(nullptr);
  }
  return m_spRoot;
}

char const* cl_FilterCompiler::Keep(char const* text, std::size_t length) {
  // The scanner reuses its buffer for later tokens, so the text is copied. A deque never moves its
  // elements when it grows at the end, which keeps the pointers handed out earlier valid.
  m_Texts.emplace_back(text, length);
  return m_Texts.back().c_str();
}

void cl_FilterCompiler::Trace(char const* text) {
  if (m_bTrace) Log()->LogInfo("@Filter %s", text);
}

void cl_FilterCompiler::SyntaxError(char const* message) {
  m_bFailed = true;
  // The parser reports a full stack as memory exhausted.
  bool const overflow = message && std::strstr(message, "exhausted");
  Trace(overflow ? "parser stack overflow" : "parse error");
}

i_FilterOperation* cl_FilterCompiler::MakeOperation(char const* name) {
  // The word in the filter text picks the class: "DistanceTo" makes a cl_GFDistanceTo.
  std::string const className = std::string("cl_GF") + (name ? name : "");
  cl_Root* made = cl_ClassRegistrar::CreateObject(className.c_str());
  auto* operation = ::yarvo::DynamicCast<i_FilterOperation>(made);
  if (!operation) {
    // Something made that is no operation: a counted object goes with its last reference.
    if (auto* counted = ::yarvo::DynamicCast<cl_RootRef>(made))
      cl_SmartPointer<cl_RootRef> release(counted);
    else
      delete made;
    // Filter texts come from data and scripts, which can make endless distinct ones: a log
    // line, never a message box that would stop the game until someone clicks it.
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@Filter #W Filter-Error: CreateGameFilter: Could Not Create Filterclass '%.64s'",
        name ? name : "");
    m_bFailed = true;
    return nullptr;
  }
  // The parser's stack carries bare pointers, so this reference keeps the operation alive until a
  // stage takes it or Compile clears the list.
  m_Made.emplace_back(operation);
  operation->SetFilterManager(m_pManager);
  return operation;
}

i_FilterOperation* cl_FilterCompiler::SetComparison(i_FilterOperation* operation, int comparison,
                                                    st_FilterSymbol const& value) {
  if (!operation) return nullptr;
  operation->SetComparison(comparison);
  operation->SetCompareTarget(value.m_pText);
  operation->SetCompareType(value.m_Int);
  return operation;
}

i_FilterOperation* cl_FilterCompiler::MakePropertyWord(char const* name, int comparison,
                                                       st_FilterSymbol const& value) {
  cl_SmartPointer<cl_PropertyOperation> operation = new cl_PropertyOperation();
  m_Made.emplace_back(operation.Get());
  operation->SetFilterManager(m_pManager);
  operation->SetPropertyName(name);
  // The value type as one digit for the trace; the mask keeps it between '0' and '3'.
  char const digit[] = {static_cast<char>('0' + (value.m_Int & 3)), '\0'};
  Trace(digit);
  return SetComparison(operation, comparison, value);
}

void cl_FilterCompiler::TakeNot(i_FilterOperation& operation) {
  if (m_bNot) operation.SetNotOperation(true);
  m_bNot = false;
}

void cl_FilterCompiler::AddAnd(i_FilterOperation* operation) {
  // A pending NOT belonged to the word that failed and must not pass to the next one.
  if (!operation) {
    m_bNot = false;
    return;
  }
  TakeNot(*operation);
  // The last alternative of a group arrives here, not in AddOr: AddOr(A), AddOr(B), AddAnd(C)
  // gives one term of A, B and C. The move leaves m_pGroup null, so the next AddOr starts a new
  // group.
  if (m_pGroup) {
    m_pGroup->emplace_back(operation);
    m_pCurrent->AddOROperations(std::move(m_pGroup));
  } else {
    m_pCurrent->AddANDOperation(operation);
  }
  Trace("ADDOperation");
}

void cl_FilterCompiler::AddOr(i_FilterOperation* operation) {
  if (!operation) {
    m_bNot = false;
    return;
  }
  TakeNot(*operation);
  if (!m_pGroup) m_pGroup = std::make_unique<cl_Filter::t_Operations>();
  m_pGroup->emplace_back(operation);
  Trace("OROperation");
}

void cl_FilterCompiler::NextStage() {
  cl_SmartPointer<cl_Filter> next = new cl_Filter();
  // The stage before owns the new one from here on; m_pCurrent is a bare pointer into the chain
  // held by m_spRoot.
  m_pCurrent->SetNextFilter(next);
  m_pCurrent = next;
}

}  // namespace yarvo::playcore
