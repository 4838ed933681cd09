// Shared plumbing of the layer's own sources; tests and benchmarks use it to look at the widgets.
#pragma once

#include <QObject>

class QWidget;
class TControl;
class TCustomForm;

// The widget that shows a control; null once the toolkit has destroyed it.
QWidget* WidgetOf(const TControl* control);

// After every dispatched handler: ends the innermost modal run whose form has a ModalResult.
void EndModalRunsThatAreDone();

// The form a control belongs to (walking up its parents), or null.
TCustomForm* OwningForm(TControl* control);
