#include "services/SqlPrintf.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace yarvo::services {

namespace {

// The arguments after the format, taken in order as SQLite's printf takes them; one that is
// missing reads as 0, 0.0 or no text.
class cl_Arguments {
 public:
  cl_Arguments(sqlite3_value** values, int count) : m_pValues(values), m_Count(count) {}
  sqlite3_int64 Int() { return m_Used < m_Count ? sqlite3_value_int64(m_pValues[m_Used++]) : 0; }
  double Double() { return m_Used < m_Count ? sqlite3_value_double(m_pValues[m_Used++]) : 0.0; }
  char const* Text() {
    return m_Used < m_Count ? reinterpret_cast<char const*>(sqlite3_value_text(m_pValues[m_Used++]))
                            : nullptr;
  }

 private:
  sqlite3_value** m_pValues;
  int m_Count;
  int m_Used = 0;
};

// One conversion as SQLite reads it: flags, width and precision (digits or '*'), 'l' or
// 'll', then the conversion letter. Width and precision are normalised as SQLite does (a
// negative width from '*' justifies left; precision -1 means none given).
struct st_Conversion {
  bool m_bLeft = false, m_bAlternate = false, m_bAlternate2 = false, m_bZero = false,
       m_bThousands = false;
  char m_Sign = 0;  // '+' or ' ', the last given
  int m_Width = 0;
  int m_Precision = -1;
  char m_Type = 0;
};

// Reads the conversion that starts after a '%' at `at`, taking '*' values from `args`;
// `at` is left on the conversion letter (or the format's end).
st_Conversion ReadConversion(char const*& at, cl_Arguments& args) {
  st_Conversion conversion;
  for (;; ++at) {
    switch (*at) {
      case '-':
        conversion.m_bLeft = true;
        continue;
      case '+':
      case ' ':
        conversion.m_Sign = *at;
        continue;
      case '#':
        conversion.m_bAlternate = true;
        continue;
      case '!':
        conversion.m_bAlternate2 = true;
        continue;
      case '0':
        conversion.m_bZero = true;
        continue;
      case ',':
        conversion.m_bThousands = true;
        continue;
      default:
        break;
    }
    break;
  }
  if (*at >= '1' && *at <= '9') {
    unsigned width = 0;
    for (; *at >= '0' && *at <= '9'; ++at) width = width * 10 + static_cast<unsigned>(*at - '0');
    conversion.m_Width = static_cast<int>(width & 0x7fffffffu);
  } else if (*at == '*') {
    int const width = static_cast<int>(args.Int());
    if (width < 0) {
      conversion.m_bLeft = true;
      conversion.m_Width = width >= -2147483647 ? -width : 0;
    } else {
      conversion.m_Width = width;
    }
    ++at;
  }
  if (*at == '.') {
    ++at;
    if (*at == '*') {
      int const precision = static_cast<int>(args.Int());
      conversion.m_Precision = precision >= 0             ? precision
                               : precision >= -2147483647 ? -precision
                                                          : -1;
      ++at;
    } else {
      unsigned precision = 0;
      for (; *at >= '0' && *at <= '9'; ++at)
        precision = precision * 10 + static_cast<unsigned>(*at - '0');
      conversion.m_Precision = static_cast<int>(precision & 0x7fffffffu);
    }
  }
  if (*at == 'l') {
    ++at;
    if (*at == 'l') ++at;
  }
  conversion.m_Type = *at;
  return conversion;
}

// The conversion as C format text for sqlite3_str_appendf, with its width and precision
// handed over as '*' values so that digits are never read twice.
std::string CFormat(st_Conversion const& conversion, char const* length, char type) {
  std::string format = "%";
  if (conversion.m_bLeft) format += '-';
  if (conversion.m_Sign) format += conversion.m_Sign;
  if (conversion.m_bAlternate) format += '#';
  if (conversion.m_bAlternate2) format += '!';
  if (conversion.m_bZero) format += '0';
  if (conversion.m_bThousands) format += ',';
  format += '*';
  if (conversion.m_Precision >= 0) format += ".*";
  return format + length + type;
}

template <typename... T>
void AppendConversion(sqlite3_str* out, st_Conversion const& conversion, char const* length,
                      char type, T... value) {
  std::string const format = CFormat(conversion, length, type);
  if (conversion.m_Precision >= 0) {
    sqlite3_str_appendf(out, format.c_str(), conversion.m_Width, conversion.m_Precision, value...);
  } else {
    sqlite3_str_appendf(out, format.c_str(), conversion.m_Width, value...);
  }
}

// The first character of a %c text: up to four bytes of UTF-8, copied as they are; no text
// gives one zero byte.
struct st_Character {
  unsigned char m_Bytes[4] = {0, 0, 0, 0};
  int m_Length = 1;
  explicit st_Character(char const* text) {
    if (!text) return;
    auto const* at = reinterpret_cast<unsigned char const*>(text);
    m_Bytes[0] = *at++;
    if ((m_Bytes[0] & 0xc0) != 0xc0) return;
    while (m_Length < 4 && (*at & 0xc0) == 0x80) m_Bytes[m_Length++] = *at++;
  }
};

// %c: the character `precision` times, the width counted in characters.
void AppendCharacter(sqlite3_str* out, st_Conversion const& conversion,
                     st_Character const& character) {
  char const* bytes = reinterpret_cast<char const*>(character.m_Bytes);
  int const length = character.m_Length;
  int width = conversion.m_Width;
  if (conversion.m_Precision > 1) {
    width -= conversion.m_Precision - 1;
    if (width > 1 && !conversion.m_bLeft) {
      sqlite3_str_appendchar(out, width - 1, ' ');
      width = 0;
    }
    for (int i = 1; i < conversion.m_Precision && sqlite3_str_errcode(out) == SQLITE_OK; ++i) {
      sqlite3_str_append(out, bytes, length);
    }
  }
  if (width > 0) {
    for (int i = 0; i < length; ++i) width += (character.m_Bytes[i] & 0xc0) == 0x80 ? 1 : 0;
  }
  width -= length;
  if (width > 0 && !conversion.m_bLeft) sqlite3_str_appendchar(out, width, ' ');
  sqlite3_str_append(out, bytes, length);
  if (width > 0 && conversion.m_bLeft) sqlite3_str_appendchar(out, width, ' ');
}

// What each conversion letter of SQLite's printf takes and what its precision does. A letter
// not in the table (and the internal %T and %S) ends the text there.
enum class en_Takes { kInt, kDouble, kText, kCharacter, kNothing };
enum class en_Precision { kPads, kCuts, kIgnored };
struct st_Letter {
  char m_Letter;
  en_Takes m_Takes;
  en_Precision m_Precision;
};
constexpr st_Letter kLetters[] = {
    {'d', en_Takes::kInt, en_Precision::kPads},
    {'i', en_Takes::kInt, en_Precision::kPads},
    {'u', en_Takes::kInt, en_Precision::kPads},
    {'x', en_Takes::kInt, en_Precision::kPads},
    {'X', en_Takes::kInt, en_Precision::kPads},
    {'o', en_Takes::kInt, en_Precision::kPads},
    {'p', en_Takes::kInt, en_Precision::kPads},
    {'r', en_Takes::kInt, en_Precision::kPads},
    {'f', en_Takes::kDouble, en_Precision::kPads},
    {'e', en_Takes::kDouble, en_Precision::kPads},
    {'E', en_Takes::kDouble, en_Precision::kPads},
    {'g', en_Takes::kDouble, en_Precision::kPads},
    {'G', en_Takes::kDouble, en_Precision::kPads},
    {'c', en_Takes::kCharacter, en_Precision::kPads},
    {'s', en_Takes::kText, en_Precision::kCuts},
    {'z', en_Takes::kText, en_Precision::kCuts},
    {'q', en_Takes::kText, en_Precision::kCuts},
    {'Q', en_Takes::kText, en_Precision::kCuts},
    {'w', en_Takes::kText, en_Precision::kCuts},
    {'%', en_Takes::kNothing, en_Precision::kIgnored},
    {'n', en_Takes::kNothing, en_Precision::kIgnored},
};

st_Letter const* FindLetter(char letter) {
  for (st_Letter const& entry : kLetters) {
    if (entry.m_Letter == letter) return &entry;
  }
  return nullptr;
}

// Formats into `out`; false when a width or precision alone asks for more than `limit`
// bytes, before anything of that size is made.
bool Format(sqlite3_str* out, char const* format, cl_Arguments& args, int limit) {
  for (char const* at = format; *at; ++at) {
    if (*at != '%') {
      char const* run = at;
      while (at[1] && at[1] != '%') ++at;
      sqlite3_str_append(out, run, static_cast<int>(at - run + 1));
      continue;
    }
    ++at;
    if (!*at) {
      sqlite3_str_append(out, "%", 1);
      return true;
    }
    st_Conversion const conversion = ReadConversion(at, args);
    st_Letter const* letter = FindLetter(conversion.m_Type);
    if (!letter) return true;
    if (conversion.m_Type == 'n') {
      sqlite3_str_append(out, "", 0);  // no text, but the result is an empty text, not NULL
      continue;
    }
    if (conversion.m_Width > limit ||
        (letter->m_Precision == en_Precision::kPads && conversion.m_Precision > limit)) {
      return false;
    }
    switch (letter->m_Takes) {
      case en_Takes::kCharacter: {
        st_Character const character(args.Text());
        if (static_cast<int64_t>(conversion.m_Precision) * character.m_Length > limit) return false;
        AppendCharacter(out, conversion, character);
        break;
      }
      case en_Takes::kInt:
        AppendConversion(out, conversion, "ll", conversion.m_Type, args.Int());
        break;
      case en_Takes::kDouble:
        AppendConversion(out, conversion, "", conversion.m_Type, args.Double());
        break;
      case en_Takes::kText:  // %z as %s: there is no text of ours for it to free
        AppendConversion(out, conversion, "", conversion.m_Type == 'z' ? 's' : conversion.m_Type,
                         args.Text());
        break;
      case en_Takes::kNothing:
        AppendConversion(out, conversion, "", conversion.m_Type);
        break;
    }
    if (sqlite3_str_errcode(out) != SQLITE_OK) return true;
  }
  return true;
}

void Printf(sqlite3_context* context, int count, sqlite3_value** values) {
  char const* format =
      count >= 1 ? reinterpret_cast<char const*>(sqlite3_value_text(values[0])) : nullptr;
  if (!format) return;  // NULL, as SQLite's
  sqlite3* db = sqlite3_context_db_handle(context);
  sqlite3_str* out = sqlite3_str_new(db);
  cl_Arguments args(values + 1, count - 1);
  bool const fits = Format(out, format, args, sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
  int const error = sqlite3_str_errcode(out);
  int const length = sqlite3_str_length(out);
  char* text = sqlite3_str_finish(out);
  if (!fits || error == SQLITE_TOOBIG) {
    sqlite3_free(text);
    sqlite3_result_error_toobig(context);
  } else if (error != SQLITE_OK) {
    sqlite3_free(text);
    sqlite3_result_error_nomem(context);
  } else {
    sqlite3_result_text(context, text, length, sqlite3_free);
  }
}

}  // namespace

bool ReplaceSqlPrintf(sqlite3* db) {
  int const flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (char const* name : {"printf", "format"}) {
    if (sqlite3_create_function_v2(db, name, -1, flags, nullptr, &Printf, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace yarvo::services
