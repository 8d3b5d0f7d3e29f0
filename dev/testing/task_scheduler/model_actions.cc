// The action collection and its actions: executable actions, and plain
// actions of any other type (e-mail, message, COM handler).
#include <wrl/client.h>

#include "testing/task_scheduler/model_object.h"
#include "testing/task_scheduler/model_parts.h"

namespace task_scheduler_model::internal {
namespace {

using Microsoft::WRL::ComPtr;

// The IAction part every kind of action shares.
template <typename Interface>
class ActionObject : public ModelObject<Interface, IAction> {
 public:
  ActionObject(const char* type, std::shared_ptr<ActionState> state)
      : ModelObject<Interface, IAction>(type), state_(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE get_Id(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Id(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Type(TASK_ACTION_TYPE* type) override {
    MODEL_ENTER("IAction::get_Type");
    return GiveValue(state_->type, type);
  }

 protected:
  ActionState& state() { return *state_; }

 private:
  const std::shared_ptr<ActionState> state_;
};

class ExecAction : public ActionObject<IExecAction> {
 public:
  explicit ExecAction(std::shared_ptr<ActionState> state)
      : ActionObject("IExecAction", std::move(state)) {}

  HRESULT STDMETHODCALLTYPE get_Path(BSTR* path) override {
    MODEL_ENTER("IExecAction::get_Path");
    return GiveText(state().path, path);
  }
  HRESULT STDMETHODCALLTYPE put_Path(BSTR path) override {
    MODEL_ENTER("IExecAction::put_Path");
    state().path = TextOf(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Arguments(BSTR* arguments) override {
    MODEL_ENTER("IExecAction::get_Arguments");
    return GiveText(state().arguments, arguments);
  }
  HRESULT STDMETHODCALLTYPE put_Arguments(BSTR arguments) override {
    MODEL_ENTER("IExecAction::put_Arguments");
    state().arguments = TextOf(arguments);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WorkingDirectory(BSTR* directory) override {
    MODEL_ENTER("IExecAction::get_WorkingDirectory");
    return GiveText(state().working_directory, directory);
  }
  HRESULT STDMETHODCALLTYPE put_WorkingDirectory(BSTR directory) override {
    MODEL_ENTER("IExecAction::put_WorkingDirectory");
    state().working_directory = TextOf(directory);
    return S_OK;
  }
};

class PlainAction : public ActionObject<IAction> {
 public:
  explicit PlainAction(std::shared_ptr<ActionState> state)
      : ActionObject("IAction", std::move(state)) {}
};

ComPtr<IAction> MakeAction(std::shared_ptr<ActionState> state) {
  if (state->type == TASK_ACTION_EXEC) {
    return MakeObject<ExecAction>(std::move(state));
  }
  return MakeObject<PlainAction>(std::move(state));
}

class ActionCollection : public ModelObject<IActionCollection> {
 public:
  explicit ActionCollection(std::shared_ptr<LiveDefinition> live)
      : ModelObject("IActionCollection"), live_(std::move(live)) {}

  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    MODEL_ENTER("IActionCollection::get_Count");
    return GiveValue(static_cast<LONG>(live_->actions.size()), count);
  }
  // Counts from 1.
  HRESULT STDMETHODCALLTYPE get_Item(LONG index, IAction** action) override {
    MODEL_ENTER("IActionCollection::get_Item");
    if (index < 1 || index > static_cast<LONG>(live_->actions.size())) {
      return E_INVALIDARG;
    }
    return GiveObject(MakeAction(live_->actions[index - 1]), action);
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Create(TASK_ACTION_TYPE type,
                                   IAction** action) override {
    MODEL_ENTER("IActionCollection::Create");
    auto state = std::make_shared<ActionState>();
    state->type = type;
    live_->actions.push_back(state);
    return GiveObject(MakeAction(state), action);
  }
  HRESULT STDMETHODCALLTYPE Remove(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clear() override {
    MODEL_ENTER("IActionCollection::Clear");
    live_->actions.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Context(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Context(BSTR) override { return E_NOTIMPL; }

 private:
  const std::shared_ptr<LiveDefinition> live_;
};

}  // namespace

ComPtr<IActionCollection> MakeActionCollection(
    std::shared_ptr<LiveDefinition> live) {
  return MakeObject<ActionCollection>(std::move(live));
}

}  // namespace task_scheduler_model::internal
