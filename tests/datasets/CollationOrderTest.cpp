// The program's NOCASE orders names exactly as the plain collator does (the layer's decoding
// and its comparison of the user's locale without case), also where it decides by itself at
// plain ASCII characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "datasets/SQLiteDB.h"
#include "platform/Vcl.h"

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

TEST(CollationOrder, VariedNamesCompareAndSortAsThePlainCollator) {
  const std::vector<std::string> names = VariedNames();
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      ASSERT_EQ(Ours(a, b), Plain(a, b)) << "\"" << a << "\" / \"" << b << "\"";
    }
  }
  std::vector<std::string> ours = names, plain = names;
  std::stable_sort(ours.begin(), ours.end(),
                   [](const std::string& a, const std::string& b) { return Ours(a, b) < 0; });
  std::stable_sort(plain.begin(), plain.end(),
                   [](const std::string& a, const std::string& b) { return Plain(a, b) < 0; });
  EXPECT_EQ(ours, plain);
}

}  // namespace
