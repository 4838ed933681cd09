// "Generar" as the person waits for it: from the click to the window painted and idle, on the
// real main window, against a plain Qt floor doing the same work: the encoder, a QImage of the
// picture's size filled module by module (the same image again when the size has not changed,
// as the program reuses its picture), shown in a QScrollArea of the scroll box's size and place,
// with the size line in a label where the status bar has it. Three cases, each at most 1.3 x for
// version 40 at module sizes 6, 20 and 40 and for version 1 at 20 (level "Medio", margin 4):
// - first: the first generation of a window just shown;
// - resize: a generation that changes the picture's size (the one before at another module
//   size);
// - repeat: the next generation at the same size after the text changed.
//
// Each side is a process of its own (the same binary, started with --side=program or
// --side=floor), so that each has its own heap and its own settings of the C library's
// allocator; both show their windows, side by side, on an X server of their own (Xvfb, through
// Qt's xcb platform, as on a desktop). The parent starts them, has them generate in turn
// (alternating which goes first) and takes the times each measures: from just before the
// generation until every posted event (the widgets' update requests among them) is delivered,
// every paint is flushed to the X server, and the server has answered a request sent after them.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <qrencode.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/Inputs.h"
#include "bench/PairedRun.h"
#include "mainwindow/UPpal.h"
#include "Internal.h"
#include "symbol/Generator.h"
#include "tests/support/Files.h"

extern char** environ;

namespace {

constexpr double kTarget = 1.3;

// Where the floor's window stands, right of the program's (the two never overlap).
constexpr int kFloorLeft = 1000;

// The two texts a repeat alternates between: one character apart, the same version.
std::string TextOf(int version, int which) {
  std::string text = bench::MediumFilling(version).utf8;
  if (which != 0) text[text.size() / 2] = text[text.size() / 2] == 'X' ? 'Y' : 'X';
  return text;
}

// ---- In each side's process ----

xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Until the window is painted and idle: posted events delivered, the paints flushed, and the
// X server done with them; twice in a row with nothing left to do.
void SettlePainted() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  xcb_connection_t* x = Connection();
  for (;;) {
    QCoreApplication::sendPostedEvents();
    if (dispatcher->processEvents(QEventLoop::AllEvents)) continue;
    if (x != nullptr) std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    QCoreApplication::sendPostedEvents();
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) return;
  }
}

void WaitUntilExposed(QWidget* window) {
  for (int i = 0; i < 100000; ++i) {
    SettlePainted();
    if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) break;
  }
  SettlePainted();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return bench::Seconds(std::chrono::steady_clock::now() - start);
}

// The window as a person has it before pressing "Generar".
class ProgramSide {
 public:
  void NewWindow() {
    form_.reset();
    form_ = std::make_unique<TForm_QR>(Application);
    form_->Show();
    WidgetOf(form_.get())->move(0, 0);
    WaitUntilExposed(WidgetOf(form_.get()));
    form_->ComboBox1->SetItemIndex(1);  // "Medio"
    form_->Edit2->SetText(u"4");
    form_->Margen = bench::kMargin;
    SetModuleSize(moduleSize_);
    SetText(text_);
  }
  void SetModuleSize(int moduleSize) {
    moduleSize_ = moduleSize;
    form_->Edit1->SetText(IntToStr(moduleSize));
    form_->ModuleSize = moduleSize;
    SettlePainted();
  }
  void SetText(const std::string& text) {
    text_ = text;
    form_->Memo1->SetText(NarrowToUnicode(text));
    SettlePainted();
  }
  double Generate() {
    const auto start = std::chrono::steady_clock::now();
    GenerateSymbol(form_.get());
    SettlePainted();
    return SecondsSince(start);
  }
  int Version() const { return form_->Symbol != nullptr ? form_->Symbol->version : 0; }
  // The places of the scroll box and of the status bar's line in the window, for the floor.
  std::string Layout() const {
    QWidget* window = WidgetOf(form_.get());
    const QRect box(WidgetOf(form_->ScrollBox1)->mapTo(window, QPoint(0, 0)),
                    WidgetOf(form_->ScrollBox1)->size());
    const QRect bar(WidgetOf(form_->StatusBar1)->mapTo(window, QPoint(0, 0)),
                    WidgetOf(form_->StatusBar1)->size());
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d", window->width(),
                  window->height(), box.x(), box.y(), box.width(), box.height(), bar.x(), bar.y(),
                  bar.width(), bar.height());
    return text;
  }

 private:
  std::unique_ptr<TForm_QR> form_;
  int moduleSize_ = bench::kModuleSize;
  std::string text_;
};

// The floor's picture: a plain widget that paints its QImage.
class FloorView : public QWidget {
 public:
  QImage image;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image, event->rect());
  }
};

class FloorSide {
 public:
  explicit FloorSide(const std::string& layout) {
    std::sscanf(layout.c_str(), "%d %d %d %d %d %d %d %d %d %d", &windowW_, &windowH_, &box_[0],
                &box_[1], &box_[2], &box_[3], &bar_[0], &bar_[1], &bar_[2], &bar_[3]);
  }
  void NewWindow() {
    window_ = std::make_unique<QWidget>();
    window_->resize(windowW_, windowH_);
    area_ = new QScrollArea(window_.get());
    area_->setGeometry(box_[0], box_[1], box_[2], box_[3]);
    view_ = new FloorView;
    area_->setWidget(view_);
    line_ = new QLabel(window_.get());
    line_->setGeometry(bar_[0], bar_[1], bar_[2], bar_[3]);
    line_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    window_->move(kFloorLeft, 0);
    window_->show();
    WaitUntilExposed(window_.get());
  }
  void SetModuleSize(int moduleSize) { moduleSize_ = moduleSize; }
  void SetText(const std::string& text) { text_ = text; }
  double Generate() {
    const auto start = std::chrono::steady_clock::now();
    QRcode* symbol = QRcode_encodeString(text_.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    const int w = symbol->width;
    const int m = moduleSize_;
    const int side = (w + 2 * bench::kMargin) * m;
    QImage& image = view_->image;
    if (image.width() != side || image.height() != side) {
      image = QImage(side, side, QImage::Format_RGB32);
    }
    const QRgb light = 0xFFFFFFFF, dark = 0xFF000000;
    for (int y = 0; y < side; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      const int r = y / m - bench::kMargin;
      for (int c = -bench::kMargin; c < w + bench::kMargin; ++c) {
        const bool isDark =
            r >= 0 && r < w && c >= 0 && c < w && (symbol->data[r * w + c] & 1) != 0;
        std::fill_n(line + (c + bench::kMargin) * m, m, isDark ? dark : light);
      }
    }
    QRcode_free(symbol);
    view_->resize(side, side);
    view_->update();
    line_->setText(QString::asprintf("Imagen: %dx%d px - %d PPP", side, side,
                                     window_->logicalDpiY()));
    SettlePainted();
    return SecondsSince(start);
  }
  int Version() const { return 0; }
  std::string Layout() const { return ""; }

 private:
  int windowW_ = 0, windowH_ = 0, box_[4] = {}, bar_[4] = {};
  std::unique_ptr<QWidget> window_;
  QScrollArea* area_ = nullptr;
  FloorView* view_ = nullptr;
  QLabel* line_ = nullptr;
  int moduleSize_ = bench::kModuleSize;
  std::string text_;
};

void Reply(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A side's process: one command a line on its input, one answer a line on its output.
//   window          a new window, shown, with the last module size and text
//   size N          the module size for the next generations
//   text V K        the text of version V, variant K (0 or 1), typed into the window
//   generate        a generation; answers its seconds, then the symbol's version (program)
//   layout          the program's places of the scroll box and status bar (program)
template <typename Side>
int RunSide(Side& side) {
  side.NewWindow();
  Reply("ready");
  char line[512];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    int a = 0, b = 0;
    if (std::strncmp(line, "window", 6) == 0) {
      side.NewWindow();
      Reply("ok");
    } else if (std::sscanf(line, "size %d", &a) == 1) {
      side.SetModuleSize(a);
      Reply("ok");
    } else if (std::sscanf(line, "text %d %d", &a, &b) == 2) {
      side.SetText(TextOf(a, b));
      Reply("ok");
    } else if (std::strncmp(line, "generate", 8) == 0) {
      const double seconds = side.Generate();
      char text[64];
      std::snprintf(text, sizeof text, "%.9f %d", seconds, side.Version());
      Reply(text);
    } else if (std::strncmp(line, "layout", 6) == 0) {
      Reply(side.Layout());
    } else {
      break;
    }
  }
  return 0;
}

int ProgramMain() {
  Application->Initialize();
  Application->SetTitle(u"Pixmarko Klemvarto");
  std::setlocale(LC_NUMERIC, "C");
  ProgramSide side;
  return RunSide(side);
}

int FloorMain(int argc, char** argv, const std::string& layout) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  FloorSide side(layout);
  return RunSide(side);
}

// ---- In the parent ----

// One side's process and its two pipes.
class Side {
 public:
  Side(const char* which, const std::string& layout) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = std::string("--side=") + which;
    std::string layoutFlag = "--layout=" + layout;
    char* args[] = {const_cast<char*>(self.c_str()), flag.data(), layoutFlag.data(), nullptr};
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, args, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    ready_ = pid_ != 0 && Read() == "ready";
  }
  ~Side() {
    if (in_ != nullptr) std::fclose(in_);  // the side ends at the end of its input
    if (out_ != nullptr) std::fclose(out_);
    if (pid_ != 0) waitpid(pid_, nullptr, 0);
  }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  bool Ready() const { return ready_; }
  std::string Ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), in_);
    std::fflush(in_);
    return Read();
  }
  // A generation's seconds, and the version the side encoded (0 when it does not say).
  double Generate(int* version = nullptr) {
    const std::string answer = Ask("generate");
    double seconds = 0;
    int v = 0;
    std::sscanf(answer.c_str(), "%lf %d", &seconds, &v);
    if (version != nullptr) *version = v;
    return seconds;
  }

 private:
  std::string Read() {
    char line[512];
    if (out_ == nullptr || std::fgets(line, sizeof line, out_) == nullptr) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  bool ready_ = false;
};

// An X server of the benchmark's own, on a display it chooses.
class XServer {
 public:
  // Xvfb now and then fails to hand over the display it chose: it is asked again.
  XServer() {
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) Start();
  }
  ~XServer() {
    Stop();
    unlink(log_.c_str());
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Display() const { return display_; }

  // What the server said, for a server that would not start.
  std::string Log() const { return Contents(log_); }

 private:
  void Start() {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* args[] = {"Xvfb",      "-displayfd", fd.c_str(), "-screen",  "0", "2048x1200x24",
                          "-nolisten", "tcp",        "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ) != 0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char number[32] = {};
    ssize_t n = 0;
    do {
      n = pid_ != 0 ? read(fds[0], number, sizeof number - 1) : 0;
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    if (n <= 0) return;
    // The server is taken once a client of ours is let in.
    const std::string display = std::string(":") + std::to_string(std::atoi(number));
    for (int i = 0; i < 100 && display_.empty(); ++i) {
      xcb_connection_t* probe = xcb_connect(display.c_str(), nullptr);
      if (xcb_connection_has_error(probe) == 0) display_ = display;
      xcb_disconnect(probe);
      if (display_.empty()) usleep(50000);
    }
  }
  void Stop() {
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

  std::string log_ = "/tmp/generate_bench-xvfb-" + std::to_string(getpid()) + ".log";
  pid_t pid_ = 0;
  std::string display_;
};

enum class Case { first, resize, repeat };

const char* NameOf(Case which) {
  return which == Case::first ? "first" : which == Case::resize ? "resize" : "repeat";
}

void BM_Generar(benchmark::State& state, Case which, int version, int moduleSize) {
  Side program("program", "");
  if (!program.Ready()) {
    state.SkipWithError("the program's side did not start");
    return;
  }
  Side floor("floor", program.Ask("layout"));
  if (!floor.Ready()) {
    state.SkipWithError("the floor's side did not start");
    return;
  }
  Side* sides[] = {&program, &floor};
  auto both = [&](const std::string& command) {
    for (Side* side : sides) side->Ask(command);
  };
  // The module size of the generation before a resize: the next smaller of the usual sizes.
  const int before = moduleSize > 6 ? moduleSize / 2 : 3;
  both("size " + std::to_string(moduleSize));
  both("text " + std::to_string(version) + " 0");
  int encoded = 0;
  program.Generate(&encoded);
  floor.Generate();
  if (encoded != version) {
    state.SkipWithError("the input does not give the expected version");
    return;
  }
  std::vector<double> refTimes, subjectTimes;
  bool floorFirst = true;
  int variant = 1;
  for (auto _ : state) {
    // Puts both sides where the timed generation starts from: a new text, and a new window or
    // the picture at another size.
    both("text " + std::to_string(version) + " " + std::to_string(variant));
    variant = 1 - variant;
    if (which == Case::first) {
      both("window");
    } else if (which == Case::resize) {
      both("size " + std::to_string(before));
      for (Side* side : sides) side->Generate();
      both("size " + std::to_string(moduleSize));
    }
    double subject, reference;
    if (floorFirst) {
      reference = floor.Generate();
      subject = program.Generate();
    } else {
      subject = program.Generate();
      reference = floor.Generate();
    }
    floorFirst = !floorFirst;
    refTimes.push_back(reference);
    subjectTimes.push_back(subject);
    state.SetIterationTime(subject);
  }
  bench::Conclude(state,
                 std::string("Generar/") + NameOf(which) + "/v" + std::to_string(version) + "/s" +
                     std::to_string(moduleSize),
                 kTarget, "encoder, QImage filled (reused at the same size), QScrollArea painted",
                 refTimes, subjectTimes);
}

void Register() {
  for (Case which : {Case::first, Case::resize, Case::repeat}) {
    for (auto [version, moduleSize] : {std::pair{40, 6}, {40, 20}, {40, 40}, {1, 20}}) {
      const std::string name = std::string("BM_Generar/") + NameOf(which) + "/v" +
                               std::to_string(version) + "/s" + std::to_string(moduleSize);
      benchmark::RegisterBenchmark(name.c_str(), BM_Generar, which, version, moduleSize)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(moduleSize >= 40 ? 15 : version == 1 ? 200 : 40);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--side=program") return ProgramMain();
    if (arg == "--side=floor") {
      const std::string layout = i + 1 < argc ? std::string(argv[i + 1]).substr(9) : "";
      return FloorMain(argc, argv, layout);
    }
  }
  XServer x;
  if (x.Display().empty()) {
    std::fprintf(stderr, "generate_bench: could not start Xvfb\n%s", x.Log().c_str());
    return 1;
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("XAUTHORITY");
  Register();
  bench::RunAndSummarise(argc, argv);
  return 0;
}
