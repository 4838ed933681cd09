// TColorDialog, TSavePictureDialog and ShowMessage, each through the prompter seam.
#include "platform/Dialogs.h"

#include "platform/Forms.h"
#include "platform/Prompter.h"

bool TColorDialog::Execute() { return CurrentPrompter().ExecuteColorDialog(*this); }

bool TSavePictureDialog::Execute() { return CurrentPrompter().ExecuteSaveDialog(*this); }

void ShowMessage(const UnicodeString& text) {
  CurrentPrompter().ShowBox(BoxKind::SimpleMessage, nullptr, text, Application->Title(), MB_OK);
}
