// The trigger collection and its triggers: logon triggers, time triggers
// and plain triggers of any other type.
#include <wrl/client.h>

#include "autostart/logon_trigger.h"
#include "testing/task_scheduler/model_object.h"
#include "testing/task_scheduler/model_parts.h"

namespace task_scheduler_model::internal {
namespace {

using Microsoft::WRL::ComPtr;

// The ITrigger part every kind of trigger shares.
template <typename Interface>
class TriggerObject : public ModelObject<Interface, ITrigger> {
 public:
  TriggerObject(const char* type, std::shared_ptr<TriggerState> state)
      : ModelObject<Interface, ITrigger>(type), state_(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE get_Type(TASK_TRIGGER_TYPE2* type) override {
    MODEL_ENTER("ITrigger::get_Type");
    return GiveValue(state_->type, type);
  }
  HRESULT STDMETHODCALLTYPE get_Id(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Id(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Repetition(IRepetitionPattern**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Repetition(IRepetitionPattern*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ExecutionTimeLimit(BSTR* limit) override {
    MODEL_ENTER("ITrigger::get_ExecutionTimeLimit");
    return GiveText(state_->execution_time_limit, limit);
  }
  HRESULT STDMETHODCALLTYPE put_ExecutionTimeLimit(BSTR limit) override {
    MODEL_ENTER("ITrigger::put_ExecutionTimeLimit");
    state_->execution_time_limit = TextOf(limit);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StartBoundary(BSTR* start) override {
    MODEL_ENTER("ITrigger::get_StartBoundary");
    return GiveText(state_->start_boundary, start);
  }
  HRESULT STDMETHODCALLTYPE put_StartBoundary(BSTR start) override {
    MODEL_ENTER("ITrigger::put_StartBoundary");
    state_->start_boundary = TextOf(start);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_EndBoundary(BSTR* end) override {
    MODEL_ENTER("ITrigger::get_EndBoundary");
    return GiveText(state_->end_boundary, end);
  }
  HRESULT STDMETHODCALLTYPE put_EndBoundary(BSTR end) override {
    MODEL_ENTER("ITrigger::put_EndBoundary");
    state_->end_boundary = TextOf(end);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
    MODEL_ENTER("ITrigger::get_Enabled");
    return GiveValue(state_->enabled, enabled);
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override {
    MODEL_ENTER("ITrigger::put_Enabled");
    state_->enabled = enabled;
    return S_OK;
  }

 protected:
  TriggerState& state() { return *state_; }

 private:
  const std::shared_ptr<TriggerState> state_;
};

class LogonTrigger : public TriggerObject<ILogonTrigger> {
 public:
  explicit LogonTrigger(std::shared_ptr<TriggerState> state)
      : TriggerObject("ILogonTrigger", std::move(state)) {}

  HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) override {
    MODEL_ENTER("ILogonTrigger::get_Delay");
    return GiveText(state().delay, delay);
  }
  HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) override {
    MODEL_ENTER("ILogonTrigger::put_Delay");
    state().delay = TextOf(delay);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) override {
    MODEL_ENTER("ILogonTrigger::get_UserId");
    return GiveText(state().user_id, user);
  }
  HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) override {
    MODEL_ENTER("ILogonTrigger::put_UserId");
    state().user_id = TextOf(user);
    return S_OK;
  }
};

class TimeTrigger : public TriggerObject<ITimeTrigger> {
 public:
  explicit TimeTrigger(std::shared_ptr<TriggerState> state)
      : TriggerObject("ITimeTrigger", std::move(state)) {}

  HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) override {
    MODEL_ENTER("ITimeTrigger::get_RandomDelay");
    return GiveText(state().delay, delay);
  }
  HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) override {
    MODEL_ENTER("ITimeTrigger::put_RandomDelay");
    state().delay = TextOf(delay);
    return S_OK;
  }
};

class PlainTrigger : public TriggerObject<ITrigger> {
 public:
  explicit PlainTrigger(std::shared_ptr<TriggerState> state)
      : TriggerObject("ITrigger", std::move(state)) {}
};

ComPtr<ITrigger> MakeTrigger(std::shared_ptr<TriggerState> state) {
  switch (state->type) {
    case TASK_TRIGGER_LOGON:
      return MakeObject<LogonTrigger>(std::move(state));
    case TASK_TRIGGER_TIME:
      return MakeObject<TimeTrigger>(std::move(state));
    default:
      return MakeObject<PlainTrigger>(std::move(state));
  }
}

class TriggerCollection : public ModelObject<ITriggerCollection> {
 public:
  explicit TriggerCollection(std::shared_ptr<LiveDefinition> live)
      : ModelObject("ITriggerCollection"), live_(std::move(live)) {}

  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    MODEL_ENTER("ITriggerCollection::get_Count");
    return GiveValue(static_cast<LONG>(live_->triggers.size()), count);
  }
  // Counts from 1.
  HRESULT STDMETHODCALLTYPE get_Item(LONG index, ITrigger** trigger) override {
    MODEL_ENTER("ITriggerCollection::get_Item");
    if (index < 1 || index > static_cast<LONG>(live_->triggers.size())) {
      return E_INVALIDARG;
    }
    return GiveObject(MakeTrigger(live_->triggers[index - 1]), trigger);
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Create(TASK_TRIGGER_TYPE2 type,
                                   ITrigger** trigger) override {
    MODEL_ENTER("ITriggerCollection::Create");
    auto state = std::make_shared<TriggerState>();
    state->type = type;
    live_->triggers.push_back(state);
    return GiveObject(MakeTrigger(state), trigger);
  }
  HRESULT STDMETHODCALLTYPE Remove(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clear() override {
    MODEL_ENTER("ITriggerCollection::Clear");
    live_->triggers.clear();
    return S_OK;
  }

 private:
  const std::shared_ptr<LiveDefinition> live_;
};

}  // namespace

ComPtr<ITriggerCollection> MakeTriggerCollection(
    std::shared_ptr<LiveDefinition> live) {
  return MakeObject<TriggerCollection>(std::move(live));
}

}  // namespace task_scheduler_model::internal
