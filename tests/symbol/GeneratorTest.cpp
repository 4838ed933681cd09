// Generating the shown symbol: defaults, levels, free text and business cards, refusals, encoder
// failures, and a real decoder reading the picture back.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BitmapAccess.h"
#include "symbol/Generator.h"
#include "symbol/TextConv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TableRows.h"
#include "tests/symbol/SymbolTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Refusal text for free text longer than 113440 UTF-16 units; the card test expects the same
// wording ending in 7089.
const UnicodeString kLimitMessage =
    u"La longitud del texto excede la cantidad de caracteres máxima que impone la norma: 113440";
// Caption of every SimpleMessage box these tests expect, both for length refusals and for
// picture-size refusals.
const UnicodeString kTitle = u"Pixmarko Klemvarto";
// Caption of the MessageBox, with the error icon, that reports a refusal by the encoder.
const UnicodeString kEncoderCaption = u"Error en QRcode_encodeString()";

// Copy of the shown bitmap's size and 32-bit pixels. The defaulted == compares width, height and
// every pixel, so a test can show that a refusal left the picture exactly as it was.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> bits;
  bool operator==(const Picture&) const = default;
};

Picture Snapshot(const TForm_QR* form) {
  const TBitmap* bitmap = form->Image1->Picture()->Bitmap();
  Picture picture{bitmap->Width(), bitmap->Height(), {}};
  // When the bitmap has no pixel buffer, the bits stay empty and two such snapshots compare by
  // size alone.
  if (BitmapAccess::Bits(*bitmap) != nullptr) {
    picture.bits.assign(
        BitmapAccess::Bits(*bitmap),
        BitmapAccess::Bits(*bitmap) + static_cast<std::size_t>(picture.width) * picture.height);
  }
  return picture;
}

// The symbol that an independent call of the encoder makes of the bytes at that level.
void ExpectSymbolOf(const QRcode* actual, const std::string& bytes, QRecLevel level) {
  ASSERT_NE(actual, nullptr);
  // Version 0 lets the encoder pick the smallest version that fits, with the 8-bit hint and case
  // sensitivity on. The generator's symbol must match this call module for module.
  QRcode* expected = QRcode_encodeString(bytes.c_str(), 0, level, QR_MODE_8, 1);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(actual->version, expected->version);
  // Asserted before the memcmp, because the compare reads width squared bytes from both buffers.
  ASSERT_EQ(actual->width, expected->width);
  EXPECT_EQ(0, std::memcmp(actual->data, expected->data,
                           static_cast<std::size_t>(expected->width) * expected->width));
  QRcode_free(expected);
}

// Every generation here goes through Generate, so the cursor checks run after each one; form and
// prompter come from MainWindowTest.
class GeneratorTest : public MainWindowTest {
 protected:
  // Generates with a hand cursor showing, and checks that the cursor is back afterwards, also
  // when an exception passes, and that every box was shown with the busy cursor.
  void Generate() {
    Screen->SetCursor(crHandPoint);
    try {
      GenerateSymbol(form);
    } catch (...) {
      CheckCursor();
      throw;
    }
    CheckCursor();
  }

  void TearDown() override {
    // Restores the default cursor even when a test stopped between setting the cursor and checking
    // it, before the base fixture's own TearDown runs.
    Screen->SetCursor(crDefault);
    MainWindowTest::TearDown();
  }

  void CheckCursor() {
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    Screen->SetCursor(crDefault);
    // Every cursor recorded in prompter.cursorsAtBoxes must be the hourglass, so a box raised
    // after the cursor was restored fails here.
    for (TCursor cursor : prompter.cursorsAtBoxes) EXPECT_EQ(cursor, crHourGlass);
  }

  // A first successful generation, so that a later refusal has something to leave alone.
  void GenerateHello() {
    form->Memo1->SetText(u"HELLO");
    Generate();
    // Asserted rather than expected: later steps compare their refusals against this state, so a
    // failed first generation stops the test.
    ASSERT_TRUE(prompter.boxes.empty());
    ASSERT_NE(form->Symbol, nullptr);
  }

  void ShowCard() { form->PageControl2->SetActivePageIndex(1); }

  // Card inputs in the order their texts are joined; Edit9 is not among them. A new vector is
  // built on each call.
  std::vector<TEdit*> CardFields() const {
    return {form->Edit3, form->Edit4, form->Edit5,  form->Edit6,  form->Edit7,
            form->Edit8, form->Edit10, form->Edit11, form->Edit12, form->Edit13};
  }

  void ExpectOneBox(BoxKind kind, const UnicodeString& text, const UnicodeString& caption,
                    UINT flags) {
    // The simple message box has no owner.
    const HWND owner = kind == BoxKind::MessageBox ? form->Handle() : nullptr;
    // The list must hold exactly this one box, so a second box, or a wrong owner, text, caption or
    // flag, fails.
    EXPECT_EQ(prompter.boxes, (std::vector<RecordedBox>{{kind, owner, text, caption, flags}}));
  }
};

TEST_F(GeneratorTest, HelloWithTheDefaults) {
  form->Panel1->SetColor(0x0000FF00);  // the quiet zone takes the swatch's colour
  // A card field that has text; a free-text generation must empty it.
  form->Edit3->SetText(u"cleared after free text");
  GenerateHello();

  // The default level is M, stored as 1 in NivelError.
  ExpectSymbolOf(form->Symbol, "HELLO", QR_ECLEVEL_M);
  EXPECT_EQ(form->NivelError, 1);
  // Contenido holds the UTF-8 bytes that were encoded.
  EXPECT_EQ(form->Contenido, "HELLO");
  EXPECT_TRUE(form->ImageChanged);
  EXPECT_EQ(form->Panel5->Caption(), u"Texto libre");
  EXPECT_EQ(form->Memo1->Text(), u"HELLO");
  EXPECT_EQ(form->Edit3->Text(), u"");

  const TBitmap* picture = form->Image1->Picture()->Bitmap();
  // 174 = (21 + 2 x 4) x 6: 21 modules, a 4-module margin on each side, 6 px per module. The
  // margin therefore covers pixels 0-23 and 150-173.
  ASSERT_EQ(picture->Width(), 174);
  ASSERT_EQ(picture->Height(), 174);
  const int w = form->Symbol->width;
  for (int y = 0; y < 174; ++y) {
    for (int x = 0; x < 174; ++x) {
      TColor expected;
      if (x < 24 || y < 24 || x >= 150 || y >= 150) {
        expected = 0x0000FF00;
      } else {
        // Only bit 0 of the module byte decides dark or light. For example, pixel (30, 24) falls
        // in module column 1, row 0.
        const bool dark = form->Symbol->data[(y - 24) / 6 * w + (x - 24) / 6] & 1;
        expected = dark ? clBlack : clWhite;
      }
      ASSERT_EQ(BitmapAccess::Pixel(*picture, x, y), expected) << "pixel " << x << "," << y;
    }
  }

  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_EQ(form->StatusBar1->SimpleText(), u"\tImagen: 174x174 px - 96 PPP");
  EXPECT_TRUE(form->Image1->Visible());
  EXPECT_EQ(form->Image1->Width(), 174);
  EXPECT_EQ(form->Image1->Height(), 174);
  // The picture is centred in the scroll box, clamped at 0 when the picture is larger than the
  // box.
  EXPECT_EQ(form->Image1->Top(), std::max(0, (form->ScrollBox1->Height() - 174) / 2));
  EXPECT_EQ(form->Image1->Left(), std::max(0, (form->ScrollBox1->Width() - 174) / 2));
}

TEST_F(GeneratorTest, MarginZeroShowsTheBareSymbol) {
  // With no quiet zone the picture is 21 x 6 = 126 px.
  form->Margen = 0;
  GenerateHello();
  const TBitmap* picture = form->Image1->Picture()->Bitmap();
  EXPECT_EQ(picture->Width(), 126);
  EXPECT_EQ(picture->Height(), 126);
  // The finder pattern's dark corner lands on the picture's corner.
  EXPECT_EQ(BitmapAccess::Pixel(*picture, 0, 0), clBlack);
  EXPECT_EQ(BitmapAccess::Pixel(*picture, 125, 0), clBlack);
  EXPECT_EQ(BitmapAccess::Pixel(*picture, 0, 125), clBlack);
  EXPECT_EQ(form->StatusBar1->SimpleText(), u"\tImagen: 126x126 px - 96 PPP");
}

TEST_F(GeneratorTest, Version40AtModuleSize6StartsAtTheTopLeft) {
  // Item 0 is level L. At that level, 2900 8-bit bytes need version 40, the largest.
  form->ComboBox1->SetItemIndex(0);
  form->Memo1->SetText(UnicodeString(2900, u'a'));
  Generate();
  EXPECT_TRUE(prompter.boxes.empty());
  ASSERT_NE(form->Symbol, nullptr);
  EXPECT_EQ(form->Symbol->version, 40);
  // 1110 = (177 + 8) x 6, since version 40 is 177 modules wide.
  EXPECT_EQ(form->Image1->Picture()->Bitmap()->Width(), 1110);
  EXPECT_EQ(form->StatusBar1->SimpleText(), u"\tImagen: 1110x1110 px - 96 PPP");
  // The centring clamp gives 0, 0 for a picture this large.
  EXPECT_EQ(form->Image1->Top(), 0);
  EXPECT_EQ(form->Image1->Left(), 0);
}

TEST_F(GeneratorTest, LevelFromTheComboBox) {
  const struct {
    int itemIndex;
    int level;
  } rows[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}};
  form->Memo1->SetText(u"nivel");
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.itemIndex);
    form->ComboBox1->SetItemIndex(row.itemIndex);
    ASSERT_EQ(form->ComboBox1->ItemIndex(), row.itemIndex);
    Generate();
    EXPECT_EQ(form->NivelError, row.level);
    ExpectSymbolOf(form->Symbol, "nivel", static_cast<QRecLevel>(row.level));
  });
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(GeneratorTest, FreeTextKeepsItsLineBreaks) {
  // A text made only of a line break is content, not an empty text. CR LF pairs and trailing
  // spaces reach the encoder unchanged, as UTF-8.
  for (const UnicodeString& text : {UnicodeString(u"\r\n"), UnicodeString(u"uno\r\ndós  ")}) {
    form->Memo1->SetText(text);
    Generate();
    ASSERT_NE(form->Symbol, nullptr);
    EXPECT_EQ(form->Contenido, WideToUtf8(text));
    ExpectSymbolOf(form->Symbol, WideToUtf8(text), QR_ECLEVEL_M);
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(GeneratorTest, FreeTextRefusalsLeaveEverythingAsItWas) {
  UnicodeString pairsOverLimit;
  // 56720 pairs make 113440 UTF-16 units, exactly the limit; the extra 'a' makes 113441. This
  // shows the check counts units, not characters.
  for (int i = 0; i < 56720; ++i) pairsOverLimit += u"\U0001F600";
  pairsOverLimit += u"a";
  const struct {
    const char* name;
    UnicodeString text;
    UnicodeString message;
  } rows[] = {
      {"empty", u"", u"No hay nada que codificar como Texto libre."},
      {"113441 units", UnicodeString(113441, u'a'), kLimitMessage},
      {"surrogate pairs count two", pairsOverLimit, kLimitMessage},
  };
  // The generation the refusals must leave untouched. ImageChanged is cleared so that any later
  // setting of it shows.
  GenerateHello();
  form->ImageChanged = false;
  const Picture before = Snapshot(form);
  const UnicodeString status = form->StatusBar1->SimpleText();
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    prompter.boxes.clear();
    // A marker caption: a free-text refusal stops before the caption is set to Texto libre.
    form->Panel5->SetCaption(u"(anterior)");
    form->Memo1->SetText(row.text);
    Generate();
    ExpectOneBox(BoxKind::SimpleMessage, row.message, kTitle, MB_OK);
    // Symbol and Contenido are cleared even though the picture and the status bar stay as they
    // were.
    EXPECT_EQ(form->Symbol, nullptr);
    EXPECT_EQ(form->Contenido, "");
    EXPECT_EQ(form->Panel5->Caption(), u"(anterior)");
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_EQ(form->StatusBar1->SimpleText(), status);
    EXPECT_FALSE(form->ImageChanged);
    EXPECT_TRUE(form->Image1->Visible());
  });
}

TEST_F(GeneratorTest, EncoderFailuresAreReportedByTheGenerator) {
  UnicodeString pairsAtLimit;
  // Exactly 113440 units, so the length check lets this text through to the encoder.
  for (int i = 0; i < 56720; ++i) pairsAtLimit += u"\U0001F600";
  const UnicodeString tooLongForLevel =
      u"La longitud del texto excede la cantidad de caracteres máxima que impone la norma para "
      u"este nivel de redundancia.";
  const struct {
    const char* name;
    UnicodeString text;
    // Each row sets level, Version and EncodeMode, because they stay on the form into the next
    // row.
    int itemIndex, version, mode;
    UnicodeString message;
  } rows[] = {
      {"113440 units pass the limit", UnicodeString(113440, u'a'), 1, 0, QR_MODE_8,
       tooLongForLevel},
      {"113440 units in pairs", pairsAtLimit, 1, 0, QR_MODE_8, tooLongForLevel},
      {"fits L but not H", UnicodeString(2000, u'a'), 3, 0, QR_MODE_8, tooLongForLevel},
      {"a mode hint the encoder refuses", u"HELLO", 1, 0, QR_MODE_NUM, u"Texto inválido"},
      {"a version the encoder refuses", u"HELLO", 1, 41, QR_MODE_8, u"Texto inválido"},
  };
  GenerateHello();
  form->ImageChanged = false;
  const Picture before = Snapshot(form);
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    prompter.boxes.clear();
    form->Memo1->SetText(row.text);
    form->ComboBox1->SetItemIndex(row.itemIndex);
    form->Version = row.version;
    form->EncodeMode = row.mode;
    form->Panel5->SetCaption(u"(anterior)");
    Generate();
    ExpectOneBox(BoxKind::MessageBox, row.message, kEncoderCaption, MB_OK | MB_ICONERROR);
    EXPECT_EQ(form->Symbol, nullptr);
    EXPECT_EQ(form->Contenido, "");
    // Unlike a length refusal, an encoder failure comes after the caption has been set for free
    // text.
    EXPECT_EQ(form->Panel5->Caption(), u"Texto libre");
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_FALSE(form->ImageChanged);
  });
}

// The ten fields are joined with line feeds in CardFields order. Empty fields keep their
// separators, so there are always 9, and nothing is trimmed.
TEST_F(GeneratorTest, BusinessCardText) {
  const struct {
    const char* name;
    std::vector<UnicodeString> fields;
    std::string encoded;
  } rows[] = {
      {"company and telephone", {u"Norte", u"", u"", u"", u"", u"", u"", u"555", u"", u""},
       "Norte\n\n\n\n\n\n\n555\n\n"},
      {"company only", {u"Norte", u"", u"", u"", u"", u"", u"", u"", u"", u""},
       "Norte\n\n\n\n\n\n\n\n\n"},
      {"e-mail only", {u"", u"", u"", u"", u"", u"", u"", u"", u"", u"a@b.es"},
       "\n\n\n\n\n\n\n\n\na@b.es"},
      {"a blank is content", {u"", u"", u"", u" ", u"", u"", u"", u"", u"", u""},
       "\n\n\n \n\n\n\n\n\n"},
      {"all ten, taken as they are",
       {u"Compañía ", u"http://x.es", u"Ana", u"Pérez", u"Calle 1", u"2º", u"28001", u"+34 1",
        u"600", u"ana@x.es"},
       "Compa\xC3\xB1\xC3\xAD" "a \nhttp://x.es\nAna\nP\xC3\xA9rez\nCalle 1\n2\xC2\xBA\n28001\n"
       "+34 1\n600\nana@x.es"},
  };
  ShowCard();
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    form->Memo1->SetText(u"cleared after a card");
    // All ten fields are set in each row, so nothing carries over. The memo text must be emptied
    // by a card generation.
    for (std::size_t i = 0; i < 10; ++i) CardFields()[i]->SetText(row.fields[i]);
    Generate();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(form->Contenido, row.encoded);
    ExpectSymbolOf(form->Symbol, row.encoded, QR_ECLEVEL_M);
    EXPECT_EQ(form->Panel5->Caption(), u"Tarjeta de visita");
    EXPECT_EQ(form->Memo1->Text(), u"");
    // The card fields themselves stay as typed.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(CardFields()[i]->Text(), row.fields[i]);
  });
}

// No symbol holds more than 7089 characters, and a card's UTF-8 has at least a byte for each of
// its UTF-16 code units: a longer card is refused with the free text's kind of message before
// it is joined or encoded; one at the limit goes to the encoder, which refuses it for the level.
TEST_F(GeneratorTest, ABusinessCardTooLongForAnySymbolIsRefusedBeforeTheEncoder) {
  const UnicodeString refused =
      u"La longitud del texto excede la cantidad de caracteres máxima que impone la norma: 7089";
  UnicodeString pairs;
  for (int i = 0; i < 3541; ++i) pairs += u"\U0001F600";  // 7082 units, with 9 line feeds 7091
  // The ten fields are joined by 9 line feeds. 7080 + 9 = 7089 is at the limit and reaches the
  // encoder; 7081 + 9 = 7090 and 10 x 709 + 9 = 7099 are refused first.
  const struct {
    const char* name;
    std::vector<UnicodeString> fields;
    bool refusedByLength;
  } rows[] = {
      {"7089 units with the line feeds", {UnicodeString(7080, u'a')}, false},
      {"7090 units", {UnicodeString(7081, u'a')}, true},
      {"spread over the ten fields", std::vector<UnicodeString>(10, UnicodeString(709, u'7')), true},
      {"surrogate pairs count two", {pairs}, true},
      {"far past it", {UnicodeString(100000, u'x')}, true},
  };
  GenerateHello();
  form->ImageChanged = false;
  const Picture before = Snapshot(form);
  ShowCard();
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    prompter.boxes.clear();
    form->Panel5->SetCaption(u"(anterior)");
    for (std::size_t i = 0; i < 10; ++i) {
      // Fields beyond the row's list are emptied, so a one-field row leaves nine empty fields.
      CardFields()[i]->SetText(i < row.fields.size() ? row.fields[i] : UnicodeString());
    }
    // Level L. Even so, 7089 bytes exceed its 8-bit capacity, so the encoder refuses the at-limit
    // row for the level.
    form->ComboBox1->SetItemIndex(0);
    Generate();
    if (row.refusedByLength) {
      ExpectOneBox(BoxKind::SimpleMessage, refused, kTitle, MB_OK);
      // A length refusal happens before the card caption is set.
      EXPECT_EQ(form->Panel5->Caption(), u"(anterior)");
    } else {
      ExpectOneBox(BoxKind::MessageBox,
                   u"La longitud del texto excede la cantidad de caracteres máxima que impone la "
                   u"norma para este nivel de redundancia.",
                   kEncoderCaption, MB_OK | MB_ICONERROR);
      EXPECT_EQ(form->Panel5->Caption(), u"Tarjeta de visita");
    }
    EXPECT_EQ(form->Symbol, nullptr);
    EXPECT_EQ(form->Contenido, "");
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_FALSE(form->ImageChanged);
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      // Sizes are enough to show that the fields were neither cleared nor trimmed.
      EXPECT_EQ(CardFields()[i]->Text().size(), row.fields[i].size()) << "the fields stay";
    }
  });
}

TEST_F(GeneratorTest, EmptyBusinessCardStopsSilently) {
  GenerateHello();
  form->ImageChanged = false;
  const Picture before = Snapshot(form);
  ShowCard();
  // Free text while the card page is active: it is ignored, and it is not cleared.
  form->Memo1->SetText(u"kept");
  Generate();
  // An all-empty card ends with no box, yet Symbol and Contenido are still cleared and the card
  // caption is set.
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(form->Symbol, nullptr);
  EXPECT_EQ(form->Contenido, "");
  EXPECT_EQ(form->Panel5->Caption(), u"Tarjeta de visita");
  EXPECT_EQ(Snapshot(form), before);
  EXPECT_FALSE(form->ImageChanged);
  EXPECT_EQ(form->Memo1->Text(), u"kept");
}

TEST_F(GeneratorTest, UnpairedSurrogatePassesToTheCaller) {
  const struct {
    const char* name;
    int page;
    UnicodeString caption;
  } rows[] = {{"free text", 0, u"Texto libre"}, {"business card", 1, u"Tarjeta de visita"}};
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    GenerateHello();
    form->PageControl2->SetActivePageIndex(row.page);
    // Both pages hold a lone surrogate: a high one in the memo and a low one in the third card
    // field. Either page therefore fails conversion.
    form->Memo1->SetText(u"a\xD800" u"b");
    form->Edit5->SetText(u"\xDC00");
    try {
      Generate();
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "bad conversion");
    }
    EXPECT_EQ(form->Symbol, nullptr);
    EXPECT_EQ(form->Contenido, "");
    // The caption for the page is set before the text is converted.
    EXPECT_EQ(form->Panel5->Caption(), row.caption);
    EXPECT_TRUE(prompter.boxes.empty());
    // Back to the free-text page with the field emptied, so the next row's GenerateHello encodes
    // HELLO.
    form->PageControl2->SetActivePageIndex(0);
    form->Edit5->SetText(u"");
  });
}

TEST_F(GeneratorTest, SettingsThatGiveNoPictureEndInAMessage) {
  // The rows cover zero and negative module sizes, a negative margin, and sides past 16384 px,
  // including products of the largest int values, which overflow int.
  const struct {
    const char* name;
    int moduleSize, margin;
    UnicodeString message;
  } rows[] = {
      {"module size 0", 0, 4, u"El tamaño del módulo debe ser de al menos 1 píxel."},
      {"negative module size", -2, 4, u"El tamaño del módulo debe ser de al menos 1 píxel."},
      {"margin -5", 6, -5, u"El margen no puede ser negativo."},
      {"picture one pixel over 16384", 565, 4,  // (21 + 8) x 565 = 16385
       u"La imagen sería demasiado grande para mostrarla: reduzca el tamaño del módulo o el "
       u"margen."},
      {"margin too large", 6, 100000,
       u"La imagen sería demasiado grande para mostrarla: reduzca el tamaño del módulo o el "
       u"margen."},
      {"largest numbers", 2147483647, 2147483647,
       u"La imagen sería demasiado grande para mostrarla: reduzca el tamaño del módulo o el "
       u"margen."},
  };
  GenerateHello();
  form->ImageChanged = false;
  const Picture before = Snapshot(form);
  const UnicodeString status = form->StatusBar1->SimpleText();
  form->Edit3->SetText(u"kept");
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    prompter.boxes.clear();
    // Each row assigns both settings. The refusal comes after encoding, which is why Symbol is
    // set.
    form->ModuleSize = row.moduleSize;
    form->Margen = row.margin;
    Generate();
    ExpectOneBox(BoxKind::SimpleMessage, row.message, kTitle, MB_OK);
    EXPECT_NE(form->Symbol, nullptr);  // the encoding itself succeeded
    EXPECT_EQ(form->Contenido, "");
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_TRUE(form->Image1->Visible());
    EXPECT_EQ(form->StatusBar1->SimpleText(), status);
    EXPECT_FALSE(form->ImageChanged);
    // Card fields are cleared only once a picture is made, so this text survives the refusal.
    EXPECT_EQ(form->Edit3->Text(), u"kept");
  });
}

// zbarimg reads the shown picture back from a PNG. -Sbinary gives the symbol's bytes as they
// are: without it zbar guesses a character set and takes UTF-8 for Shift JIS.
std::string DecodeWithZbar(const fs::path& png) {
  // --raw prints only the decoded data and -q drops status lines. Standard error is discarded, so
  // the output holds just the symbol's bytes.
  const std::string command = "zbarimg --raw -q -Sbinary '" + png.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  // A text that cannot equal any decoded value, so the comparison fails with a readable reason.
  if (pipe == nullptr) return "(zbarimg did not start)";
  std::string out;
  char buffer[4096];
  // Reads until fread returns 0, at the end of the output or on error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(GeneratorTest, ARealDecoderReadsTheShownPicture) {
  // Skipped when no zbarimg can be found by the shell.
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zbarimg";
  const ScratchFolder dir("pixmarko-zbar");
  const struct {
    const char* name;
    int page;
    UnicodeString memo, company, email;
    std::string decoded;
  } rows[] = {
      {"free text", 0, u"Pixmarko: ñandú, 12 €", u"", u"",
       "Pixmarko: \xC3\xB1" "and\xC3\xBA, 12 \xE2\x82\xAC"},
      {"business card", 1, u"", u"Norte", u"a@b.es", "Norte\n\n\n\n\n\n\n\n\na@b.es"},
  };
  ForEachRow(rows, [&](const auto& row) {
    SCOPED_TRACE(row.name);
    form->PageControl2->SetActivePageIndex(row.page);
    form->Memo1->SetText(row.memo);
    form->Edit3->SetText(row.company);
    form->Edit13->SetText(row.email);
    Generate();
    // Asserted, so that a failed generation does not go on to write and decode a file.
    ASSERT_EQ(form->Contenido, row.decoded);
    const fs::path png = dir / (std::string(row.name) + ".png");
    TPngImage image;
    // The PNG is made from the shown bitmap, so the decoder reads what the window displays.
    image.Assign(form->Image1->Picture()->Bitmap());
    image.SaveToFile(NarrowToUnicode(png.string()));
    EXPECT_EQ(DecodeWithZbar(png), row.decoded);
  });
  EXPECT_TRUE(prompter.boxes.empty());
}

}  // namespace
