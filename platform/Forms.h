// TCustomForm and TForm, TApplication (Application) and TScreen (Screen).
//
// Behaviours reproduced from the VCL:
// - ShowModal ends once a handler has returned and the form's ModalResult is not 0; the
//   close box gives mrCancel;
// - OnClose fires for the close box and for Close(); closing the main form ends the program;
// - OnResize fires on every resize; the minimum size wins over a smaller size set from code;
// - at the end of the run the application destroys its forms, then itself;
// - a form with a dialog or tool-window border keeps its size: the person cannot resize it;
// - an exception that leaves an event handler is shown in the application's exception box
//   (its message, the application's title, the error icon) and the program goes on, also
//   while a form runs modally;
// - Return or the keypad's Enter, without Shift, Ctrl or Alt, clicks the focused button, else the
//   form's default button, in every form: Qt does that only in a QDialog whose buttons are
//   autoDefault, and a form here is a plain window (main form and dialogs alike), so the
//   form's window decides, by the VCL's rule; the focused button shows as the default one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/SysUtils.h"

class TMainMenu;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  void SetText(const UnicodeString& caption) override;
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  // Runs the form modally (through the prompter seam) and returns its ModalResult.
  TModalResult ShowModal();
  bool InModal() const { return inModal_; }
  void Show();
  void Close();

  void SetMenu(TMainMenu* menu);
  void SetMinSize(int minWidth, int minHeight);
  void SetClientSize(int width, int height);
  void SetPosition(TPosition position) { position_ = position; }
  void SetBorderStyle(TFormBorderStyle style);
  void SetIcon(const UnicodeString& resourcePath);

  TCloseEvent OnClose;
  TNotifyEvent OnResize;

  // What a person's click on the close box does.
  bool UserCloses();
  // The button whose Default is set, or null.
  class TButton* DefaultButton() const { return defaultButton_; }
  // The button that Return or the keypad's Enter clicks now: the focused button, else the
  // default button while it is shown and enabled; null when Enter clicks none.
  class TButton* ButtonForEnter() const;

 protected:
  QWidget* ClientWidget() const override;

 private:
  friend class LayerAccess;
  void FireResize();
  void PlaceOnScreen();
  // What Tab (forward) or Shift+Tab does: the focus goes to the next or previous tab stop.
  bool FocusNextStop(bool forward);
  void SetDefaultButton(class TButton* button);
  // The button that holds the focus, or null.
  class TButton* FocusedButton() const;
  // Shows the focused button, else the default one, as the default button, and no other.
  void MarkEnterButton();
  QWidget* client_;
  TModalResult modalResult_ = mrNone;
  TPosition position_ = poDesigned;
  bool inModal_ = false;
  bool placed_ = false;
  bool resizable_ = true;
  class TButton* defaultButton_ = nullptr;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  // The toolkit's application, made once; before that, on every call, a broken pipe or a
  // file-size limit is made to fail the write instead of ending the program.
  void Initialize();
  void SetMainFormOnTaskBar(bool) {}
  const UnicodeString& Title() const { return title_; }
  void SetTitle(const UnicodeString& title);

  template <typename T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    if (mainForm_ == nullptr) mainForm_ = reference;
  }
  TCustomForm* MainForm() const { return mainForm_; }
  void Run();
  void Terminate();
  void ProcessMessages();
  // What the VCL does once the program's entry point has returned: destroys every form the
  // application owns (their destructors run), then the toolkit's application object, which
  // hands a copied picture to the desktop's clipboard manager. Nothing of the layer works after.
  void Shutdown();

  // The exception box: the message, the title as caption, the error icon.
  void ShowException(const Exception& exception);
  // The standard handling of the exception in flight (call inside a catch).
  void HandleException();

  // The full path of the running program file.
  UnicodeString ExeName() const;

 private:
  UnicodeString title_;
  TCustomForm* mainForm_ = nullptr;
  bool running_ = false;
};
extern TApplication* Application;

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  // crDefault gives the normal cursor back; any other value shows that cursor over the program.
  void SetCursor(TCursor cursor);
  int PixelsPerInch() const;

 private:
  TCursor cursor_ = crDefault;
};
extern TScreen* Screen;
