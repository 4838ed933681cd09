/*
 * Backs the shared fuzz helpers with process-wide state made on first use: a silent prompter, a
 * scratch folder and the main window. FuzzForm installs the prompter that TakeBoxes later drains.
 * It calls FuzzFolder before setting XDG_DATA_HOME, so the folder exists first.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/support/ScratchFolder.h"

namespace {

// Answers every box with its first button and records it; dialogs are cancelled, modal forms
// end with mrCancel, no web page opens. A fuzz run never waits for anyone.
class SilentPrompter : public TPrompter {
 public:
  int ShowBox(BoxKind kind, HWND, const UnicodeString& text, const UnicodeString&,
              UINT flags) override {
    ++shown.count;
    shown.kind = kind;
    shown.text = text;
    // Only the button-type bits of the flags are compared: a yes/no box gets IDYES, any other kind
    // gets IDOK.
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
  }
  bool ExecuteColorDialog(TColorDialog&) override { return false; }
  bool ExecuteSaveDialog(TSavePictureDialog&) override { return false; }
  TModalResult RunModal(TCustomForm&) override { return mrCancel; }
  bool OpenUrl(const UnicodeString&) override { return false; }

  ShownBoxes shown;
};

SilentPrompter& Prompter() {
  // There is one instance per process, so the prompter FuzzForm installs is the same one TakeBoxes
  // reads and clears.
  static SilentPrompter prompter;
  return prompter;
}

}  // namespace

const std::string& FuzzFolder() {
  // Removed by its destructor when the process exits, as libFuzzer ends a timed run with
  // exit(); a crash keeps the folder for a look.
  static const ScratchFolder folder("pixmarko-fuzz",
                                    access("/dev/shm", W_OK) == 0
                                        ? std::filesystem::path("/dev/shm")
                                        : std::filesystem::temp_directory_path());
  static const std::string name = folder.Path().string();
  return name;
}

TForm_QR* FuzzForm() {
  static TForm_QR* form = [] {
    // The environment is set before Application->Initialize so that the platform and locale apply
    // to the window made below.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    setenv("XDG_DATA_HOME", FuzzFolder().c_str(), 1);
    Application->Initialize();
    Application->SetTitle(u"Pixmarko Klemvarto");
    SetPrompter(&Prompter());
    return new TForm_QR(Application);
  }();
  return form;
}

ShownBoxes TakeBoxes() {
  ShownBoxes taken = Prompter().shown;
  Prompter().shown = ShownBoxes{};
  return taken;
}

std::string FolderNames(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  std::string joined;
  // The set has already sorted and de-duplicated the names, so {"b","a"} gives "a/b"; a missing or
  // unreadable folder gives the empty string.
  for (const std::string& name : names) joined += (joined.empty() ? "" : "/") + name;
  return joined;
}

void FuzzFail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

int EdgyInt(FuzzInput& in, int low, int high) {
  static constexpr int kEdges[] = {0,       1,           -1,          2,      INT_MAX,
                                   INT_MIN, INT_MAX - 1, INT_MIN + 1, 255,    256,
                                   65535,   65536,       -65536,      0x7FFF, 0x8000};
  const std::uint8_t pick = in.Byte();
  // Bytes 0 to 47 (48 of 256) pick a table entry, which may lie outside [low, high]: 20 % 15 = 5
  // gives INT_MIN. Bytes 48 to 223 stay in range, and 224 to 255 take four raw bytes.
  if (pick < 48) return kEdges[pick % std::size(kEdges)];
  if (pick < 224) return static_cast<int>(in.Range(low, high));
  return in.Int();
}
