#include <algorithm>
#include <iterator>

#include <vcl/Classes.h>

#include "ComponentAccess.h"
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
  // Owned components go last-first; each one leaves this list as it is deleted. The index goes
  // first, whole, so that they need not leave it one by one.
  by_name_.Clear();
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EComponentError("Component index out of bounds (" + IntToStr(index) + ")");
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  return name.empty() ? nullptr : by_name_.Find(name);
}

void TComponent::SetName(const AnsiString& name) {
  if (name == name_) return;
  if (!name.empty() && !detail::IsIdentifier(name))
    throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
  AnsiString newName = name;
  if (owner_ != nullptr && !name.empty()) {
    // One walk of the owner's index both finds a holder of the name and takes it.
    if (TComponent* holder = owner_->by_name_.FindOrAdd(name, this)) {
      if (holder != this) throw EComponentError("A component named " + name + " already exists");
      name_.swap(newName);  // the same name in another case: the same entry
      return;
    }
  }
  if (owner_ != nullptr && !name_.empty()) owner_->by_name_.Remove(name_, this);
  name_.swap(newName);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc,
                             const TComponent* root) const {
  if (root != this) return;
  for (TComponent* c : components_)
    if (!c->HasParent()) proc(c);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  // What can fail comes first: a component refused keeps its owner.
  const bool named = !component->name_.empty();
  if (named && by_name_.FindOrAdd(component->name_, component) != nullptr)
    throw EComponentError("A component named " + component->name_ + " already exists");
  if (components_.size() == components_.capacity()) {
    try {
      components_.reserve(components_.empty() ? 4 : 2 * components_.size());
    } catch (...) {
      if (named) by_name_.Remove(component->name_, component);
      throw;
    }
  }
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
}

void detail::TComponentAccess::ReserveComponents(TComponent& owner, size_t count) {
  std::vector<TComponent*>& components = owner.components_;
  if (count > components.capacity() - components.size())
    components.reserve(std::max(components.size() + count, 2 * components.capacity()));
  owner.by_name_.Reserve(owner.by_name_.Size() + count);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Searched from the back: components are deleted last-first.
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  if (it == components_.rend()) return;
  components_.erase(std::next(it).base());
  if (!component->name_.empty()) by_name_.Remove(component->name_, component);
  component->owner_ = nullptr;
}

}  // namespace vcl
