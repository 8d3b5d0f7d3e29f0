#include "testing/task_memory_tracker.h"

// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on
#include <objbase.h>
#include <objidl.h>

#include <mutex>
#include <set>

namespace task_memory_tracker {
namespace {

// Records which blocks of the task allocator are alive. Process-wide and
// never deleted, as COM expects of a registered spy.
class Spy : public IMallocSpy {
 public:
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
  }
  std::size_t Outstanding() {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMallocSpy)) {
      *object = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    Add(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    Remove(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size,
                                      void** new_block, BOOL) override {
    Remove(block);
    *new_block = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    Add(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override {
    return block;
  }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override {
    return size;
  }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override {
    return block;
  }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) override {
    return allocated;
  }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  void Add(void* block) {
    if (block == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.insert(block);
  }
  void Remove(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.erase(block);
  }

  std::mutex mutex_;
  std::set<void*> blocks_;
};

Spy& TheSpy() {
  static Spy spy;
  return spy;
}

// SetOaNoCache is exported by oleaut32 but declared by no header.
void SwitchOffStringCache() {
  const HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll");
  if (oleaut == nullptr) return;
  using SetOaNoCacheFunction = void(WINAPI*)();
  const auto set_no_cache = reinterpret_cast<SetOaNoCacheFunction>(
      reinterpret_cast<void*>(GetProcAddress(oleaut, "SetOaNoCache")));
  if (set_no_cache != nullptr) set_no_cache();
}

}  // namespace

bool Start() {
  SwitchOffStringCache();
  TheSpy().Clear();
  const HRESULT result = CoRegisterMallocSpy(&TheSpy());
  return SUCCEEDED(result) || result == CO_E_OBJISREG;
}

std::size_t Outstanding() { return TheSpy().Outstanding(); }

void Stop() { CoRevokeMallocSpy(); }

}  // namespace task_memory_tracker
