// The business-card split of a loaded data set on any text (two fuzz bytes per UTF-16 unit):
// the ten fields must hold exactly what a line-by-line read of the text with a standard wide
// stream gives, and the fields it gives nothing for keep what they held.
#include <cstdint>
#include <sstream>
#include <string>

#include "datasets/DataSetTransfer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TForm_QR* form = FuzzForm();
  TEdit* const fields[] = {form->Edit3,  form->Edit4,  form->Edit5,  form->Edit6,
                           form->Edit7,  form->Edit8,  form->Edit10, form->Edit11,
                           form->Edit12, form->Edit13};
  UnicodeString text(size / 2, u'\0');
  std::wstring wide(size / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    wide[i] = static_cast<wchar_t>(text[i]);
  }
  const UnicodeString untouched = u"(sin tocar)";
  for (TEdit* field : fields) field->SetText(untouched);

  SplitBusinessCard(form, text);

  // The reference: while the stream is good, one getline per field.
  std::wistringstream stream(wide);
  for (TEdit* field : fields) {
    UnicodeString expected = untouched;
    if (stream.good()) {
      std::wstring line;
      std::getline(stream, line);
      expected.assign(line.begin(), line.end());
    }
    FUZZ_CHECK(field->Text() == expected);
  }
  return 0;
}
