// The one seam where the program waits for a person: message boxes, the simple message box,
// the exception box, the colour and save dialogs, modal forms and opening a web address.
// By default real dialogs are shown; a test installs its own prompter that records every box
// and answers from a script.
#pragma once

#include "platform/Types.h"

class TColorDialog;
class TSavePictureDialog;
class TCustomForm;

enum class BoxKind { MessageBox, SimpleMessage, ExceptionBox };

class TPrompter {
 public:
  virtual ~TPrompter() = default;
  // Returns the answer (IDOK, IDYES, IDNO...).
  virtual int ShowBox(BoxKind kind, HWND owner, const UnicodeString& text,
                      const UnicodeString& caption, UINT flags) = 0;
  virtual bool ExecuteColorDialog(TColorDialog& dialog) = 0;
  virtual bool ExecuteSaveDialog(TSavePictureDialog& dialog) = 0;
  // Runs the form until its ModalResult is not 0 and returns it.
  virtual TModalResult RunModal(TCustomForm& form) = 0;
  virtual bool OpenUrl(const UnicodeString& url) = 0;
};

// Installs a prompter (null: the real dialogs again). The caller keeps ownership.
void SetPrompter(TPrompter* prompter);
TPrompter& CurrentPrompter();
