// TPanel, TImage with its TPicture, and TScrollBox.
//
// Behaviours reproduced from the VCL:
// - a panel paints its Color and, unless told otherwise, its Caption centred;
// - an AutoSize image takes the size of its picture whenever the picture changes;
// - a scroll box scrolls over its children's extent and takes no focus (no Tab stop).
#pragma once

#include "platform/Controls.h"

class TBitmap;

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  void SetShowCaption(bool show);
  bool ShowCaption() const;
  void SetBevelNone();
  void SetColor(TColor color) override;
  void SetFont(const TFont& font) override;

 protected:
  void ApplyText() override;
};

// The picture of a TImage: a bitmap that the image shows.
class TPicture {
 public:
  explicit TPicture(class TImage* image);
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  TBitmap* Bitmap() const { return bitmap_; }

 private:
  TBitmap* bitmap_;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* Picture() const { return picture_; }
  void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
  void SetCenter(bool center) { center_ = center; }
  void SetStretch(bool stretch);

 private:
  friend class TPicture;
  // The picture's bitmap changed.
  void PictureChanged();
  TPicture* picture_;
  bool autoSize_ = false;
  bool center_ = false;
};

class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* owner);
  void SetColor(TColor color) override;

 protected:
  QWidget* ClientWidget() const override;
  // Once the handler that moved, sized, hid or showed children returns: a picture hidden and
  // shown again while it is redrawn leaves the scroll bars as they were, unrepainted.
  void ChildGeometryChanged() override;

 private:
  friend class LayerAccess;
  // The children's extent or the view's size changed.
  void UpdateScrollRange();
  bool rangeUpdatePosted_ = false;
};
