// TObject, TComponent (owner, name, Tag) and TMemoryStream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A component is deleted by its owner, in reverse order of creation, unless it was deleted first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[index]; }
  // The owned component of that name, or null.
  TComponent* FindComponent(const std::string& name) const;

 protected:
  // Deletes every owned component now (a form does this before its own window goes).
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  int tag_ = 0;
  std::vector<TComponent*> components_;
};

// A growable block of bytes with a position, as the VCL's memory stream.
class TMemoryStream : public TObject {
 public:
  // Writes at the position, growing the stream; returns the count written.
  long Write(const void* buffer, long count);
  // Reads from the position; returns the count read.
  long Read(void* buffer, long count);
  long Position() const { return position_; }
  void SetPosition(long position) { position_ = position; }
  long Size() const { return static_cast<long>(data_.size()); }
  const std::uint8_t* Memory() const { return data_.data(); }
  std::uint8_t* Memory() { return data_.data(); }
  // As the VCL's SetSize (new bytes read as zeros here), the position moves back to a smaller
  // end.
  void SetSize(long size) {
    data_.resize(static_cast<std::size_t>(size));
    if (position_ > size) position_ = size;
  }
  void Clear() { data_.clear(); position_ = 0; }

 private:
  std::vector<std::uint8_t> data_;
  long position_ = 0;
};
