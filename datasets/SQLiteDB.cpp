#include "datasets/SQLiteDB.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/SysUtils.h"
#include "platform/Windows.h"

const char16_t* const kNoDataHome =
    u"Error de acceso al directorio de datos:\nno hay una carpeta personal utilizable "
    u"(HOME o XDG_DATA_HOME deben ser una ruta absoluta).";

const char* const kCreateTableSql =
    "CREATE TABLE \"DATOS_SIMBOLO\" (\"NOMBRE\" TEXT NOT NULL  DEFAULT (null) UNIQUE,"
    "\"TIPO\" INTEGER NOT NULL,\"CONTENIDO\" TEXT NOT NULL,"
    "\"FECHA\" DATETIME DEFAULT CURRENT_TIMESTAMP, \"COLOR_FONDO\" INTEGER NOT NULL, "
    "\"COLOR_SIMBOLO\" INTEGER NOT NULL, \"NIVEL_ERROR\" INTEGER NOT NULL, "
    "\"MODULE_SIZE\" INTEGER NOT NULL, \"MARGEN\" INTEGER NOT NULL);";

UnicodeString GetCommonDataFolder() {
  // Linux's limit for a path, not the 260 units of the system the program was made for.
  WCHAR buffer[MAX_SYSTEM_PATH] = {};
  HRESULT result =
      SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return result == S_OK ? UnicodeString(buffer) : UnicodeString();
}

UnicodeString DataFolder() {
  const UnicodeString common = GetCommonDataFolder();
  // Without a home the data would land at the root of the file system: refused instead.
  if (common.empty()) throw Exception(kNoDataHome);
  return common + u"/Klemvarto/Pixmarko/";
}

UnicodeString DatabasePath() { return DataFolder() + u"qr.bd"; }

bool DatabaseFilePresent(const UnicodeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

bool HoldsNoTable(const std::string& path) {
  sqlite3* db = nullptr;
  try {
    TConexionSQLite connection(path, &db, TConexionSQLite::kExistingFile);
    sqlite3_stmt* statement = nullptr;
    bool none = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return none;
  } catch (const std::runtime_error&) {
    return false;
  }
}

TConexionSQLite::TConexionSQLite(const std::string& path, sqlite3** member, OpenMode mode)
    : member_(member), previous_(*member), db_(nullptr) {
  int result = mode == kCreateIfMissing
                   ? sqlite3_open(path.c_str(), member)
                   : sqlite3_open_v2(path.c_str(), member, SQLITE_OPEN_READWRITE, nullptr);
  if (result != SQLITE_OK) {
    // The handle of a failed open only carries the message; release it before throwing.
    std::string message = sqlite3_errmsg(*member);
    sqlite3_close(*member);
    *member = previous_;
    throw std::runtime_error(message);
  }
  db_ = *member;
  sqlite3_create_collation(db_, "NOCASE", SQLITE_UTF8, nullptr, CompareNoCase);
}

TConexionSQLite::~TConexionSQLite() {
  sqlite3_close(db_);
  if (*member_ == db_) *member_ = previous_;
}

namespace {

// How many bytes of a key the decoder may read past its end: the key is first copied into a
// buffer with that much slack, so a whole block can always be loaded. What the slack holds
// does not matter: a block that runs past the end is cut back to it.
constexpr std::size_t kSlack = 16;

// The ASCII bytes that start the block at p, widened into out (which has room for a whole
// block); returns how many bytes were ASCII, up to a block of kSlack.
inline std::size_t WidenAsciiBlock(const unsigned char* p, char16_t* out) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
  return high == 0 ? kSlack : static_cast<std::size_t>(std::countr_zero(high));
#else
  std::size_t ascii = 0;
  while (ascii < kSlack && p[ascii] < 0x80) {
    out[ascii] = p[ascii];
    ++ascii;
  }
  return ascii;
#endif
}

// Well-formed UTF-8 into UTF-16 at out; p has kSlack readable bytes past its n, and out room
// for n + kSlack units. The count of units, or -1 for a malformed sequence, which the layer's
// own decoder settles.
int DecodeWellFormedUtf8(const unsigned char* p, std::size_t n, char16_t* out) {
  const unsigned char* const end = p + n;
  char16_t* const start = out;
  auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  while (p < end) {
    // Names are mostly ASCII: a block at a time.
    std::size_t ascii = WidenAsciiBlock(p, out);
    p += ascii;
    out += ascii;
    if (p >= end) break;
    if (ascii == kSlack) continue;
    unsigned c = *p;
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && continuation(p[1])) {
      *out++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && continuation(p[1]) &&
               continuation(p[2])) {
      char32_t u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) return -1;
      *out++ = static_cast<char16_t>(u);
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4 && end - p >= 4 && continuation(p[1]) &&
               continuation(p[2]) && continuation(p[3])) {
      char32_t u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                   (p[3] & 0x3F);
      if (u < 0x10000 || u > 0x10FFFF) return -1;
      u -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (u >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (u & 0x3FF));
      p += 4;
    } else {
      return -1;
    }
  }
  // The last block may have run into the slack.
  return static_cast<int>(out - start) - static_cast<int>(p - end);
}

// A key as last decoded: its bytes (with slack) and their UTF-16 text, the first length units
// of text. A sort compares one key with many others in a row, so the same bytes come back
// again and again. The buffers only grow: a sort's comparisons do not allocate.
struct DecodedKey {
  std::vector<unsigned char> bytes;
  std::size_t byteCount = 0;
  std::u16string text;
  std::size_t length = 0;  // the empty key to begin with
};

// Names are short: compared and copied inline, a word at a time, the last word overlapping the
// one before it, which is quicker here than the library's calls.
template <typename Word>
inline Word Load(const unsigned char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (Load<std::uint64_t>(a + i) != Load<std::uint64_t>(b + i)) return false;
    }
    return Load<std::uint64_t>(a + n - 8) == Load<std::uint64_t>(b + n - 8);
  }
  if (n >= 4) {
    return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) &&
           Load<std::uint32_t>(a + n - 4) == Load<std::uint32_t>(b + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline void CopyBytes(unsigned char* to, const unsigned char* from, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

[[gnu::always_inline]] inline void DecodeKey(const void* key, int length, DecodedKey& decoded) {
  auto* p = static_cast<const unsigned char*>(key);
  const auto n = static_cast<std::size_t>(length);
  if (decoded.byteCount == n && SameBytes(decoded.bytes.data(), p, n)) return;
  if (decoded.bytes.size() < n + kSlack) decoded.bytes.resize(n + kSlack);
  CopyBytes(decoded.bytes.data(), p, n);
  decoded.byteCount = n;
  if (decoded.text.size() < n + kSlack) decoded.text.resize(n + kSlack);
  int units = DecodeWellFormedUtf8(decoded.bytes.data(), n, decoded.text.data());
  if (units >= 0) {
    decoded.length = static_cast<std::size_t>(units);
  } else {
    decoded.text = UTF8ToUnicodeString(reinterpret_cast<const char*>(p), n);
    decoded.length = decoded.text.size();
  }
}

// The collation's answer for names that first differ at plain ASCII letters, digits, blanks or
// the usual punctuation of names, found without the collator: the rank of each such character
// as the collator orders it alone, case ignored. It is used only when the collator has been
// seen to treat these characters as plain letters: each upper-case letter equal to its
// lower-case one, every other two distinct in their base letters (not a letter and its
// variant), and no pair of them read as one letter (no contraction), so that two names decide at their first such difference exactly as the
// collator does.
class AsciiRanks {
 public:
  AsciiRanks() {
    const std::u16string alphabet =
        u" -'.,&()/0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::u16string sorted = alphabet;
    auto compare = [](std::u16string_view a, std::u16string_view b) {
      return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                            static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) -
             2;
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](char16_t a, char16_t b) {
      return compare(std::u16string_view(&a, 1), std::u16string_view(&b, 1)) < 0;
    });
    int rank = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (i > 0 && compare(std::u16string_view(&sorted[i - 1], 1),
                           std::u16string_view(&sorted[i], 1)) != 0) {
        ++rank;
      }
      rank_[sorted[i]] = static_cast<unsigned char>(rank + 1);
    }
    // Equal exactly when they are the two cases of one letter.
    for (char16_t a : alphabet) {
      for (char16_t b : alphabet) {
        if ((rank_[a] == rank_[b]) != (Fold(static_cast<unsigned char>(a)) ==
                                       Fold(static_cast<unsigned char>(b)))) {
          return;
        }
      }
    }
    // Each difference outweighs whatever follows it: x followed by the last character sorts
    // before y followed by the first. Not so where two of them differ only as a letter and its
    // variant do (i and y under Lithuanian), which the text after them then decides.
    const char16_t first = sorted.front();
    const char16_t last = sorted.back();
    for (char16_t x : alphabet) {
      for (char16_t y : alphabet) {
        if (rank_[x] < rank_[y] && compare(std::u16string{x, last}, std::u16string{y, first}) >= 0) {
          return;
        }
      }
    }
    // No two of them read as one: a pair xy sorts after x, before xy followed by the first
    // character, and between x followed by the first and by the last character, as two
    // separate letters would.
    for (char16_t x : alphabet) {
      for (char16_t y : alphabet) {
        const std::u16string pair{x, y};
        const std::u16string probes[] = {{x}, {x, first}, {x, last}, {x, y, first}};
        for (const std::u16string& probe : probes) {
          if (compare(pair, probe) != Model(pair, probe)) return;
        }
      }
    }
    usable_ = true;
  }

  // 0 when the texts leave the decision to the collator, else the collator's answer plus 2
  // (1, 2 or 3).
  int Decide(const unsigned char* a, std::size_t n1, const unsigned char* b,
             std::size_t n2) const {
    if (!usable_) return 0;
    const std::size_t n = std::min(n1, n2);
    std::size_t i = 0;
    // Past the bytes that are equal, or differ only in the case of an ASCII letter; a word at a
    // time where they are the same.
    while (i < n) {
      if (i + 8 <= n) {
        const std::uint64_t different = Load<std::uint64_t>(a + i) ^ Load<std::uint64_t>(b + i);
        if (different == 0) {
          i += 8;
          continue;
        }
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(different)
                                                                    : std::countl_zero(different);
        i += static_cast<std::size_t>(bit) / 8;
      }
      if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) break;
      ++i;
    }
    // The character before the first difference must be a plain one too (no letter of another
    // alphabet that could join it), and so must the characters after it (no combining mark).
    if (i > 0 && rank_[a[i - 1]] == 0) return 0;
    if (i == n) {
      if (n1 == n2) return 2;  // only the case of letters differs
      const unsigned char* longer = n1 > n2 ? a : b;
      const std::size_t size = std::max(n1, n2);
      if (rank_[longer[i]] == 0 || (i + 1 < size && rank_[longer[i + 1]] == 0)) return 0;
      return n1 < n2 ? 1 : 3;
    }
    if (rank_[a[i]] == 0 || rank_[b[i]] == 0) return 0;
    if ((i + 1 < n1 && rank_[a[i + 1]] == 0) || (i + 1 < n2 && rank_[b[i + 1]] == 0)) return 0;
    return rank_[a[i]] < rank_[b[i]] ? 1 : 3;
  }

 private:
  static unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
  }
  // Two texts of these characters as separate letters order: rank by rank, a prefix first.
  int Model(const std::u16string& a, const std::u16string& b) const {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (rank_[a[i]] != rank_[b[i]]) return rank_[a[i]] < rank_[b[i]] ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
  }

  unsigned char rank_[256] = {};  // 0: not one of these characters
  bool usable_ = false;
};

}  // namespace

int CompareNoCase(void*, int length1, const void* key1, int length2, const void* key2) {
  // The same bytes are the same text, which every collation finds equal to itself.
  if (length1 == length2 && (length1 == 0 || std::memcmp(key1, key2, length1) == 0)) return 0;
  // The first difference at plain ASCII characters, where it decides (an empty key first).
  static const AsciiRanks ranks;
  if (int decided = ranks.Decide(static_cast<const unsigned char*>(key1),
                                 static_cast<std::size_t>(length1),
                                 static_cast<const unsigned char*>(key2),
                                 static_cast<std::size_t>(length2))) {
    return decided - 2;
  }
  thread_local DecodedKey text1, text2;
  DecodeKey(key1, length1, text1);
  DecodeKey(key2, length2, text2);
  if (text1.length == 0) return text2.length == 0 ? 0 : -1;
  if (text2.length == 0) return 1;
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text1.text.data(),
                        static_cast<int>(text1.length), text2.text.data(),
                        static_cast<int>(text2.length)) -
         2;
}

UnicodeString SqliteResultText(int code) {
  static const char16_t* const kTexts[] = {
      u"Resultado exitoso.",
      u"Error SQL o base de datos no encontrada.",
      u"Error lógico interno de SQLite.",
      u"Permiso de acceso denegado.",
      u"Rutina callback solicitó abortar.",
      u"El archivo de base de datos está bloqueado.",
      u"Una tabla en la base de datos está bloqueada.",
      u"Fallo en malloc()",
      u"Intento de escribir en una base de datos de solo lectura.",
      u"Operación terminada por sqlite3_interrupt()",
      u"Error de lectura o escritura en disco.",
      u"La imagen de disco de la base de datos está mal conformada.",
      u"opcode desconocido en sqlite3_file_control()",
      u"Inserción fallida por falta de capacidad en la base de datos.",
      u"No se pudo abrir el archivo de base de datos.",
      u"Error en el protocolo de bloqueo de la base de datos.",
      u"La base de datos está vacía.",
      u"El esquema de la base de datos ha cambiado.",
      u"Cadena de texto o BLOB excede el límite de capacidad.",
      u"Operación cancelada por condición de restricción.",
      u"Tipo de dato erróneo.",
      u"Biblioteca utilizada en forma incorrecta.",
      u"Característica del sistema operativo no soportada en el sistema huésped.",
      u"Autorización denegada.",
      u"Error de formato en la base de datos auxiliar.",
      u"Segundo parámetro de sqlite3_bind fuera de rango.",
      u"El archivo abierto no es un archivo de base de datos.",
      u"Notificación de sqlite3_log()",
      u"Advertencia de sqlite3_log()",
  };
  // Compared as unsigned, so a negative code falls through to the fallback.
  auto index = static_cast<unsigned>(code);
  if (index < sizeof kTexts / sizeof kTexts[0]) return kTexts[index];
  if (index == SQLITE_ROW) return u"Existe otro registro disponible en sqlite3_step()";
  if (index == SQLITE_DONE) return u"sqlite3_step() ha finalizado la ejecución.";
  return u"Bien.";
}

UnicodeString GetLastErrorText() {
  DWORD code = GetLastError();
  if (code == 0) return u"";
  WCHAR buffer[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer, 512, nullptr);
  if (length != 0) return UnicodeString(buffer, length);
  // This system has no message modules to look further in.
  return u"Error";
}
