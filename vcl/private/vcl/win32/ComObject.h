// A COM interface pointer released when it goes, and COM started for a thread while a scope
// lasts: what the command's pictures and the tests' captures share of the Imaging Component.
#pragma once

#include <objbase.h>

namespace vcl::win32 {

// Owns one reference to a COM interface.
template <typename T>
class ComObject {
 public:
  ComObject() = default;
  ~ComObject() {
    if (p_ != nullptr) p_->Release();
  }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM for this thread, single-threaded apartment, while the object lives.
class ComScope {
 public:
  ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (started_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool started_;
};

}  // namespace vcl::win32
