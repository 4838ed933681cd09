// Building a form's controls from code, as a form resource would: a component with its owner
// and name, a control on its parent (at its bounds), a label with its caption and bounds, a menu
// item with its caption, and a font. Every form of the program builds its controls with these.
#pragma once

#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

// A new component under this name; its owner deletes it.
template <typename T>
T* Make(TComponent* owner, const char* name) {
  T* component = new T(owner);
  component->SetName(name);
  return component;
}

// A new control under this name on this parent.
template <typename T>
T* Make(TComponent* owner, const char* name, TWinControl* parent) {
  T* control = Make<T>(owner, name);
  control->SetParent(parent);
  return control;
}

// A new control under this name on this parent, at these bounds.
template <typename T>
T* Make(TComponent* owner, const char* name, TWinControl* parent, int left, int top, int width,
        int height) {
  T* control = Make<T>(owner, name, parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A label with its caption, in these bounds (auto-sized, it then fits its caption in them).
inline TLabel* MakeLabel(TComponent* owner, const char* name, TWinControl* parent,
                         const UnicodeString& caption, int left, int top, int width,
                         int height = 17) {
  TLabel* label = Make<TLabel>(owner, name, parent);
  label->SetCaption(caption);
  label->SetBounds(left, top, width, height);
  return label;
}

// A menu item with its caption ("-" makes a separator); it joins a menu by that menu's Add.
inline TMenuItem* MakeItem(TComponent* owner, const char* name, const UnicodeString& caption) {
  auto* item = Make<TMenuItem>(owner, name);
  item->SetCaption(caption);
  return item;
}

// A font by face name and height (negative: the character height in pixels at 96 dpi).
inline TFont MakeFont(const char16_t* name, int height, TColor color = clBlack, int style = 0) {
  return TFont{.Name = name, .Height = height, .Color = color, .Style = style};
}
