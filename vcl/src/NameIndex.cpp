#include <cstdint>
#include <new>

#include <vcl/Classes.h>

namespace vcl::detail {

namespace {
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the folded name, its bits then mixed so that the low ones, which pick the slot,
// depend on every byte.
std::uint64_t NameHash(const AnsiString& name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 1099511628211ull;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  return hash ^ (hash >> 33);
}

bool SameName(const AnsiString& a, const AnsiString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// The slot a hash begins its walk at.
size_t Home(std::uint64_t hash, size_t mask) { return static_cast<size_t>(hash) & mask; }

constexpr size_t kFirstSlots = 8;
// Whether count entries fit in that many slots: at most three quarters full, so that a walk
// meets a free slot after a few.
bool Fits(size_t count, size_t slots) { return count <= slots / 4 * 3; }
}  // namespace

TComponent* TNameIndex::Find(const AnsiString& name) const {
  if (count_ == 0) return nullptr;
  const std::uint64_t hash = NameHash(name);
  for (size_t i = Home(hash, mask_);; i = (i + 1) & mask_) {
    const TSlot& slot = slots_[i];
    if (slot.Component == nullptr) return nullptr;
    if (slot.Hash == hash && SameName(slot.Component->Name(), name)) return slot.Component;
  }
}

TComponent* TNameIndex::FindOrAdd(const AnsiString& name, TComponent* component) {
  if (slots_ == nullptr || !Fits(count_ + 1, mask_ + 1))
    Rehash(slots_ == nullptr ? kFirstSlots : 2 * (mask_ + 1));
  const std::uint64_t hash = NameHash(name);
  for (size_t i = Home(hash, mask_);; i = (i + 1) & mask_) {
    TSlot& slot = slots_[i];
    if (slot.Component == nullptr) {
      slot = {hash, component};
      ++count_;
      return nullptr;
    }
    if (slot.Hash == hash && SameName(slot.Component->Name(), name)) return slot.Component;
  }
}

void TNameIndex::Remove(const AnsiString& name, const TComponent* component) noexcept {
  if (count_ == 0) return;
  const std::uint64_t hash = NameHash(name);
  size_t hole = Home(hash, mask_);
  for (;; hole = (hole + 1) & mask_) {
    if (slots_[hole].Component == nullptr) return;
    if (slots_[hole].Hash == hash && slots_[hole].Component == component) break;
  }
  // Entries after the hole move back into it unless that would put them before their own
  // slot, so that no walk meets a free slot before the entry it looks for.
  for (size_t next = (hole + 1) & mask_; slots_[next].Component != nullptr;
       next = (next + 1) & mask_) {
    const size_t home = Home(slots_[next].Hash, mask_);
    if (((next - home) & mask_) >= ((next - hole) & mask_)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = {0, nullptr};
  --count_;
}

void TNameIndex::Clear() noexcept {
  delete[] slots_;
  slots_ = nullptr;
  mask_ = 0;
  count_ = 0;
}

void TNameIndex::Reserve(size_t count) {
  if (slots_ != nullptr && Fits(count, mask_ + 1)) return;
  if (count > SIZE_MAX / 4 / sizeof(TSlot)) throw std::bad_alloc();
  size_t slots = kFirstSlots;
  while (!Fits(count, slots)) slots *= 2;
  Rehash(slots);
}

void TNameIndex::Rehash(size_t size) {
  TSlot* slots = new TSlot[size]();
  const size_t mask = size - 1;
  for (size_t i = 0; slots_ != nullptr && i <= mask_; ++i) {
    if (slots_[i].Component == nullptr) continue;
    size_t j = Home(slots_[i].Hash, mask);
    while (slots[j].Component != nullptr) j = (j + 1) & mask;
    slots[j] = slots_[i];
  }
  delete[] slots_;
  slots_ = slots;
  mask_ = mask;
}

}  // namespace vcl::detail
