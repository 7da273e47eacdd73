#include <algorithm>
#include <cstdint>
#include <iterator>

#include <vcl/Classes.h>

#include "Identifiers.h"

namespace vcl {

namespace {
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

size_t detail::TNameHash::operator()(const AnsiString& name) const {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 1099511628211ull;
  return static_cast<size_t>(hash ^ (hash >> 32));
}

bool detail::TNameEqual::operator()(const AnsiString& a, const AnsiString& b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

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
  // first, whole: erasing its names one by one would walk its buckets once more.
  by_name_.clear();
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
  const auto it = by_name_.find(name);
  return it != by_name_.end() ? it->second : nullptr;
}

void TComponent::SetName(const AnsiString& name) {
  if (name == name_) return;
  if (!name.empty() && !detail::IsIdentifier(name))
    throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
  AnsiString newName = name;
  if (owner_ != nullptr && !name.empty()) {
    // One walk of the owner's index both finds a holder of the name and takes it.
    const auto [it, taken] = owner_->by_name_.try_emplace(name, this);
    if (!taken && it->second != this)
      throw EComponentError("A component named " + name + " already exists");
    if (!taken) {  // the same name in another case: the key stays
      name_.swap(newName);
      return;
    }
  }
  if (owner_ != nullptr && !name_.empty()) owner_->by_name_.erase(name_);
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
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw EComponentError("A component named " + component->name_ + " already exists");
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  const bool named = !component->name_.empty();
  if (named) by_name_.emplace(component->name_, component);
  try {
    components_.push_back(component);
  } catch (...) {
    if (named) by_name_.erase(component->name_);
    throw;
  }
  component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  // Searched from the back: components are deleted last-first.
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  if (it == components_.rend()) return;
  components_.erase(std::next(it).base());
  if (!component->name_.empty() && !by_name_.empty()) by_name_.erase(component->name_);
  component->owner_ = nullptr;
}

}  // namespace vcl
