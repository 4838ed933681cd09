// Shared plumbing of the layer's own sources; tests and benchmarks use it to look at the widgets.
#pragma once

#include "LayerOnly.h"

#include <QObject>
#include <vector>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Menus.h"

class QWidget;
class TControl;
class TCustomForm;

// The layer's own calls into its controls, which their public headers keep to the toolkit's API.
class LayerAccess {
 public:
  // Brings the grid's view up to date with its store.
  static void SyncView(TStringGrid& grid) { grid.SyncView(); }
  // Forgets the grid's made texts when they are many (its view read them once).
  static void ForgetMadeTexts(TStringGrid& grid) { grid.ForgetMadeTexts(); }

  // What the form's window does on a resize, on Tab or Shift+Tab (true when the focus moved),
  // and when a button takes or gives up being the form's default (null: none).
  static void FireResize(TCustomForm& form) { form.FireResize(); }
  static bool FocusNextStop(TCustomForm& form, bool forward) { return form.FocusNextStop(forward); }
  static void SetDefaultButton(TCustomForm& form, TButton* button) { form.SetDefaultButton(button); }

  // The scroll box's view changed size.
  static void UpdateScrollRange(TScrollBox& box) { box.UpdateScrollRange(); }

  // The Qt objects that show a menu item, a form's menu bar and a pop-up menu.
  static QAction* Action(const TMenuItem& item) { return item.Action(); }
  static QMenuBar* Bar(const TMainMenu& menu) { return menu.Bar(); }
  static QMenu* Menu(const TPopupMenu& menu) { return menu.Menu(); }
  // Shows the item with this text (its caption marked with its access key).
  static void ShowText(TMenuItem& item, const QString& shown) { item.ShowText(shown); }
};

// The widget that shows a control; null once the toolkit has destroyed it.
QWidget* WidgetOf(const TControl* control);

// After every dispatched handler: ends the innermost modal run whose form has a ModalResult.
void EndModalRunsThatAreDone();

// The form a control belongs to (walking up its parents), or null.
TCustomForm* OwningForm(TControl* control);
