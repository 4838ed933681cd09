// Shared plumbing of the layer's own sources.
#pragma once

#include <QObject>

class TControl;
class TCustomForm;

// After every dispatched handler: ends the innermost modal run whose form has a ModalResult.
void EndModalRunsThatAreDone();

// The form a control belongs to (walking up its parents), or null.
TCustomForm* OwningForm(TControl* control);
