// The scripted answerer: installed in place of the real dialogs for one test. It records every
// box (kind, owner, text, caption, flags), answers questions from a queue, fills in the colour
// or file name a person would choose, and drives modal forms with scripts that do what a person
// does (type into a box, click a button). A prompt that nothing was queued for fails the test at
// once and is answered as if cancelled, so a test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Vcl.h"

struct RecordedBox {
  BoxKind kind;
  HWND owner;
  UnicodeString text;
  UnicodeString caption;
  UINT flags;

  bool operator==(const RecordedBox&) const = default;
};
// The boxes a test expects, in the order shown: EXPECT_EQ(prompter.boxes, BoxList{...}).
using BoxList = std::vector<RecordedBox>;
// A box as MessageBoxW shows it: over its owner window.
RecordedBox MessageBoxOf(HWND owner, const UnicodeString& text, const UnicodeString& caption,
                         UINT flags);
// The boxes that carry the application's title (as the test main names it) and no owner:
// ShowMessage's, and the exception box of a handler's uncaught failure.
RecordedBox AppMessage(const UnicodeString& text);
RecordedBox AppExceptionBox(const UnicodeString& text);
// Prints a recorded box readably in gtest messages: kind, owner (by the name it had when the box
// was shown), text, caption and flags.
void PrintTo(const RecordedBox& box, std::ostream* os);

class ScriptedPrompter : public TPrompter {
 public:
  ScriptedPrompter();   // installs itself
  ~ScriptedPrompter() override;  // puts the previous prompter back

  // Answers for boxes with Yes and No, in order. Boxes with OK alone are answered IDOK.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // A colour chosen in the next colour dialog; nullopt: the person cancels.
  void QueueColor(std::optional<TColor> color) { colors_.push_back(color); }
  // A name chosen in the next save dialog; nullopt: the person cancels. The dialog's settings
  // at the moment it opened are kept in SaveDialogsSeen.
  void QueueSaveFile(std::optional<UnicodeString> fileName) { files_.push_back(fileName); }
  // What a person does in the next modal form. The script runs once; the form must have a
  // ModalResult by the end of it, else the test fails and the form ends with mrCancel.
  void QueueModal(std::function<void(TCustomForm&)> script) { modals_.push_back(std::move(script)); }

  struct SaveDialogSeen {
    UnicodeString filter, defaultExt, fileName;
    int options;
  };

  std::vector<RecordedBox> boxes;
  // The mouse cursor while each box was shown.
  std::vector<TCursor> cursorsAtBoxes;
  std::vector<SaveDialogSeen> saveDialogsSeen;
  std::vector<UnicodeString> urlsOpened;
  int colorDialogsSeen = 0;

  // The boxes recorded so far, forgotten here so that the next check sees only new ones.
  BoxList TakeBoxes() { return std::exchange(boxes, {}); }
  // The texts of the recorded boxes, for compact expectations.
  std::vector<UnicodeString> Texts() const;
  // True when every queued answer, colour, file and modal script was used.
  bool AllUsed() const;

  int ShowBox(BoxKind kind, HWND owner, const UnicodeString& text, const UnicodeString& caption,
              UINT flags) override;
  bool ExecuteColorDialog(TColorDialog& dialog) override;
  bool ExecuteSaveDialog(TSavePictureDialog& dialog) override;
  TModalResult RunModal(TCustomForm& form) override;
  bool OpenUrl(const UnicodeString& url) override;

 private:
  std::deque<int> answers_;
  std::deque<std::optional<TColor>> colors_;
  std::deque<std::optional<UnicodeString>> files_;
  std::deque<std::function<void(TCustomForm&)>> modals_;
};

// Finds a control of a form by its name (its object name), or fails the test.
template <typename T>
T* FindByName(TComponent& form, const std::string& name) {
  T* found = dynamic_cast<T*>(form.FindComponent(name));
  if (found == nullptr) throw std::runtime_error("no control named " + name);
  return found;
}

// UTF-16 to UTF-8 for readable test messages.
std::string U8(const UnicodeString& text);
// Prints UnicodeString values readably in gtest messages.
void PrintTo(const UnicodeString& text, std::ostream* os);
