#ifndef RUNNER_WINDOW_CLASS_REGISTRY_H_
#define RUNNER_WINDOW_CLASS_REGISTRY_H_

#include <windows.h>

namespace brenvo {

// Registers the top-level window's class on first use. Main thread only.
class WindowClassRegistry {
 public:
  // Created on first use and never freed.
  static WindowClassRegistry& Instance();

  // The class name, registering the class with `window_proc` when needed.
  const wchar_t* ClassName(WNDPROC window_proc);
  void Unregister();

 private:
  WindowClassRegistry() = default;

  bool registered_ = false;
};

}  // namespace brenvo

#endif  // RUNNER_WINDOW_CLASS_REGISTRY_H_
