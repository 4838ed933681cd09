// The behaviours of the layer that the program's logic relies on.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "BitmapAccess.h"
#include "platform/Vcl.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompter.h"

namespace {

// A form with an edit, a three-item combo and a button whose modal result is mrOk. The handlers
// record the edit's Modified flag at each change and count combo changes.
struct Probe : TForm {
  explicit Probe(TComponent* owner) : TForm(owner) {
    SetName("Probe");
    edit = new TEdit(this);
    edit->SetName("edit");
    edit->SetParent(this);
    combo = new TComboBox(this);
    combo->SetParent(this);
    for (const char16_t* item : {u"a", u"b", u"c"}) combo->AddItem(item);
    ok = new TButton(this);
    ok->SetName("ok");
    ok->SetParent(this);
    ok->SetModalResult(mrOk);
    edit->OnChange = [this](TObject*) { changes.push_back(edit->Modified()); };
    combo->OnChange = [this](TObject*) { ++comboChanges; };
  }
  TEdit* edit;
  TComboBox* combo;
  TButton* ok;
  std::vector<bool> changes;
  int comboChanges = 0;
};

TEST(Layer, EditChangeFiresAlsoFromCodeButModifiedOnlyByTyping) {
  Probe form(nullptr);
  form.edit->SetText(u"6");
  form.edit->UserTypes(u"7");
  form.edit->SetText(u"8");
  // SetText fires OnChange with Modified false, and typing fires it with true. A later SetText
  // fires it with false again and leaves Modified cleared.
  EXPECT_EQ(form.changes, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(form.edit->Modified());
}

TEST(Layer, ComboIndexFromCodeFiresNothingButTheUsersChoiceDoes) {
  Probe form(nullptr);
  form.combo->SetItemIndex(1);
  // Index 7 is outside the three items, so the combo reads -1. No change fires from code for
  // either call.
  form.combo->SetItemIndex(7);
  EXPECT_EQ(form.combo->ItemIndex(), -1);
  EXPECT_EQ(form.comboChanges, 0);
  form.combo->UserSelects(2);
  EXPECT_EQ(form.combo->ItemIndex(), 2);
  EXPECT_EQ(form.comboChanges, 1);
}

TEST(Layer, ButtonStoresItsModalResultBeforeItsHandlerAndTheHandlerCanUndoIt) {
  ScriptedPrompter prompter;
  Probe form(nullptr);
  int clicks = 0;
  // The click first stores mrOk, then this handler sets mrNone on the first click, so the form
  // stays open. The second click leaves mrOk, and ShowModal returns it.
  form.ok->OnClick = [&](TObject*) {
    if (++clicks == 1) form.SetModalResult(mrNone);  // stays open the first time
  };
  // The queued script runs while the modal form is shown and acts on that form.
  prompter.QueueModal([](TCustomForm& f) {
    TButton* ok = FindByName<TButton>(f, "ok");
    ok->Click();
    EXPECT_EQ(f.ModalResult(), mrNone);
    ok->Click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(clicks, 2);
}

TEST(Layer, ExceptionLeavingAHandlerGoesToTheExceptionBox) {
  ScriptedPrompter prompter;
  Probe form(nullptr);
  form.ok->OnClick = [](TObject*) { throw Exception(u"falló"); };
  // Click returns normally after each throw. Exception and standard exceptions both reach the box
  // with their message text.
  form.ok->Click();
  form.ok->OnClick = [](TObject*) { throw std::runtime_error("bad conversion"); };
  form.ok->Click();
  EXPECT_EQ(prompter.boxes,
            (BoxList{AppExceptionBox(u"falló"), AppExceptionBox(u"bad conversion")}));
}

TEST(Layer, StrToIntDefAcceptsOnlyWhole32BitIntegers) {
  struct Case {
    const char16_t* text;
    int expected;
  } cases[] = {{u"6", 6},          {u"", -1},          {u"12a", -1},       {u" 42", 42},
               {u"-7", -7},        {u"2147483647", 2147483647},            {u"2147483648", -1},
               {u"-2147483648", INT32_MIN},            {u"$FF", 255},      {u"4 ", -1}};
  // U8 turns the text into something printable when a case fails.
  for (const Case& c : cases) EXPECT_EQ(StrToIntDef(c.text, -1), c.expected) << U8(c.text);
  try {
    StrToInt(u"");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'' is not a valid integer value");
  }
}

TEST(Layer, ExtractFileExtTakesTheLastElementsExtension) {
  EXPECT_EQ(ExtractFileExt(u"/tmp/Símbolo.PNG"), u".PNG");
  // The dot belongs to a folder name, so the last element has no extension. For x.tar.gz only the
  // part after the last dot counts.
  EXPECT_EQ(ExtractFileExt(u"/tmp/a.b/name"), u"");
  EXPECT_EQ(ExtractFileExt(u"x.tar.gz"), u".gz");
}

TEST(Layer, Utf8DecodingTellsWhetherTheBytesWereWellFormed) {
  struct Row {
    std::string bytes;
    UnicodeString text;
    bool wellFormed;
  };
  const Row rows[] = {
      {"", u"", true},
      {"\xEF\xBB\xBF" "a", u"\uFEFFa", true},  // a leading byte-order mark is a character
      {"ASCII long enough for a word\xC3\xB1", u"ASCII long enough for a word\u00F1", true},
      {"\xF0\x9F\x98\x80z", u"\U0001F600z", true},
      {"a\x80" "b", u"a\uFFFDb", false},            // a lone continuation byte
      {"\xC0\x80", u"\uFFFD\uFFFD", false},      // an overlong NUL
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // a surrogate
      {"x\xE2\x82", u"x\uFFFD\uFFFD", false},     // cut short at the end
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // Out starts with text, so the check shows it is replaced, not appended to.
    UnicodeString out = u"earlier text";
    EXPECT_EQ(DecodeUtf8(row.bytes.data(), row.bytes.size(), out), row.wellFormed);
    EXPECT_EQ(out, row.text);
    EXPECT_EQ(UTF8ToUnicodeString(row.bytes), row.text);
  }
}

TEST(Layer, CaseInsensitiveComparisonKeepsAccents) {
  auto cmp = [](const char16_t* a, const char16_t* b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1);
  };
  EXPECT_EQ(cmp(u"hola", u"HOLA"), CSTR_EQUAL);
  // Ignoring case equates á with Á but never with a plain a.
  EXPECT_EQ(cmp(u"árbol", u"ÁRBOL"), CSTR_EQUAL);
  EXPECT_NE(cmp(u"árbol", u"arbol"), CSTR_EQUAL);
  EXPECT_EQ(cmp(u".png", u".PNG"), CSTR_EQUAL);
  EXPECT_EQ(cmp(u"a", u"b"), CSTR_LESS_THAN);
}

TEST(Layer, FileAttributesAndFolderCreation) {
  const ScratchFolder scratch("pixmarko-layer");
  const auto dir = scratch / "new";
  EXPECT_EQ(GetFileAttributesW(NarrowToUnicode(dir.string()).c_str()), INVALID_FILE_ATTRIBUTES);
  // The trailing slash is allowed, and every missing level down to b is created.
  ASSERT_TRUE(ForceDirectories(NarrowToUnicode((dir / "a" / "b").string() + "/")));
  EXPECT_EQ(GetFileAttributesW(NarrowToUnicode((dir / "a").string()).c_str()),
            FILE_ATTRIBUTE_DIRECTORY);
  std::ofstream(dir / "f") << "x";
  // Only the archive bit is tested for the file, whereas the folder must equal the directory
  // attribute exactly.
  EXPECT_TRUE(GetFileAttributesW(NarrowToUnicode((dir / "f").string()).c_str()) &
              FILE_ATTRIBUTE_ARCHIVE);
  // A file where a folder is wanted fails with the system's reason.
  EXPECT_FALSE(ForceDirectories(NarrowToUnicode((dir / "f" / "g").string())));
  WCHAR text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           GetLastError(), 0, text, 512, nullptr);
  // The reason comes from GetLastError right after the failed call and is formatted as the
  // system's message text, with its newline.
  EXPECT_EQ(UnicodeString(text, n), u"Not a directory\n");
}

TEST(Layer, DataFolderFollowsXdgDataHomeThenHome) {
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // Both variables are saved here and put back after the cases, so later tests see the environment
  // unchanged.
  const std::optional<std::string> savedData = saved("XDG_DATA_HOME"), savedHome = saved("HOME");
  struct Case {
    std::optional<std::string> dataHome, home;
    std::optional<std::string> folder;  // the bytes; none: no folder (failure)
    HRESULT failure = E_FAIL;
  };
  // The path is 503 characters, past 260, and must still be accepted.
  const std::string longHome = "/" + std::string(250, 'h') + "/" + std::string(250, 'i');
  const Case cases[] = {
      {"/data/home/", "/home/ana", "/data/home"},
      {std::nullopt, "/home/ana", "/home/ana/.local/share"},
      {"", "/home/ana", "/home/ana/.local/share"},
      {"datos", "/home/ana", "/home/ana/.local/share"},  // relative: ignored
      {std::nullopt, "ana", std::nullopt},               // no folder under the working one
      {std::nullopt, std::nullopt, std::nullopt},        // no folder at the root
      {std::nullopt, longHome, longHome + "/.local/share"},  // Linux's limits, not 260
      {"/" + std::string(4096, 'x'), "/home/ana", std::nullopt, E_NOT_SUFFICIENT_BUFFER},
      {"/home/caf\xe9/\xff\xfe", "/home/ana", "/home/caf\xe9/\xff\xfe"},  // bytes as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.value_or("none").substr(0, 40));
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", c.dataHome}, std::pair{"HOME", c.home}}) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    static WCHAR path[MAX_SYSTEM_PATH];
    const HRESULT result =
        SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    if (c.folder) {
      EXPECT_EQ(result, S_OK);
      EXPECT_EQ(UnicodeToSystemNarrow(UnicodeString(path)), *c.folder);
    } else {
      EXPECT_EQ(result, c.failure);
      // On failure the returned path is empty.
      EXPECT_EQ(path[0], 0);
    }
  }
  for (auto [name, value] : {std::pair{"XDG_DATA_HOME", savedData}, std::pair{"HOME", savedHome}}) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

TEST(Layer, BitmapLoadFillAndCopyStayInsideTheBitmaps) {
  // A 2 x 2 top-down 24-bit BMP: red, green / blue, white.
  const std::uint8_t bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0,
                              0,   0,   0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,   0,   0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
  TMemoryStream stream;
  stream.Write(bmp, sizeof bmp);
  stream.SetPosition(0);
  TBitmap symbol;
  symbol.LoadFromStream(&stream);
  ASSERT_EQ(symbol.Width(), 2);
  // Pixel values read with red in the low byte, so red is 0x0000FF and blue is 0xFF0000.
  EXPECT_EQ(BitmapAccess::Pixel(symbol, 0, 0), 0x0000FF);
  EXPECT_EQ(BitmapAccess::Pixel(symbol, 1, 0), 0x00FF00);
  EXPECT_EQ(BitmapAccess::Pixel(symbol, 0, 1), 0xFF0000);

  TBitmap picture;
  picture.SetWidth(6);
  picture.SetHeight(6);
  HRGN region = CreateRectRgn(0, 0, 6, 6);
  SelectClipRgn(picture.Canvas()->Handle(), region);
  picture.Canvas()->Brush()->Color = 0x123456;
  // The fill goes through a clip region covering the whole picture, and the region is released
  // again before the copy.
  picture.Canvas()->FillRect(picture.Canvas()->ClipRect());
  SelectClipRgn(picture.Canvas()->Handle(), nullptr);
  DeleteObject(region);
  // A 6 × 6 copy from a 2 × 2 source at (2, 2) changes only (2, 2) to (3, 3). (4, 4) keeps the
  // fill, so nothing is read beyond the source.
  BitBlt(picture.Canvas()->Handle(), 2, 2, 6, 6, symbol.Canvas()->Handle(), 0, 0, SRCCOPY);
  EXPECT_EQ(BitmapAccess::Pixel(picture, 2, 2), 0x0000FF);
  EXPECT_EQ(BitmapAccess::Pixel(picture, 3, 3), 0xFFFFFF);
  EXPECT_EQ(BitmapAccess::Pixel(picture, 4, 4), 0x123456);
  EXPECT_EQ(BitmapAccess::Pixel(picture, 5, 0), 0x123456);
  // A negative width and a 30000 × 30000 size both throw EOutOfResources.
  EXPECT_THROW(picture.SetWidth(-1), EOutOfResources);
  EXPECT_THROW(picture.SetSize(30000, 30000), EOutOfResources);
}

TEST(Layer, PictureSaveWritesWholeFilesOrNothing) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  bitmap.Canvas()->Brush()->Color = 0x0000FF;
  // The rectangle covers column 0 only, so (0, 1) is red and (2, 1) keeps the new bitmap's white.
  bitmap.Canvas()->FillRect(TRect{0, 0, 1, 2});
  const ScratchFolder dir("pixmarko-layer");
  UnicodeString png = NarrowToUnicode((dir / "pixmarko-layer.png").string());
  TPngImage image;
  image.Assign(&bitmap);
  image.SaveToFile(png);
  QImage back(QString::fromStdString(U8(png)));
  ASSERT_EQ(back.width(), 3);
  // QImage reads the file back as red, so 0x0000FF is saved as red in both PNG and BMP.
  EXPECT_EQ(back.pixelColor(0, 1), QColor(255, 0, 0));
  EXPECT_EQ(back.pixelColor(2, 1), QColor(255, 255, 255));
  UnicodeString bmp = NarrowToUnicode((dir / "pixmarko-layer.bmp").string());
  bitmap.SaveToFile(bmp);
  EXPECT_EQ(QImage(QString::fromStdString(U8(bmp))).pixelColor(0, 0), QColor(255, 0, 0));
  // Saving into a missing folder throws.
  EXPECT_THROW(bitmap.SaveToFile(u"/nonexistent-folder/x.bmp"), Exception);
}

TEST(Layer, ClipboardReceivesTheBitmap) {
  TBitmap bitmap;
  bitmap.SetSize(4, 5);
  Clipboard()->Assign(&bitmap);
  QImage pasted = QGuiApplication::clipboard()->image();
  EXPECT_EQ(pasted.size(), QSize(4, 5));
}

TEST(Layer, GridDropsRowsBeyondRowCountAndKeepsItsHeader) {
  TStringGrid grid(nullptr);
  grid.SetColCount(4);
  grid.SetCells(0, 0, u"Nombre");
  grid.SetCells(0, 3, u"x");
  // Shrinking to 3 rows drops row 3, so it reads empty after growing back to 5. Row 0, the header,
  // keeps its text.
  grid.SetRowCount(3);
  grid.SetRowCount(5);
  EXPECT_EQ(grid.Cells(0, 3), u"");
  EXPECT_EQ(grid.Cells(0, 0), u"Nombre");
  grid.SetRow(2);
  EXPECT_EQ(grid.Row(), 2);
}

TEST(Layer, DateAndTimeTextsRoundTheDay) {
  // 45000.5 is noon of 15 March 2023.
  EXPECT_NE(DateToStr(45000.5).find(u"23"), UnicodeString::npos);
  EXPECT_NE(TimeToStr(45000.5).find(u"12"), UnicodeString::npos);
  EXPECT_EQ(TimeToStr(45000.5).find_first_of(u"()[]"), UnicodeString::npos);  // no time zone
  EXPECT_EQ(DateTimeToStr(45000.5), DateToStr(45000.5) + u" " + TimeToStr(45000.5));
  // Before the epoch the time is the fraction's distance from midnight: -1.25 is 6:00.
  EXPECT_NE(TimeToStr(0.25).find(u"6"), UnicodeString::npos);
  // Before the epoch, -1.25 shows the same time as 0.25. Its date is the one for day -1, the whole
  // part.
  EXPECT_EQ(TimeToStr(-1.25), TimeToStr(0.25));
  EXPECT_EQ(DateToStr(-1.25), DateToStr(-1));
}

}  // namespace
