// The About box and the version reader: the program file's own version, files without one, a
// hand-made ELF file for the odd records, the box's texts, its link and how it closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/ABOUT.h"
#include "mainwindow/FileVersionInfo.h"
#include "mainwindow/UPpal.h"
#include "BitmapAccess.h"
#include "tests/support/ScriptedPrompter.h"

namespace fs = std::filesystem;

namespace {

UnicodeString Wide(const std::string& utf8) { return UTF8ToUnicodeString(utf8); }

// A little-endian byte writer for the hand-made files.
struct Bytes {
  std::vector<unsigned char> data;
  void Put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) data.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  void Put(const std::vector<unsigned char>& more) {
    data.insert(data.end(), more.begin(), more.end());
  }
  void PadTo(std::size_t size) { data.resize(size, 0); }
};

std::vector<unsigned char> Record(std::uint32_t fileMS, std::uint32_t fileLS,
                                  std::uint32_t productMS, std::uint32_t productLS,
                                  std::uint32_t signature = 0xFEEF04BDu) {
  Bytes b;
  b.Put(signature, 4);
  b.Put(0x00010000u, 4);
  b.Put(fileMS, 4);
  b.Put(fileLS, 4);
  b.Put(productMS, 4);
  b.Put(productLS, 4);
  for (int i = 0; i < 7; ++i) b.Put(0, 4);
  return b.data;
}

// A minimal ELF64 file: the null section, one section of the given name and contents, and the
// section-name table. extraSize claims that many bytes more than the section holds.
std::vector<unsigned char> ElfWith(const std::string& sectionName,
                                   const std::vector<unsigned char>& contents,
                                   std::uint64_t extraSize = 0) {
  const std::string names = std::string("\0", 1) + sectionName + '\0' + ".shstrtab" + '\0';
  const std::uint64_t contentsAt = 64;
  const std::uint64_t namesAt = contentsAt + contents.size();
  const std::uint64_t headersAt = (namesAt + names.size() + 7) / 8 * 8;

  Bytes b;
  b.Put({0x7F, 'E', 'L', 'F', 2 /*64-bit*/, 1 /*little-endian*/, 1, 0});
  b.PadTo(16);
  b.Put(2, 2);          // e_type: executable
  b.Put(62, 2);         // e_machine: x86-64
  b.Put(1, 4);          // e_version
  b.Put(0, 8);          // e_entry
  b.Put(0, 8);          // e_phoff
  b.Put(headersAt, 8);  // e_shoff
  b.Put(0, 4);          // e_flags
  b.Put(64, 2);         // e_ehsize
  b.Put(0, 2);          // e_phentsize
  b.Put(0, 2);          // e_phnum
  b.Put(64, 2);         // e_shentsize
  b.Put(3, 2);          // e_shnum
  b.Put(2, 2);          // e_shstrndx
  b.Put(contents);
  for (char c : names) b.Put(static_cast<unsigned char>(c), 1);
  b.PadTo(headersAt);
  auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                     std::uint64_t size) {
    b.Put(name, 4);
    b.Put(type, 4);
    b.Put(0, 8);  // flags
    b.Put(0, 8);  // address
    b.Put(offset, 8);
    b.Put(size, 8);
    b.Put(0, 4);  // link
    b.Put(0, 4);  // info
    b.Put(1, 8);  // alignment
    b.Put(0, 8);  // entry size
  };
  section(0, 0, 0, 0);
  section(1, 1 /*PROGBITS*/, contentsAt, contents.size() + extraSize);
  section(static_cast<std::uint32_t>(2 + sectionName.size()), 3 /*STRTAB*/, namesAt, names.size());
  return b.data;
}

class AboutTest : public testing::Test {
 protected:
  void SetUp() override {
    // Inside the test run's own temporary data home, so parallel runs never share a folder.
    const char* home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(home, nullptr);
    dir_ = fs::path(home) / "about";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    fs::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  fs::path dir_;
};

TEST_F(AboutTest, ReadsTheFileVersionOrZeros) {
  const std::string text = "no version here\n";
  const std::vector<unsigned char> record = Record(0x00010002u, 0x00030004u, 0, 0);
  struct Case {
    const char* name;
    std::string path;
    const char16_t* expected;
  } cases[] = {
      {"the built program file", PIXMARKO_BINARY, u"4.4.3.1"},
      {"a program file without a record (the test itself)",
       UnicodeToSystemNarrow(Application->ExeName()), u"0.0.0.0"},
      {"a missing file", (dir_ / "missing").string(), u"0.0.0.0"},
      {"a folder", dir_.string(), u"0.0.0.0"},
      {"a text file", Write("text.txt", {text.begin(), text.end()}), u"0.0.0.0"},
      {"parts at the ends of their 16 bits, product version apart",
       Write("big.elf", ElfWith(".pixmarko_version",
                                Record(0x000A0000u, 0xFFFF0000u, 0x00010002u, 0x00030004u))),
       u"10.0.65535.0"},
      {"a record in a section of another name", Write("other.elf", ElfWith(".version", record)),
       u"0.0.0.0"},
      {"a record shorter than the fixed information",
       Write("short.elf", ElfWith(".pixmarko_version", {record.begin(), record.begin() + 16})),
       u"0.0.0.0"},
      {"a record without the signature",
       Write("unsigned.elf",
             ElfWith(".pixmarko_version", Record(0x00010002u, 0x00030004u, 0, 0, 0))),
       u"0.0.0.0"},
      {"a section that claims more than the file holds",
       Write("cut.elf", ElfWith(".pixmarko_version", record, 1u << 12)), u"0.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileVersionInfo info(Wide(c.path));
    EXPECT_EQ(info.ToString(), c.expected);
    EXPECT_EQ(info.Handle, 0u);
  }
}

TEST_F(AboutTest, KeepsThePathOnlyWhenItFits) {
  const UnicodeString fits(MAX_PATH - 1, u'a');
  FileVersionInfo kept(fits);
  EXPECT_EQ(UnicodeString(kept.FileName), fits);

  // One unit more would not leave room for the closing NUL: nothing is read, nothing is cut.
  const UnicodeString program = Wide(PIXMARKO_BINARY);
  // Leading slashes: the path still names the program file.
  const std::size_t slashes = program.size() < MAX_PATH ? MAX_PATH - program.size() : 0;
  const UnicodeString tooLong = UnicodeString(slashes, u'/') + program;
  FileVersionInfo refused(tooLong);
  EXPECT_EQ(UnicodeString(refused.FileName), u"");
  EXPECT_EQ(refused.ToString(), u"0.0.0.0");
}

TEST_F(AboutTest, TheBoxShowsItsTexts) {
  TAboutBox box(nullptr);
  EXPECT_EQ(box.Name(), "AboutBox");
  EXPECT_EQ(box.Caption(), u"Acerca de Pixmarko Klemvarto");
  EXPECT_EQ(FindByName<TLabel>(box, "ProductName")->Caption(), u"Pixmarko");
  // The version of the running program file (the test binary has no record).
  EXPECT_EQ(FindByName<TLabel>(box, "Version")->Caption(),
            FileVersionInfo(Application->ExeName()).ToString());
  EXPECT_EQ(FindByName<TLabel>(box, "Copyright")->Caption(), kAboutCopyright);
  const TLabel* comments = FindByName<TLabel>(box, "Comments");
  EXPECT_EQ(comments->Caption(),
            u"Generador de código de barras bidimensional QR - Quick Response Code ");
  // Not auto-sized: it keeps its box, wrapping inside it.
  EXPECT_EQ((std::vector<int>{comments->Left(), comments->Top(), comments->Width(),
                              comments->Height()}),
            (std::vector<int>{32, 144, 286, 39}));
  EXPECT_EQ(FindByName<TLabel>(box, "Label1")->Caption(), kMakerWebAddress);
  TButton* ok = FindByName<TButton>(box, "OKButton");
  EXPECT_EQ(ok->Caption(), u"OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_EQ(box.DefaultButton(), ok);
  EXPECT_EQ(FindByName<TPanel>(box, "Panel1")->ControlCount(), 6);

  // The program's icon: its transparent corner shows the panel, its finder patterns are navy.
  const TBitmap* icon = FindByName<TImage>(box, "ProgramIcon")->Picture()->Bitmap();
  ASSERT_EQ(icon->Width(), 256);
  EXPECT_EQ(BitmapAccess::Pixel(*icon, 0, 0), box.Panel1->Color());
  EXPECT_EQ(BitmapAccess::Pixel(*icon, 69, 69), clNavy);
}

TEST_F(AboutTest, TheLinkOpensTheProductPage) {
  ScriptedPrompter prompter;
  TAboutBox box(nullptr);
  box.Label1->Click();
  EXPECT_EQ(prompter.urlsOpened, std::vector<UnicodeString>{kProductPageUrl});
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(AboutTest, TheCommandShowsTheBoxAndOkClosesIt) {
  ScriptedPrompter prompter;
  TForm_QR window(nullptr);
  const int owned = window.ComponentCount();
  bool seen = false;
  prompter.QueueModal([&](TCustomForm& form) {
    auto* box = dynamic_cast<TAboutBox*>(&form);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Owner(), &window);
    EXPECT_TRUE(box->InModal());
    FindByName<TButton>(form, "OKButton")->Click();
    EXPECT_EQ(form.ModalResult(), mrOk);
    seen = true;
  });
  window.AcercadeQRCode1Click(nullptr);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(prompter.AllUsed());
  EXPECT_EQ(window.ComponentCount(), owned);  // the box is gone again
}

TEST_F(AboutTest, TheBoxGoesAlsoWhenItsModalRunRaises) {
  ScriptedPrompter prompter;
  TForm_QR window(nullptr);
  const int owned = window.ComponentCount();
  prompter.QueueModal([](TCustomForm&) { throw Exception(u"fallo"); });
  EXPECT_THROW(window.AcercadeQRCode1Click(nullptr), Exception);
  EXPECT_EQ(window.ComponentCount(), owned);
}

}  // namespace
