// What the program takes from the desktop before its first window: the faces that stand for the
// forms' Windows fonts, the toolkit's own texts in the user's language, and the program's icon
// as the default of every window (forms, message boxes, the toolkit's dialogs).
#pragma once

class QApplication;

// Called once the toolkit's application object exists, before any window is made.
void PrepareDesktop(QApplication& application);

