#ifndef TESTING_TASK_SCHEDULER_MODEL_OBJECT_H_
#define TESTING_TASK_SCHEDULER_MODEL_OBJECT_H_

// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on
#include <oleauto.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

// What every object of the Task Scheduler model shares: reference counting,
// interface lookup, the live-object count, the call log and failure
// injection.
namespace task_scheduler_model::internal {

// Logs a call of `method` and answers the failure injected for it, or S_OK.
HRESULT EnterCall(const std::string& method);

// Opens a modelled method: logs the call and returns an injected failure.
#define MODEL_ENTER(method) \
  if (HRESULT injected = EnterCall(method); FAILED(injected)) return injected

void AddLiveObject(const void* object, const char* type);
void RemoveLiveObject(const void* object);

// The exact text of a BSTR (a null BSTR is the empty text).
std::wstring TextOf(BSTR text);
// Hands `text` out as a new BSTR.
HRESULT GiveText(const std::wstring& text, BSTR* out);

// Hands a property value out.
template <typename Value>
HRESULT GiveValue(const Value& value, Value* out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// An object implementing `Interface`, which derives from `Bases` (besides
// IDispatch and IUnknown). Scripting through IDispatch is not modelled.
template <typename Interface, typename... Bases>
class ModelObject : public Interface {
 public:
  explicit ModelObject(const char* type) : type_(type) {
    AddLiveObject(this, type);
  }
  virtual ~ModelObject() { RemoveLiveObject(this); }
  ModelObject(const ModelObject&) = delete;
  ModelObject& operator=(const ModelObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Logged under the object's own type, e.g. "IExecAction::QueryInterface".
    MODEL_ENTER(type_ + "::QueryInterface");
    if (object == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
        iid == __uuidof(Interface) || ((iid == __uuidof(Bases)) || ...)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    // The COM idiom: the object owns itself once MakeObject has handed it
    // out.
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                          DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  const std::string type_;
  std::atomic<ULONG> references_{0};
};

// The one way model objects come to life: the returned pointer takes the
// first reference. (Constructing from the raw pointer rather than Attach():
// MinGW's ComPtr::Attach adds a reference of its own.)
template <typename T, typename... Args>
Microsoft::WRL::ComPtr<T> MakeObject(Args&&... args) {
  return Microsoft::WRL::ComPtr<T>(
      std::make_unique<T>(std::forward<Args>(args)...).release());
}

// Hands `object` out through an out parameter.
template <typename Interface, typename T>
HRESULT GiveObject(Microsoft::WRL::ComPtr<T> object, Interface** out) {
  if (out == nullptr) return E_POINTER;
  *out = object.Detach();
  return S_OK;
}

}  // namespace task_scheduler_model::internal

#endif  // TESTING_TASK_SCHEDULER_MODEL_OBJECT_H_
