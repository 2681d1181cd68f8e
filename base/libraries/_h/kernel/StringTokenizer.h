// Splits a string into the runs between delimiter characters; paths use the single
// delimiter "\". Works for cl_String and cl_UnicodeString.
#pragma once

#include <type_traits>
#include <utility>

#include "kernel/Root.h"
#include "kernel/String.h"

namespace yarvo::kernel {

template <class S>
class cl_StringTokenizer : public cl_Root {
 public:
  using Unit = std::remove_cvref_t<decltype(std::declval<S const&>()[0])>;

  // `wholeText` splits at the complete delimiter text instead of at any one of its characters.
  cl_StringTokenizer(S const& delimiters, S const* source, bool wholeText = false)
      : m_Delimiters(delimiters), m_pSource(source), m_bWholeText(wholeText) {}

  void SetSource(S const* source) {
    m_pSource = source;
    m_Position = -1;
  }

  // Leading delimiters are skipped; false for a source that is empty or all delimiters.
  bool FirstToken(S& out) {
    m_Position = -1;
    if (!m_pSource) return false;
    int start = SkipDelimiters(0);
    if (start >= m_pSource->GetLength()) {
      m_Position = m_pSource->GetLength();
      return false;
    }
    return Extract(start, out);
  }

  // Empty runs between doubled delimiters are skipped; a source that ends in a delimiter gives
  // one final empty token.
  bool NextToken(S& out) {
    if (!m_pSource) return false;
    if (m_Position < 0) return FirstToken(out);
    int length = m_pSource->GetLength();
    if (m_Position >= length) return false;
    int start = SkipDelimiters(m_Position + DelimiterLength());
    if (start >= length) {
      out.Empty();
      m_Position = length;
      return true;
    }
    return Extract(start, out);
  }

 private:
  int DelimiterLength() const { return m_bWholeText ? m_Delimiters.GetLength() : 1; }

  bool IsDelimiterAt(int index) const {
    int length = m_pSource->GetLength();
    if (index >= length) return false;
    Unit const* text = m_pSource->GetBuffer();
    if (!m_bWholeText) {
      Unit unit = text[index];
      for (int i = 0; i < m_Delimiters.GetLength(); ++i) {
        if (m_Delimiters.GetBuffer()[i] == unit) return true;
      }
      return false;
    }
    int count = m_Delimiters.GetLength();
    if (count == 0 || index + count > length) return false;
    for (int i = 0; i < count; ++i) {
      if (text[index + i] != m_Delimiters.GetBuffer()[i]) return false;
    }
    return true;
  }

  int SkipDelimiters(int index) const {
    while (IsDelimiterAt(index)) index += DelimiterLength();
    return index;
  }

  bool Extract(int start, S& out) {
    int length = m_pSource->GetLength();
    int end = start;
    while (end < length && !IsDelimiterAt(end)) ++end;
    out = m_pSource->Mid(start, end - start);
    m_Position = end;  // the delimiter that ended the token, or the end of the source
    return true;
  }

  S m_Delimiters;
  S const* m_pSource = nullptr;
  int m_Position = -1;
  bool m_bWholeText = false;
};

}  // namespace yarvo::kernel
