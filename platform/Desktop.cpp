// The faces that stand for "Tahoma", "MS Sans Serif" and "Segoe UI", Qt's translations for the
// user's locale and the program's icon; all inside the program, the desktop's font configuration
// untouched.
#include "platform/Desktop.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include "platform/Pictures.h"
#include "QtBridge.h"

namespace {

// Wine's faces are drawn to the metrics of the Windows fonts of the same names. Debian keeps
// them outside the desktop's font folders, so the program loads them for itself.
constexpr char kWineFontFolder[] = "/usr/share/wine/fonts/";
struct WineFace {
  const char* family;
  const char* files[2];
};
constexpr WineFace kWineFaces[] = {
    {"Tahoma", {"tahoma.ttf", "tahomabd.ttf"}},
    {"MS Sans Serif", {"ms_sans_serif.ttf", nullptr}},
};

// No free face copies Segoe UI's metrics. Lato comes closest on the forms' own captions: the
// browse dialog's "Buscar:", an auto-sized label designed 38 px wide in Segoe UI at 12 px,
// measures 39 px in Lato, 40 in Tahoma, 41 in Liberation Sans and Open Sans, 42 in Noto Sans,
// 36 in Carlito and 45 in DejaVu Sans; "Seleccionar" (60 px in Lato) leaves its 75 px button
// the margins it was designed with, where DejaVu Sans (69 px) fills it.
constexpr char kSegoeStandIn[] = "Lato";

void LoadWineFaces() {
  for (const WineFace& face : kWineFaces) {
    // A desktop with the real font keeps it.
    if (QFontDatabase::hasFamily(QString::fromLatin1(face.family))) continue;
    for (const char* file : face.files) {
      if (file == nullptr) continue;
      QString path = QString::fromLatin1(kWineFontFolder) + QString::fromLatin1(file);
      if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
  }
}

void ChooseSegoeStandIn() {
  const QString segoe = QStringLiteral("Segoe UI");
  if (QFontDatabase::hasFamily(segoe)) return;
  if (QFontDatabase::hasFamily(QString::fromLatin1(kSegoeStandIn))) {
    QFont::insertSubstitution(segoe, QString::fromLatin1(kSegoeStandIn));
  }
}

// The toolkit's dialogs (file, colour, the overwrite question) speak the desktop's language.
void LoadToolkitTranslations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

void UseProgramIcon() {
  QIcon icon;
  for (const char16_t* path : {kProgramIconPath16, kProgramIconPath32, kProgramIconPath48,
                               kProgramIconPath64, kProgramIconPath128, kProgramIconPath256}) {
    icon.addFile(ToQ(path));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace

void PrepareDesktop(QApplication& application) {
  LoadWineFaces();
  ChooseSegoeStandIn();
  LoadToolkitTranslations(application);
  UseProgramIcon();
}
