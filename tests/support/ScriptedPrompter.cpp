// The scripted answerer's recording and answering, and the readable printing of what it saw.
#include "tests/support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {
// The prompter in place when the constructor ran; the destructor puts it back.
TPrompter* previousPrompter = nullptr;

// The names of the boxes' owners, taken when each box was shown: an owner is often a dialog
// gone by the time a failed check prints the box.
std::map<HWND, std::string>& OwnerNames() {
  // A function-local static, so the map exists on first use and its names outlive both the
  // prompter and the owners.
  static std::map<HWND, std::string> names;
  return names;
}
}  // namespace

ScriptedPrompter::ScriptedPrompter() {
  // Taken before installing itself, else the destructor would restore this very object.
  previousPrompter = &CurrentPrompter();
  SetPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() { SetPrompter(previousPrompter); }

std::vector<UnicodeString> ScriptedPrompter::Texts() const {
  std::vector<UnicodeString> texts;
  for (const RecordedBox& box : boxes) texts.push_back(box.text);
  return texts;
}

bool ScriptedPrompter::AllUsed() const {
  // Looks only at the queues; recorded boxes left untaken do not count.
  return answers_.empty() && colors_.empty() && files_.empty() && modals_.empty();
}

int ScriptedPrompter::ShowBox(BoxKind kind, HWND owner, const UnicodeString& text,
                              const UnicodeString& caption, UINT flags) {
  // Every box is recorded before any answer is chosen, OK-only boxes included.
  boxes.push_back({kind, owner, text, caption, flags});
  cursorsAtBoxes.push_back(Screen->Cursor());
  // The name is read now because the owner may be destroyed before a failing check prints the box.
  if (owner != nullptr) OwnerNames()[owner] = owner->Name();
  // The low four bits hold the button set and MB_OK is 0, so MB_OK | MB_ICONERROR gives 0 here and
  // is answered IDOK without using a queued answer.
  if ((flags & 0x0F) == MB_OK) return IDOK;
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: \"" << U8(text) << "\" (" << U8(caption) << ")";
    // An unqueued question fails the test and gets No, so the code under test goes on instead of
    // waiting.
    return IDNO;
  }
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

bool ScriptedPrompter::ExecuteColorDialog(TColorDialog& dialog) {
  ++colorDialogsSeen;
  if (colors_.empty()) {
    ADD_FAILURE() << "unexpected colour dialog";
    return false;
  }
  std::optional<TColor> color = colors_.front();
  colors_.pop_front();
  // A queued nullopt is still consumed, then acts as a cancel and leaves the dialog's colour as it
  // was.
  if (!color) return false;
  dialog.SetColor(*color);
  return true;
}

bool ScriptedPrompter::ExecuteSaveDialog(TSavePictureDialog& dialog) {
  // Captured before the file name is replaced, so fileName is the name the dialog proposed.
  saveDialogsSeen.push_back(
      {dialog.Filter(), dialog.DefaultExt(), dialog.FileName(), dialog.Options()});
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return false;
  }
  std::optional<UnicodeString> name = files_.front();
  files_.pop_front();
  if (!name) return false;
  dialog.SetFileName(*name);
  return true;
}

TModalResult ScriptedPrompter::RunModal(TCustomForm& form) {
  if (modals_.empty()) {
    ADD_FAILURE() << "unexpected modal form " << form.Name();
    return mrCancel;
  }
  auto script = std::move(modals_.front());
  modals_.pop_front();
  script(form);
  // The script must set a ModalResult; mrNone would mean the form is still open with nobody to
  // close it.
  if (form.ModalResult() == mrNone) {
    ADD_FAILURE() << "modal form " << form.Name() << " still open after its script";
    return mrCancel;
  }
  return form.ModalResult();
}

bool ScriptedPrompter::OpenUrl(const UnicodeString& url) {
  urlsOpened.push_back(url);
  return true;
}

RecordedBox MessageBoxOf(HWND owner, const UnicodeString& text, const UnicodeString& caption,
                         UINT flags) {
  return {BoxKind::MessageBox, owner, text, caption, flags};
}

RecordedBox AppMessage(const UnicodeString& text) {
  return {BoxKind::SimpleMessage, nullptr, text, u"Pixmarko Klemvarto", MB_OK};
}

RecordedBox AppExceptionBox(const UnicodeString& text) {
  return {BoxKind::ExceptionBox, nullptr, text, u"Pixmarko Klemvarto", MB_OK | MB_ICONERROR};
}

std::string U8(const UnicodeString& text) { return UnicodeToSystemNarrow(text); }

void PrintTo(const UnicodeString& text, std::ostream* os) { *os << '"' << U8(text) << '"'; }

void PrintTo(const RecordedBox& box, std::ostream* os) {
  // Indexed by the enum's value, so this order must follow BoxKind's enumerators.
  static const char* const kKinds[] = {"MessageBox", "SimpleMessage", "ExceptionBox"};
  *os << "{" << kKinds[static_cast<int>(box.kind)] << ", owner ";
  // Found by handle; an owner with no recorded name, or an empty one, prints as its address.
  const auto named = OwnerNames().find(box.owner);
  if (box.owner == nullptr) {
    *os << "none";
  } else if (named != OwnerNames().end() && !named->second.empty()) {
    *os << "\"" << named->second << "\"";
  } else {
    *os << static_cast<const void*>(box.owner);
  }
  *os << ", ";
  PrintTo(box.text, os);
  *os << ", ";
  PrintTo(box.caption, os);
  *os << ", flags 0x" << std::hex << box.flags << std::dec << "}";
}
