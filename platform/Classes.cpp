// TComponent's ownership (owned components deleted in reverse order of creation) and
// TMemoryStream's reads and writes.
#include "platform/Classes.h"

#include <algorithm>
#include <cstring>

// Joining the owner's list is what makes the owner delete this component later.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

// Owned components go first. The component then leaves its owner's list, so the owner never
// deletes it a second time.
TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::DestroyComponents() {
  // Popping each component and clearing its owner before the delete stops its destructor from
  // searching this list, and deletes the components in reverse order of creation.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* component : components_) {
    if (component->name_ == name) return component;
  }
  return nullptr;
}

long TMemoryStream::Write(const void* buffer, long count) {
  // Zero or negative counts write nothing and leave the position unchanged.
  if (count <= 0) return 0;
  auto end = static_cast<std::size_t>(position_) + static_cast<std::size_t>(count);
  if (end > data_.size()) data_.resize(end);  // a gap before the position reads as zeros
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = static_cast<long>(end);
  return count;
}

long TMemoryStream::Read(void* buffer, long count) {
  long available = Size() - position_;
  // The count is clamped to the bytes left, so a negative count or a position at or past the end
  // reads nothing.
  long n = std::max(0L, std::min(count, available));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}
