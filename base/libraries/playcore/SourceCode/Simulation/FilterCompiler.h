// The state of one compilation of a filter text, shared by the generated scanner and parser
// (FilterScanner.l, FilterParser.y) and the manager. Each compilation has its own, so nothing
// of a parse is process-wide.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "playcore/FilterManager.h"

namespace yarvo::playcore {

// The semantic value of a token or rule: trivially copyable, as the parser's stack is.
struct st_FilterSymbol {
  char const* m_pText;              // names and value texts, owned by the compiler
  int m_Int;                        // integers, comparisons, value types, NOT flags
  float m_Float;                    // floats
  i_FilterOperation* m_pOperation;  // the word's operation; null when it could not be made
};

class cl_FilterCompiler {
 public:
  cl_FilterCompiler(cl_FilterManager* manager, bool trace);

  // Scans and parses `text`; the compiled root stage, or null (with the reason logged in the
  // trace) after a syntax error, a parser stack overflow or an operation that cannot be made.
  cl_SmartPointer<cl_Filter> Compile(std::string_view text);

  // ---- called by the scanner
  char const* Keep(char const* text, std::size_t length);

  // ---- called by the parser's rules
  void Trace(char const* text);
  void SyntaxError(char const* message);
  i_FilterOperation* MakeOperation(char const* name);
  i_FilterOperation* SetComparison(i_FilterOperation* operation, int comparison,
                                   st_FilterSymbol const& value);
  i_FilterOperation* MakePropertyWord(char const* name, int comparison,
                                      st_FilterSymbol const& value);
  void AddAnd(i_FilterOperation* operation);
  void AddOr(i_FilterOperation* operation);
  void SetNot() { m_bNot = true; }
  void NextStage();

 private:
  // The NOT flag goes to the operation that is added next.
  void TakeNot(i_FilterOperation& operation);

  cl_FilterManager* m_pManager;
  bool m_bTrace;
  bool m_bFailed = false;
  cl_SmartPointer<cl_Filter> m_spRoot;
  cl_Filter* m_pCurrent = nullptr;
  std::unique_ptr<cl_Filter::t_Operations> m_pGroup;  // the pending group of alternatives
  bool m_bNot = false;
  std::deque<std::string> m_Texts;                         // what the symbols' texts point at
  std::vector<cl_SmartPointer<i_FilterOperation>> m_Made;  // keeps words' operations alive
};

// Numbers as every peer reads them, whatever the locale: an optional sign and the decimal
// number at the start of the text (0 when there is none); integers saturate.
int ParseFilterInt(char const* text, std::size_t length);
float ParseFilterFloat(char const* text, std::size_t length);

}  // namespace yarvo::playcore
