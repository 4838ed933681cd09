// The packed list of listed data sets against the plain way of keeping them: a vector of
// records whose texts are decoded as each row comes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "datasets/DataSetList.h"
#include "platform/LargeBlock.h"
#include "tests/support/TableRows.h"

namespace {

struct PlainRow {
  TDatosSimbolo record;     // as the plain list keeps it
  std::string nameBytes;    // as stored, for the delete
  bool blob = false;
};

// Appends one row to both lists: the packed one as the row handler fills it, the plain one as
// records decoded at once. A name with a NUL or held as a BLOB is given first as its C string,
// then whole, as the listing does.
void AppendBoth(DataSetList& list, std::vector<PlainRow>& plain, const std::string& name,
                const std::string& content, bool blob, int seed) {
  TDatosSimbolo numbers;
  numbers.Tipo = seed % 3;
  numbers.Fecha = seed * 0.25;
  numbers.ColorFondo = seed * 7;
  numbers.ColorSimbolo = -seed;
  numbers.NivelError = seed % 4;
  numbers.ModuleSize = seed % 50;
  numbers.Margen = seed % 10;
  const std::string cut(name.c_str());
  list.Append(numbers, cut, content);
  if (blob || cut.size() != name.size()) list.SetLastName(name, blob);

  PlainRow row{numbers, name, blob};
  row.record.Nombre = UTF8ToUnicodeString(name);
  row.record.Contenido = UTF8ToUnicodeString(content);
  plain.push_back(row);
}

void ExpectSame(const DataSetList& list, const std::vector<PlainRow>& plain) {
  ASSERT_EQ(list.size(), plain.size());
  EXPECT_EQ(list.empty(), plain.empty());
  std::size_t i = 0;
  for (const TDatosSimbolo& record : list) {
    const PlainRow& expected = plain[i];
    const TDatosSimbolo& want = expected.record;
    ASSERT_EQ(record.Nombre, want.Nombre) << "row " << i;
    ASSERT_EQ(record.Contenido, want.Contenido) << "row " << i;
    ASSERT_EQ(record.Tipo, want.Tipo) << "row " << i;
    ASSERT_EQ(record.Fecha, want.Fecha) << "row " << i;
    ASSERT_EQ(record.ColorFondo, want.ColorFondo) << "row " << i;
    ASSERT_EQ(record.ColorSimbolo, want.ColorSimbolo) << "row " << i;
    ASSERT_EQ(record.NivelError, want.NivelError) << "row " << i;
    ASSERT_EQ(record.ModuleSize, want.ModuleSize) << "row " << i;
    ASSERT_EQ(record.Margen, want.Margen) << "row " << i;
    ASSERT_EQ(list.NameBytes(i), expected.nameBytes) << "row " << i;
    ASSERT_EQ(list.NameIsBlob(i), expected.blob) << "row " << i;
    UnicodeString cell = u"left over";
    list.Nombre(i, cell);
    ASSERT_EQ(cell, want.Nombre) << "row " << i;
    list.Contenido(i, cell);
    ASSERT_EQ(cell, want.Contenido) << "row " << i;
    ASSERT_EQ(list.Tipo(i), want.Tipo);
    ASSERT_EQ(list.Fecha(i), want.Fecha);
    ++i;
  }
  EXPECT_EQ(i, plain.size());
}

}  // namespace

// The odd texts a database can hold, each alone and after many ordinary rows, so that they
// also fall on the edge of a block.
TEST(DataSetList, OddTextsReadBackAsThePlainRecords) {
  const std::string big(9 << 20, 'x');  // longer than any block the list makes by itself
  const struct {
    std::string name, content;
    bool blob;
  } odd[] = {
      {"", "", false},
      {"Ñandú €", "línea 1\nlínea 2", false},
      {std::string("a\0b", 3), "tras el nulo", false},
      {std::string("\xff\xfe no es UTF-8", 14), "\xc3", false},
      {std::string("blob\0\x01", 6), "", true},
      {"emoji \xf0\x9f\x98\x80", big, false},
      {big, "nombre enorme", false},
  };
  ForEachRow(odd, [&](const auto& row) {
    for (const int before : {0, 1000, 60000}) {
      SCOPED_TRACE(testing::Message() << before << " rows before");
      DataSetList list;
      std::vector<PlainRow> plain;
      for (int i = 0; i < before; ++i) {
        AppendBoth(list, plain, "nombre " + std::to_string(i), std::string(i % 300, 'c'), false, i);
      }
      AppendBoth(list, plain, row.name, row.content, row.blob, before);
      AppendBoth(list, plain, "después", "último", false, before + 1);
      ExpectSame(list, plain);
      EXPECT_EQ(list.back().Nombre, u"después");
    }
  });
}

// Row blocks hold a few hundred thousand rows; a listing after a clear reuses the blocks,
// passing over those too small for its texts, and the blocks go back to the system with the
// list.
TEST(DataSetList, ListingsAfterAClearReadBackAsThePlainRecords) {
  const std::size_t heldBefore = TLargeBlock::HeldBytes();
  {
    DataSetList list;
    std::mt19937 random(7);
    for (const int rows : {400000, 3, 0, 200000}) {
      SCOPED_TRACE(testing::Message() << rows << " rows");
      list.clear();
      std::vector<PlainRow> plain;
      for (int i = 0; i < rows; ++i) {
        // The second listing's long texts do not fit the blocks the first left.
        const std::size_t length = rows == 3 ? (5u << 20) + random() % 1000 : random() % 200;
        AppendBoth(list, plain, "fila " + std::to_string(random()),
                   std::string(length, static_cast<char>('a' + i % 26)), false, i);
      }
      ExpectSame(list, plain);
    }
    EXPECT_GT(TLargeBlock::HeldBytes(), heldBefore);
  }
  EXPECT_EQ(TLargeBlock::HeldBytes(), heldBefore);
}
