// A stored business card too long for any symbol, chosen in the browse dialog: the road a person
// takes ("Ver datos guardados", the row selected, "Seleccionar") up to the refusal's message,
// on the real main window and dialog (offscreen, both painted), for cards of ten lines of
// growing length. For each size (medians of three): the time of that road as the person waits
// and the process's processor time (which other work on the machine stretches less), the peak
// of resident memory above what the process held before, and both per character of the card.
// Proportional means the figures per character stay flat as the card grows: the summary gives
// the highest over the lowest of each (memory at most 2; the time without a target, see
// kMemorySpread). The sizes run from 5,000,000 characters (where the road's own cost, that of
// a short card, is a fifth of the time) to ten lines of 5,000,000 characters.
//
//   build/bench/card_bench [LINE_LENGTH...]   (default 500000 1000000 2000000 5000000)
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench/PairedRun.h"
#include "bench/ScratchFolder.h"
#include "datasets/CargaDatosSQLite.h"
#include "datasets/SQLiteDB.h"
#include "mainwindow/UPpal.h"
#include "platform/Prompter.h"
#include "symbol/TextConv.h"

namespace fs = std::filesystem;

namespace {

// How far the memory per character may spread over the sizes. While the browse dialog's listing
// sorts, SQLite holds four copies of the row; below the heap's largest reused block (glibc's
// 32 MiB) they share freed memory, above it each is fresh memory of its own, so a card's share
// steps up once, from about 3.5 to 6 bytes a character. The processor time per character
// steps up there too, and further: each fresh page costs the kernel a fault, whose price on a
// shared virtual machine follows the machine's load (two to three times a reused page's share
// in our runs), so it is reported without a target.
constexpr double kMemorySpread = 2.0;

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Chooses the first row of the browse dialog, shown and painted as a person sees it, and
// records the boxes' texts.
class Chooser : public TPrompter {
 public:
  std::vector<UnicodeString> texts;

  int ShowBox(BoxKind, HWND, const UnicodeString& text, const UnicodeString&, UINT) override {
    texts.push_back(text);
    return IDOK;
  }
  bool ExecuteColorDialog(TColorDialog&) override { return false; }
  bool ExecuteSaveDialog(TSavePictureDialog&) override { return false; }
  TModalResult RunModal(TCustomForm& form) override {
    auto* dialog = dynamic_cast<TFLeerSQLite*>(&form);
    if (dialog == nullptr) return mrCancel;
    dialog->Show();
    Settle();
    dialog->StringGrid1->UserSelectsRow(1);
    Settle();
    dialog->Button3->Click();
    return form.ModalResult();
  }
  bool OpenUrl(const UnicodeString&) override { return false; }
};

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
double StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size());
  }
  return 0;
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The peak of resident memory starts again from what is resident now.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  return static_cast<bool>(clear);
}

// One data home holding one business card of ten lines of length characters (the line's
// number, then letters); its XDG_DATA_HOME.
std::string MakeCardHome(std::size_t length) {
  const std::string home = bench::MakeScratchFolder();
  if (home.empty()) return home;
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string path = WideToUtf8(DatabasePath());
  fs::create_directories(fs::path(path).parent_path());
  std::string card;
  for (int line = 0; line < 10; ++line) {
    if (line > 0) card += '\n';
    std::string text = std::to_string(line) + " ";
    text.resize(length, static_cast<char>('a' + line));
    card += text;
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO DATOS_SIMBOLO VALUES ('tarjeta', 1, ?1, 45000.5, 16777215, 0, 1, 6, 4)",
                     -1, &insert, nullptr);
  sqlite3_bind_text(insert, 1, card.data(), static_cast<int>(card.size()), SQLITE_STATIC);
  const bool stored = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  if (!stored) std::fprintf(stderr, "could not store the card at %s\n", path.c_str());
  return stored ? home : std::string();
}

struct Figure {
  std::size_t characters = 0;
  double ms = 0;     // as the person waits
  double cpuMs = 0;  // the processor's time of the process (user and system), which the load
                     // of other work on the machine does not stretch
  double peakMiB = 0;
  UnicodeString message;
};

// One road, once: a fresh home with the card, "Ver datos guardados" up to the message.
Figure MeasureOnce(TForm_QR& form, Chooser& chooser, std::size_t length) {
  Figure figure;
  const std::string home = MakeCardHome(length);
  if (home.empty()) return figure;
  figure.characters = 10 * length + 9;
  chooser.texts.clear();
  Settle();
  const double before = StatusKiB("VmRSS");
  if (!ResetPeak()) std::fprintf(stderr, "cannot reset the peak of resident memory\n");
  const double cpuStart = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  form.VerDatosGuardados1->Click();
  Settle();
  const auto end = std::chrono::steady_clock::now();
  figure.cpuMs = CpuMs() - cpuStart;
  figure.ms = std::chrono::duration<double, std::milli>(end - start).count();
  figure.peakMiB = (StatusKiB("VmHWM") - before) / 1024;
  if (!chooser.texts.empty()) figure.message = chooser.texts.back();
  fs::remove_all(home);
  return figure;
}

// The median time and peak of three roads.
Figure Measure(TForm_QR& form, Chooser& chooser, std::size_t length) {
  std::vector<double> times, cpuTimes, peaks;
  Figure figure;
  for (int run = 0; run < 3; ++run) {
    figure = MeasureOnce(form, chooser, length);
    if (figure.characters == 0) return figure;
    times.push_back(figure.ms);
    cpuTimes.push_back(figure.cpuMs);
    peaks.push_back(figure.peakMiB);
  }
  figure.ms = bench::Median(times);
  figure.cpuMs = bench::Median(cpuTimes);
  figure.peakMiB = bench::Median(peaks);
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LANG", "es_ES.UTF-8", 1);
  unsetenv("LC_ALL");
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::size_t> lengths;
  for (int i = 1; i < argc; ++i) lengths.push_back(std::strtoul(argv[i], nullptr, 10));
  if (lengths.empty()) lengths = {500000, 1000000, 2000000, 5000000};

  Chooser chooser;
  SetPrompter(&chooser);
  TForm_QR form{Application};
  form.Show();
  form.PageControl2->SetActivePageIndex(1);
  Settle();
  // A first road loads what stays for the run (faces, collator, the dialog's first use); the
  // road with a card of ten short lines (which the encoder refuses) is what every road costs.
  MeasureOnce(form, chooser, 100);
  const Figure base = Measure(form, chooser, 100);
  std::printf("the road with a card of %zu characters: %.1f ms (processor %.1f ms), peak %.1f MiB\n\n",
              base.characters, base.ms, base.cpuMs, base.peakMiB);
  std::printf("%12s %10s %10s %14s %10s %12s  %s\n", "characters", "ms", "cpu ms",
              "cpu ns/char", "peak MiB", "peak B/char", "message");
  std::vector<double> nsPerChar, bytesPerChar;
  for (std::size_t length : lengths) {
    const Figure f = Measure(form, chooser, length);
    if (f.characters == 0) return 1;
    const auto characters = static_cast<double>(f.characters);
    nsPerChar.push_back(f.cpuMs * 1e6 / characters);
    bytesPerChar.push_back(f.peakMiB * 1048576 / characters);
    std::printf("%12zu %10.1f %10.1f %14.1f %10.1f %12.2f  %s\n", f.characters, f.ms, f.cpuMs,
                nsPerChar.back(), f.peakMiB, bytesPerChar.back(),
                UnicodeToSystemNarrow(f.message).c_str());
    std::fflush(stdout);
  }
  SetPrompter(nullptr);
  // Proportional: the figures per character of every size within the target of each other.
  auto spread = [](const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *low > 0 ? *high / *low : 0.0;
  };
  if (nsPerChar.size() >= 2) {
    const std::string sizes = std::to_string(lengths.size()) + " sizes, " +
                              std::to_string(10 * lengths.front() + 9) + " to " +
                              std::to_string(10 * lengths.back() + 9) + " characters";
    bench::Record("Card refusal/processor time per character, highest / lowest", spread(nsPerChar),
                  0, sizes);
    bench::Record("Card refusal/peak memory per character, highest / lowest",
                  spread(bytesPerChar), kMemorySpread, sizes);
  }
  return bench::PrintSummary() == 0 ? 0 : 2;
}
