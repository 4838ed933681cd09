// The program's NOCASE orders names exactly as the plain collator does (the layer's decoding
// and its comparison of the user's locale without case), and the browse dialog lists them in the collator's order of the
// locale that LC_ALL, LC_COLLATE or LANG names. Each locale runs in a process of its own, as the
// program reads its locale once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "platform/Vcl.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TableRows.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

int Ours(const std::string& a, const std::string& b) {
  return Sign(CompareNoCase(nullptr, static_cast<int>(a.size()), a.data(),
                            static_cast<int>(b.size()), b.data()));
}

int Plain(const std::string& a, const std::string& b) {
  const UnicodeString x = UTF8ToUnicodeString(a), y = UTF8ToUnicodeString(b);
  if (x.empty()) return y.empty() ? 0 : -1;
  if (y.empty()) return 1;
  return Sign(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(),
                             static_cast<int>(x.size()), y.data(), static_cast<int>(y.size())) -
              2);
}

// Names as people write them: words in both cases, with and without accents and letters of
// other alphabets, joined by blanks, hyphens, apostrophes, points and commas, with numbers,
// and many sharing long beginnings.
std::vector<std::string> VariedNames() {
  const std::vector<std::string> words = {
      "ana",    "Ana",     "ANA",     "ána",    "Ángel",   "angel", "Peña",   "pena",      "Pena",
      "PEÑA",   "o'brien", "O'Brien", "ob",     "café",    "cafe",  "CAFÉ",   "Cafeteria", "Zoë",
      "zoe",    "Über",    "uber",    "Straße", "strasse", "Œuvre", "oeuvre", "Ñu",        "nu",
      "e-mail", "email",   "E.Mail",  "S.A.",   "sa",      "10",    "9",      "010",       "a1",
      "A2",     "a10",     "chico",   "Chico",  "cz",      "Ch",    "ll",     "lz",        "x",
      "X",      "Łódź",    "lodz",    "Dvořák", "dvorak",  "ß",     "ss",     "ǅ",         "dž",
      "ÆSIR",   "aesir",   "i",       "I",      "ı",       "İ",     "(nota)", "nota",      "&",
      "y/o",    "yo",      "-",       "'",      ".",       ",",     " "};
  std::mt19937 random(31337);
  std::vector<std::string> names(words.begin(), words.end());
  const char* const joins[] = {" ", "-", "'", ".", ", ", "", "  "};
  for (int i = 0; i < 330; ++i) {
    std::string name = words[random() % words.size()];
    const int parts = 1 + static_cast<int>(random() % 3);
    for (int p = 0; p < parts; ++p) {
      name += joins[random() % std::size(joins)];
      name += words[random() % words.size()];
    }
    if (random() % 2 == 0) name += " " + std::to_string(random() % 2000);
    names.push_back(name);
    // A neighbour that differs late: in one letter's case, one character, or one more word.
    std::string near = name;
    const std::size_t at = random() % near.size();
    if (near[at] >= 'a' && near[at] <= 'z')
      near[at] = static_cast<char>(near[at] - 32);
    else if (near[at] >= '0' && near[at] <= '8')
      ++near[at];
    names.push_back(near);
    names.push_back(name + joins[random() % std::size(joins)] + words[random() % words.size()]);
  }
  return names;
}

// Failures are said on stderr, where the parent shows them.
bool Check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "%s\n", what.c_str());
  return ok;
}

bool CompareAndSortAsThePlainCollator(const std::vector<std::string>& names) {
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      if (!Check(Ours(a, b) == Plain(a, b), "\"" + a + "\" / \"" + b + "\"")) return false;
    }
  }
  return true;
}

// Lists the words through the browse dialog: the order of its rows.
std::vector<std::string> ListedByTheBrowseDialog(const std::vector<std::string>& words) {
  ForceDirectories(DataFolder());
  sqlite3* db = nullptr;
  sqlite3_open(UnicodeToSystemNarrow(DatabasePath()).c_str(), &db);
  sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr);
  for (const std::string& word : words) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES (?1, 0, 'x', 45000.5, 0, 0, 1, 6, 4)",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, word.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  ScriptedPrompter prompter;
  TFLeerSQLite dialog(Application);
  std::vector<std::string> listed;
  for (const TDatosSimbolo& record : dialog.Registros) listed.push_back(U8(record.Nombre));
  return listed;
}

struct LocaleCase {
  const char* lcAll;
  const char* lcCollate;
  const char* lang;
  const char* collator;  // the ICU locale of the reference collator
  // Pairs that this locale orders so, as its speakers sort them.
  std::vector<std::pair<const char*, const char*>> before;
};

// In the child: the listing is sorted by the reference collator, holds every word once, and
// orders the locale's own pairs as its speakers do; the comparison agrees with the collator.
int ListsInTheCollatorsOrder(const LocaleCase& c) {
  const std::vector<std::string> words = {
      "iz",    "ya",    "Yb",    "ia",    "jz",    "ñu",    "nz",    "Ñandú", "nube",
      "ábaco", "abeja", "Abeja", "ABEJA", "zorro", "Árbol", "arbol", "čaks",  "cz",
      "šis",   "sz",    "Zebra", "yo",    "ich",   "chico", "Élite", "elite", "e-mail"};
  const std::vector<std::string> listed = ListedByTheBrowseDialog(words);
  QCollator reference{QLocale(QString::fromLatin1(c.collator))};
  reference.setCaseSensitivity(Qt::CaseInsensitive);
  bool ok = Check(listed.size() == words.size(), "not every word is listed");
  for (std::size_t i = 1; i < listed.size(); ++i) {
    ok = Check(reference.compare(QString::fromStdString(listed[i - 1]),
                                 QString::fromStdString(listed[i])) <= 0,
               listed[i - 1] + " is listed before " + listed[i]) &&
         ok;
  }
  auto at = [&](const char* word) { return std::find(listed.begin(), listed.end(), word); };
  for (const auto& [first, second] : c.before) {
    ok = Check(at(first) < at(second), std::string(first) + " is not listed before " + second) &&
         ok;
  }
  std::vector<std::string> names = VariedNames();
  names.resize(300);
  return ok && CompareAndSortAsThePlainCollator(names) ? 0 : 1;
}

void SetOrUnset(const char* variable, const char* value) {
  if (value != nullptr) {
    setenv(variable, value, 1);
  } else {
    unsetenv(variable);
  }
}

TEST(CollationOrder, TheListFollowsTheCollatorOfTheLocale) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads its locale afresh
  const LocaleCase cases[] = {
      {"es_ES.UTF-8", nullptr, nullptr, "es_ES", {{"nz", "ñu"}, {"ich", "iz"}, {"iz", "ya"}}},
      // Lithuanian and Latvian sort y as a kind of i.
      {"lt_LT.UTF-8", nullptr, nullptr, "lt_LT", {{"ya", "iz"}, {"ia", "Yb"}, {"nube", "šis"}}},
      {"lv_LV.UTF-8", nullptr, nullptr, "lv_LV", {{"ya", "iz"}, {"yo", "jz"}}},
      // C sorts by the root order: accented letters beside their base letters.
      {"C.UTF-8", nullptr, nullptr, "en", {{"ábaco", "abeja"}, {"Árbol", "zorro"}, {"Élite", "zorro"}}},
      {nullptr, nullptr, "POSIX", "en", {{"ábaco", "abeja"}, {"Ñandú", "nz"}}},
      // LC_COLLATE speaks before LANG; LC_MESSAGES has no say in the order.
      {nullptr, "lt_LT.UTF-8", "es_ES.UTF-8", "lt_LT", {{"ya", "iz"}}},
  };
  const char* const variables[] = {"LC_ALL", "LC_COLLATE", "LANG", "LC_MESSAGES"};
  std::vector<std::string> saved;
  for (const char* variable : variables) {
    saved.push_back(std::getenv(variable) ? std::getenv(variable) : std::string("\x01"));
  }
  ForEachRow(cases, [&](const LocaleCase& c) {
    SCOPED_TRACE(std::string(c.collator) + " " + (c.lcAll ? c.lcAll : "") +
                 (c.lcCollate ? c.lcCollate : "") + " " + (c.lang ? c.lang : ""));
    SetOrUnset("LC_ALL", c.lcAll);
    SetOrUnset("LC_COLLATE", c.lcCollate);
    SetOrUnset("LANG", c.lang);
    SetOrUnset("LC_MESSAGES", c.lcCollate ? "es_ES.UTF-8" : nullptr);
    EXPECT_EXIT(
        {
          const int code = ListsInTheCollatorsOrder(c);
          std::fflush(stderr);
          _exit(code);
        },
        testing::ExitedWithCode(0), "");
  });
  for (std::size_t i = 0; i < saved.size(); ++i) {
    SetOrUnset(variables[i], saved[i] == "\x01" ? nullptr : saved[i].c_str());
  }
}

TEST(CollationOrder, VariedNamesCompareAndSortAsThePlainCollator) {
  const std::vector<std::string> names = VariedNames();
  EXPECT_TRUE(CompareAndSortAsThePlainCollator(names));
  std::vector<std::string> ours = names, plain = names;
  std::stable_sort(ours.begin(), ours.end(),
                   [](const std::string& a, const std::string& b) { return Ours(a, b) < 0; });
  std::stable_sort(plain.begin(), plain.end(),
                   [](const std::string& a, const std::string& b) { return Plain(a, b) < 0; });
  EXPECT_EQ(ours, plain);
}

}  // namespace
