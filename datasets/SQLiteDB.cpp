#include "datasets/SQLiteDB.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"
#include "platform/Windows.h"

const char16_t* const kNoDataHome =
    u"Error de acceso al directorio de datos:\nno hay una carpeta personal utilizable "
    u"(HOME o XDG_DATA_HOME deben ser una ruta absoluta).";

// Long enough for what another instance of the program holds a lock for (a save or a delete:
// milliseconds; a listing of a million data sets keeps its read lock about 2.2 s, which a save's
// commit must wait out), short enough that a person who pressed "Aceptar" hears within seconds
// that something else holds the file.
const int kBusyTimeoutMs = 3000;

const char* const kCreateTableSql =
    "CREATE TABLE \"DATOS_SIMBOLO\" (\"NOMBRE\" TEXT NOT NULL  DEFAULT (null) UNIQUE,"
    "\"TIPO\" INTEGER NOT NULL,\"CONTENIDO\" TEXT NOT NULL,"
    "\"FECHA\" DATETIME DEFAULT CURRENT_TIMESTAMP, \"COLOR_FONDO\" INTEGER NOT NULL, "
    "\"COLOR_SIMBOLO\" INTEGER NOT NULL, \"NIVEL_ERROR\" INTEGER NOT NULL, "
    "\"MODULE_SIZE\" INTEGER NOT NULL, \"MARGEN\" INTEGER NOT NULL);";

const char* const kDatabaseFileName = "qr.bd";

namespace {

const char16_t* const kFolderNames = u"/Klemvarto/Pixmarko/";

// SHGetFolderPathW's result; the folder in folder when it is S_OK.
HRESULT CommonDataFolder(UnicodeString& folder) {
  // Linux's limit for a path, not the 260 units of the system the program was made for.
  WCHAR buffer[MAX_SYSTEM_PATH] = {};
  const HRESULT result =
      SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
  folder = result == S_OK ? UnicodeString(buffer) : UnicodeString();
  return result;
}

}  // namespace

UnicodeString GetCommonDataFolder() {
  UnicodeString folder;
  CommonDataFolder(folder);
  return folder;
}

std::size_t LongestDatabasePath() {
  // SQLite refuses to open a file whose journal's name would pass its longest path name.
  const std::size_t longest = static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname);
  const std::size_t journal = std::strlen("-journal");
  return longest > journal ? longest - journal : 0;
}

UnicodeString DataHomeTooLongText() {
  const std::size_t longest = LongestDatabasePath();
  const std::size_t names =
      std::char_traits<char16_t>::length(kFolderNames) + std::strlen(kDatabaseFileName);
  const std::size_t home = longest > names ? longest - names : 0;
  return u"Error de acceso al directorio de datos:\nla carpeta de datos es demasiado larga: SQLite "
         u"abre el archivo de base de datos solo si su ruta tiene como mucho " +
         NarrowToUnicode(std::to_string(longest)) +
         u" bytes, es decir, con una carpeta de datos (XDG_DATA_HOME, o bien HOME con "
         u"/.local/share) de hasta " +
         NarrowToUnicode(std::to_string(home)) + u" bytes.";
}

UnicodeString DataFolder() {
  UnicodeString common;
  const HRESULT result = CommonDataFolder(common);
  if (result == E_NOT_SUFFICIENT_BUFFER) throw Exception(DataHomeTooLongText());
  // Without a home the data would land at the root of the file system: refused instead.
  if (result != S_OK || common.empty()) throw Exception(kNoDataHome);
  UnicodeString folder = common + kFolderNames;
  // Refused before anything is made: SQLite would refuse the file only after the folders.
  const std::size_t path = UnicodeToSystemNarrow(folder).size() + std::strlen(kDatabaseFileName);
  if (path > LongestDatabasePath()) {
    throw Exception(DataHomeTooLongText());
  }
  return folder;
}

UnicodeString DatabasePath() { return DataFolder() + NarrowToUnicode(kDatabaseFileName); }

bool DatabaseFilePresent(const UnicodeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

bool HoldsNoTable(const std::string& path) {
  sqlite3* db = nullptr;
  try {
    TConexionSQLite connection(path, &db, TConexionSQLite::kExistingFile);
    Statement statement;
    return statement.Prepare(db, "SELECT count(*) FROM sqlite_master") == SQLITE_OK &&
           sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

Statement::~Statement() { sqlite3_finalize(handle_); }

int Statement::Prepare(sqlite3* db, const char* sql) {
  return sqlite3_prepare_v2(db, sql, -1, &handle_, nullptr);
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
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

TConexionSQLite::~TConexionSQLite() {
  sqlite3_close(db_);
  if (*member_ == db_) *member_ = previous_;
}

int CompareNoCase(void*, int length1, const void* key1, int length2, const void* key2) {
  // The same bytes are the same text, which every collation finds equal to itself.
  if (length1 == length2 && (length1 == 0 || std::memcmp(key1, key2, length1) == 0)) return 0;
  if (length1 == 0) return -1;
  if (length2 == 0) return 1;
  return CompareStringUtf8(NORM_IGNORECASE, static_cast<const char*>(key1),
                           static_cast<std::size_t>(length1), static_cast<const char*>(key2),
                           static_cast<std::size_t>(length2)) -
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
