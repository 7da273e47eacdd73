// Persistent objects, components with owners, and string lists; with the headers below, also
// streams, form files and the class registry.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <vcl/ClassRegistry.h>
#include <vcl/Filer.h>
#include <vcl/FormConversion.h>
#include <vcl/Streams.h>
#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

namespace vcl {

class TComponent;

namespace detail {
// The named components among a component's components, by name as FindComponent compares names
// (A to Z in either case). One array of slots, each a hash and a component, probed in turn from
// the hash's own slot and at most three quarters full: a lookup reads one cache line as a rule,
// and compares a name only where the whole hash matches. Growing rehashes from the stored hashes;
// a removal moves the entries after it back, leaving no marks.
class TNameIndex {
 public:
  TNameIndex() = default;
  ~TNameIndex() { Clear(); }
  TNameIndex(const TNameIndex&) = delete;
  TNameIndex& operator=(const TNameIndex&) = delete;

  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  // The component of that name, or null.
  TComponent* Find(const AnsiString& name) const;
  // The component that holds name; when none does, null, and component is added under the name
  // (which it must take next). Throws only when the index cannot grow, having changed nothing.
  TComponent* FindOrAdd(const AnsiString& name, TComponent* component);
  // Takes out component's entry under name (its name, or the one it is giving up).
  void Remove(const AnsiString& name, const TComponent* component) noexcept;
  // Drops every entry, and the array with them.
  void Clear() noexcept;
  // Room for count entries in all, so that adding up to that many does not grow the array.
  void Reserve(size_t count);

 private:
  struct TSlot {
    std::uint64_t Hash;
    TComponent* Component;  // null: free
  };
  void Rehash(size_t slots);

  TSlot* slots_ = nullptr;
  size_t mask_ = 0;  // the number of slots less one
  size_t count_ = 0;
};

class TComponentAccess;
}  // namespace detail

class TObject {
 public:
  virtual ~TObject() = default;
};

// A callback that code assigns, e.g. to a string list's OnChange; a form file cannot store one.
// The event a form binds by method name is TNotifyEvent (<vcl/TypInfo.h>).
using TNotifyCallback = std::function<void(TObject* sender)>;

class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// An object with published properties.
class TPersistent : public TObject {
 public:
  static const TClassInfo StaticClassInfo;
  // The class's type information, of the object's own class.
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo; }
  // The name of the object's class.
  const char* ClassName() const { return ClassInfo().Name; }

  // Properties the object stores itself, beside its published ones (a string list's lines).
  virtual void DefineProperties(TFiler& filer) { (void)filer; }
};

// A component: owned by another component (or by nobody), named, tagged.
// An owner deletes the components it owns; a component deleted first leaves its owner's list.
class TComponent : public TPersistent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The owner, or null.
  TComponent* Owner() const { return owner_; }
  // How many components it owns.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // The owned component at index.
  TComponent* Components(int index) const;
  // The owned component of that name (case-insensitive, A to Z), or null. Constant time.
  TComponent* FindComponent(const AnsiString& name) const;

  // The name.
  const AnsiString& Name() const { return name_; }
  // A name is empty or an identifier, unique among the owner's components.
  void SetName(const AnsiString& name);
  // A number for the host's own use.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Adds component to those this one owns.
  void InsertComponent(TComponent* component);
  // Removes component from those this one owns.
  void RemoveComponent(TComponent* component);

  // Streaming: the components stored inside this one, in order. As the root, a component lists
  // the components it owns that have no parent component; otherwise it lists none.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc,
                           const TComponent* root) const;
  // Told, as it is read, which component it was stored inside (the root for top-level ones).
  virtual void SetParentComponent(TComponent* parent) { (void)parent; }
  // Whether it is stored inside a parent component rather than its owner; false here.
  virtual bool HasParent() const { return false; }

 private:
  friend class detail::TComponentAccess;

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // The named ones among components_, by name.
  detail::TNameIndex by_name_;
  AnsiString name_;
  int tag_ = 0;
};

// An ordered list of texts.
class TStrings : public TPersistent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // How many lines.
  virtual int Count() const = 0;
  // The line at index.
  virtual const AnsiString& Strings(int index) const = 0;
  // Replaces the line at index.
  virtual void SetStrings(int index, const AnsiString& value) = 0;
  // Inserts value before the line at index (Count: at the end).
  virtual void Insert(int index, const AnsiString& value) = 0;
  // Takes value over where the list keeps its own texts; by default it is copied.
  virtual void Insert(int index, AnsiString&& value);
  // Removes the line at index.
  virtual void Delete(int index) = 0;
  // Removes every line.
  virtual void Clear() = 0;

  // Appends value; returns its index.
  int Add(const AnsiString& value);
  // Appends value, taken over; returns its index.
  int Add(AnsiString&& value);
  // The index of the first line equal to value, or -1.
  int IndexOf(const AnsiString& value) const;
  // Replaces the lines with copies of source's lines, in order, inside an update bracket.
  virtual void Assign(const TStrings& source);

  // Every line followed by CR LF; empty for no lines.
  AnsiString Text() const;
  // Replaces the lines; a line ends at CR, LF or CR LF, and a last line needs no line end.
  void SetText(const AnsiString& text);

  // The lines are stored as the list property Strings, when there are any.
  void DefineProperties(TFiler& filer) override;

  // The update bracket nests; the list learns of the outermost opening and closing.
  // BeginUpdate counts only once the list has taken the opening: when that throws, no bracket
  // is open. EndUpdate closes first, then tells the list: when that throws, the bracket is
  // closed all the same. Either way the exception passes to the caller.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

 protected:
  // Called when the bracket opens (true) and when it closes (false).
  virtual void SetUpdateState(bool updating) { (void)updating; }

 private:
  int update_count_ = 0;
};

// The string list: unsorted, duplicates allowed. OnChanging and OnChange fire around each
// change made outside an update bracket, and once each around a whole bracket.
class TStringList : public TStrings {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  TStringList() = default;

  int Count() const override { return static_cast<int>(items_.size()); }
  const AnsiString& Strings(int index) const override;
  void SetStrings(int index, const AnsiString& value) override;
  void Insert(int index, const AnsiString& value) override;
  void Insert(int index, AnsiString&& value) override;
  void Delete(int index) override;
  void Clear() override;
  void Assign(const TStrings& source) override;

  // Called before and after a change of the lines.
  TNotifyCallback OnChanging;
  TNotifyCallback OnChange;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  void Changing();
  void Changed();
  void CheckIndex(int index, int limit) const;

  std::vector<AnsiString> items_;
};

}  // namespace vcl
