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
    return m_Used < m_Count ? reinterpret_cast<char const*>(sqlite3_value_text(m_pValues[m_Used++])) : nullptr;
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
  bool m_bLeft = false, m_bAlternate = false, m_bAlternate2 = false, m_bZero = false, m_bThousands = false;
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
      conversion.m_Precision = precision >= 0 ? precision : precision >= -2147483647 ? -precision : -1;
      ++at;
    } else {
      unsigned precision = 0;
      for (; *at >= '0' && *at <= '9'; ++at) precision = precision * 10 + static_cast<unsigned>(*at - '0');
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
void AppendConversion(sqlite3_str* out, st_Conversion const& conversion, char const* length, char type,
                      T... value) {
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
void AppendCharacter(sqlite3_str* out, st_Conversion const& conversion, st_Character const& character) {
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

enum class en_Conversion { kPadded, kCut, kNone, kStop };

// What a conversion letter's precision does: pads (digits, characters), only cuts (texts),
// nothing (a percent sign, %n), or ends the text (anything SQLite's printf does not know, and
// its internal %T and %S).
en_Conversion KindOf(char type) {
  switch (type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'p':
    case 'r':
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'c':
      return en_Conversion::kPadded;
    case 's':
    case 'z':
    case 'q':
    case 'Q':
    case 'w':
      return en_Conversion::kCut;
    case '%':
    case 'n':
      return en_Conversion::kNone;
    default:
      return en_Conversion::kStop;
  }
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
    en_Conversion const kind = KindOf(conversion.m_Type);
    if (kind == en_Conversion::kStop) return true;
    if (conversion.m_Type == 'n') {
      sqlite3_str_append(out, "", 0);  // no text, but the result is an empty text, not NULL
      continue;
    }
    if (conversion.m_Width > limit || (kind == en_Conversion::kPadded && conversion.m_Precision > limit)) {
      return false;
    }
    switch (conversion.m_Type) {
      case 'c': {
        st_Character const character(args.Text());
        if (static_cast<int64_t>(conversion.m_Precision) * character.m_Length > limit) return false;
        AppendCharacter(out, conversion, character);
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'p':
      case 'r':
        AppendConversion(out, conversion, "ll", conversion.m_Type, args.Int());
        break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        AppendConversion(out, conversion, "", conversion.m_Type, args.Double());
        break;
      case '%':
        AppendConversion(out, conversion, "", '%');
        break;
      default:  // s, z (no text of ours to free, so as s), q, Q, w
        AppendConversion(out, conversion, "", conversion.m_Type == 'z' ? 's' : conversion.m_Type, args.Text());
        break;
    }
    if (sqlite3_str_errcode(out) != SQLITE_OK) return true;
  }
  return true;
}

void Printf(sqlite3_context* context, int count, sqlite3_value** values) {
  char const* format = count >= 1 ? reinterpret_cast<char const*>(sqlite3_value_text(values[0])) : nullptr;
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
    if (sqlite3_create_function_v2(db, name, -1, flags, nullptr, &Printf, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace yarvo::services
