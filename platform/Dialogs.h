// TColorDialog, TSavePictureDialog and ShowMessage (the simple message box: the text, the
// application's title as caption, no icon, one OK button). Every one of them goes through the
// prompter seam, so a test answers them.
#pragma once

#include "platform/Classes.h"
#include "platform/Types.h"

class TColorDialog : public TComponent {
 public:
  using TComponent::TComponent;
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // True when the person chose a colour (then in Color); false when they cancelled.
  bool Execute();

 private:
  TColor color_ = clBlack;
};

enum TOpenOption { ofOverwritePrompt = 1, ofHideReadOnly = 2, ofEnableSizing = 4 };

class TSavePictureDialog : public TComponent {
 public:
  using TComponent::TComponent;
  // The VCL form "name|pattern|name|pattern".
  const UnicodeString& Filter() const { return filter_; }
  void SetFilter(const UnicodeString& filter) { filter_ = filter; }
  const UnicodeString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const UnicodeString& ext) { defaultExt_ = ext; }
  const UnicodeString& FileName() const { return fileName_; }
  void SetFileName(const UnicodeString& name) { fileName_ = name; }
  int Options() const { return options_; }
  void SetOptions(int options) { options_ = options; }
  // True when the person chose a name (then in FileName); false when they cancelled.
  bool Execute();

 private:
  UnicodeString filter_;
  UnicodeString defaultExt_;
  UnicodeString fileName_;
  int options_ = 0;
};

void ShowMessage(const UnicodeString& text);
