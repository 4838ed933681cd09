// A database of many stored data sets, made the same way on every run: names of Spanish and
// foreign words in both cases, with and without accents (ñ, ü, ç, œ...), apostrophes, hyphens
// and numbers of different lengths, so the collation meets what people type; free texts and
// business cards as contents.
#pragma once

#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datasets/SQLiteDB.h"

namespace bench {

inline const std::vector<std::string>& NameWords() {
  static const std::vector<std::string> words = {
      "árbol",    "Árbol",    "arbol",    "ARBOL",    "Ñandú",    "ñandu",   "Nandu",   "pingüino",
      "Pinguino", "Über",     "uber",     "Çedilla",  "cedilla",  "Zoë",     "zoe",     "O'Brien",
      "o'brien",  "Émile",    "émile",    "Emile",    "Œuvre",    "oeuvre",  "Straße",  "strasse",
      "Cliente",  "cliente",  "CLIENTE",  "Tarjeta",  "tarjeta",  "Fábrica", "fabrica", "Abcisa",
      "abcisa",   "Cabcom",   "menú",     "Menu",     "café",     "Café",    "CAFE",    "Mérida",
      "merida",   "Jalapeño", "jalapeno", "Ångström", "angstrom", "Łódź",    "lodz",    "Dvořák",
      "dvorak",   "Peña",     "pena",     "PEÑA",     "López",    "lopez",   "García",  "garcia",
      "Müller",   "muller",   "Zürich",   "zurich",   "e-mail",   "Email",   "ZZ",      "zz",
      "a",        "B",        "año",      "Ano",      "Ñu",       "nu",      "Ça",      "ca",
      "Ébano",    "ebano"};
  return words;
}

inline std::string NameOf(std::mt19937& random, int index) {
  const auto& words = NameWords();
  std::string name = words[random() % words.size()];
  name += random() % 4 == 0 ? "-" : " ";
  name += words[random() % words.size()];
  name += ' ';
  char digits[16];
  // Numbers of one to six digits, unique by the index (below 1000003, a prime). In 64 bits: the
  // product overflows an int from the 271,183rd data set on.
  const long long number = static_cast<long long>(index) * 7919 % 1000003;
  name.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return name;
}

inline std::string ContentOf(std::mt19937& random, bool card) {
  static const char* const phrases[] = {"Visite nuestra página: https://ejemplo.com/ofertas",
                                        "Reunión el martes a las 10:30",
                                        "Pedido nº 4711 — entregado",
                                        "Çava, crème brûlée y piñata",
                                        "Wi-Fi: clave «Añejo2024»",
                                        "Menú del día: jamón, paella y flan"};
  if (!card) {
    std::string text = phrases[random() % 6];
    while (random() % 3 != 0) text += std::string(" ") + phrases[random() % 6];
    return text;
  }
  std::string text;
  for (int field = 0; field < 10; ++field) {
    if (field > 0) text += '\n';
    if (random() % 3 != 0) text += phrases[random() % 6];
  }
  return text;
}

// Creates the folder, the file and the program's table at path, and stores count data sets in
// one transaction; false when any step fails.
inline bool StoreDataSets(const std::string& path, int count) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES (?,?,?,?,?,?,?,?,?)", -1,
                                &insert, nullptr) == SQLITE_OK;
  std::mt19937 random(4711);
  for (int i = 0; ok && i < count; ++i) {
    const bool card = random() % 4 == 0;
    const std::string name = NameOf(random, i);
    const std::string content = ContentOf(random, card);
    char moment[32];
    const double fecha = 44000.0 + i * 0.0137;
    const std::string fechaText(moment, std::to_chars(moment, moment + sizeof moment, fecha).ptr);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, card ? 1 : 0);
    sqlite3_bind_text(insert, 3, content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, fechaText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 5, random() % 2 == 0 ? 0xFFFFFF : 0xE0F0FF);
    sqlite3_bind_int(insert, 6, random() % 2 == 0 ? 0 : 0x800000);
    sqlite3_bind_int(insert, 7, static_cast<int>(random() % 4));
    sqlite3_bind_int(insert, 8, 6);
    sqlite3_bind_int(insert, 9, 4);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace bench
