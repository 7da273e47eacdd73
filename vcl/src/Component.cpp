#include <algorithm>

#include <vcl/Classes.h>

#include "Identifiers.h"

namespace vcl {

constinit const TClassInfo TPersistent::StaticClassInfo{"TPersistent", nullptr, {}};

namespace {
constexpr TPropInfo kComponentProperties[] = {
    NotStored(StringProperty<&TComponent::Name, &TComponent::SetName>("Name")),
    WithDefault(IntegerProperty<&TComponent::Tag, &TComponent::SetTag>("Tag"), 0),
};
}  // namespace

constinit const TClassInfo TComponent::StaticClassInfo{
    "TComponent", &TPersistent::StaticClassInfo, kComponentProperties, NewInstanceOf<TComponent>};

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Owned components go last-first; each one leaves this list as it is deleted.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EComponentError("Component index out of bounds (" + IntToStr(index) + ")");
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  const AnsiString key = LowerCase(name);
  for (TComponent* c : components_)
    if (LowerCase(c->Name()) == key) return c;
  return nullptr;
}

void TComponent::SetName(const AnsiString& name) {
  if (name == name_) return;
  if (!name.empty() && !detail::IsIdentifier(name))
    throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
  if (owner_ != nullptr) {
    TComponent* other = owner_->FindComponent(name);
    if (other != nullptr && other != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  name_ = name;
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc,
                             const TComponent* root) const {
  if (root != this) return;
  for (TComponent* c : components_)
    if (!c->HasParent()) proc(c);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw EComponentError("A component named " + component->name_ + " already exists");
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
}

}  // namespace vcl
