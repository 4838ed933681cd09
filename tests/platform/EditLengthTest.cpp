// An edit box takes texts of any length, as the VCL's does: a stored business card or a name
// longer than Qt's default limit of 32767 characters comes back whole.
#include <gtest/gtest.h>

#include "datasets/DataSetTransfer.h"
#include "mainwindow/UPpal.h"
#include "tests/support/ScriptedPrompter.h"

namespace {

TEST(EditLength, LongTextsStayWholeInEditBoxes) {
  TForm_QR form(Application);
  UnicodeString line(40000, u'x');
  line += u"fin";
  form.Edit13->UserTypes(line);
  EXPECT_EQ(form.Edit13->Text(), line);

  SplitBusinessCard(&form, line + u"\nB");
  EXPECT_EQ(form.Edit3->Text(), line);
  EXPECT_EQ(form.Edit4->Text(), u"B");
}

}  // namespace
