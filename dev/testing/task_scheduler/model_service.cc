// The service, its root folder and registered tasks.
#include <wrl/client.h>

#include "testing/task_scheduler/model_object.h"
#include "testing/task_scheduler/model_parts.h"

namespace task_scheduler_model::internal {
namespace {

using Microsoft::WRL::ComPtr;

class Service : public ModelObject<ITaskService> {
 public:
  Service() : ModelObject("ITaskService") {}

  HRESULT STDMETHODCALLTYPE GetFolder(BSTR path,
                                      ITaskFolder** folder) override {
    MODEL_ENTER("ITaskService::GetFolder");
    if (!connected_) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
    if (TextOf(path) != L"\\") return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return GiveObject(MakeRootFolder(), folder);
  }
  HRESULT STDMETHODCALLTYPE GetRunningTasks(LONG,
                                            IRunningTaskCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE NewTask(DWORD flags,
                                    ITaskDefinition** definition) override {
    MODEL_ENTER("ITaskService::NewTask");
    if (!connected_) return HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
    if (flags != 0) return E_INVALIDARG;
    return GiveObject(MakeDefinition(std::make_shared<LiveDefinition>()),
                      definition);
  }
  // Only the local machine as the current user: four empty values.
  HRESULT STDMETHODCALLTYPE Connect(VARIANT server, VARIANT user,
                                    VARIANT domain, VARIANT password) override {
    MODEL_ENTER("ITaskService::Connect");
    for (const VARIANT& value : {server, user, domain, password}) {
      if (value.vt != VT_EMPTY) return E_INVALIDARG;
    }
    connected_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Connected(VARIANT_BOOL* connected) override {
    if (connected == nullptr) return E_POINTER;
    *connected = connected_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetServer(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ConnectedUser(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ConnectedDomain(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_HighestVersion(DWORD*) override {
    return E_NOTIMPL;
  }

 private:
  bool connected_ = false;
};

class RootFolder : public ModelObject<ITaskFolder> {
 public:
  RootFolder() : ModelObject("ITaskFolder") {}

  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
    return GiveText(L"\\", name);
  }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR* path) override {
    return GiveText(L"\\", path);
  }
  HRESULT STDMETHODCALLTYPE GetFolder(BSTR, ITaskFolder**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetFolders(LONG, ITaskFolderCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateFolder(BSTR, VARIANT,
                                         ITaskFolder**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR, LONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTask(BSTR path,
                                    IRegisteredTask** task) override {
    MODEL_ENTER("ITaskFolder::GetTask");
    const std::wstring name = TextOf(path);
    if (!StoredTask(name)) return TaskNotFound();
    return GiveObject(MakeRegisteredTask(name), task);
  }
  HRESULT STDMETHODCALLTYPE GetTasks(LONG,
                                     IRegisteredTaskCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteTask(BSTR, LONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RegisterTask(BSTR, BSTR, LONG, VARIANT, VARIANT,
                                         TASK_LOGON_TYPE, VARIANT,
                                         IRegisteredTask**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(
      BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
      VARIANT password, TASK_LOGON_TYPE logon_type, VARIANT sddl,
      IRegisteredTask** task) override {
    MODEL_ENTER("ITaskFolder::RegisterTaskDefinition");
    const std::optional<DefinitionState> snapshot = SnapshotOf(definition);
    if (!snapshot) return E_INVALIDARG;
    Registration registration;
    registration.path = TextOf(path);
    registration.flags = flags;
    registration.logon_type = logon_type;
    registration.user_type = user.vt;
    registration.password_type = password.vt;
    registration.sddl_type = sddl.vt;
    registration.definition = *snapshot;
    if (HRESULT result = WriteTask(registration); FAILED(result)) {
      return result;
    }
    if (task == nullptr) return S_OK;
    return GiveObject(MakeRegisteredTask(registration.path), task);
  }
  HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override {
    return E_NOTIMPL;
  }
};

// A handle on a task of the store: it reads and writes the store, so it
// sees what other connections change.
class RegisteredTask : public ModelObject<IRegisteredTask> {
 public:
  explicit RegisteredTask(std::wstring name)
      : ModelObject("IRegisteredTask"), name_(std::move(name)) {}

  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
    return GiveText(name_, name);
  }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR* path) override {
    return GiveText(L"\\" + name_, path);
  }
  HRESULT STDMETHODCALLTYPE get_State(TASK_STATE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
    MODEL_ENTER("IRegisteredTask::get_Enabled");
    if (enabled == nullptr) return E_POINTER;
    const std::optional<DefinitionState> stored = StoredTask(name_);
    if (!stored) return TaskNotFound();
    *enabled = stored->settings.enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override {
    MODEL_ENTER("IRegisteredTask::put_Enabled");
    return SetTaskEnabled(name_, enabled);
  }
  HRESULT STDMETHODCALLTYPE Run(VARIANT, IRunningTask**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RunEx(VARIANT, LONG, LONG, BSTR,
                                  IRunningTask**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetInstances(LONG,
                                         IRunningTaskCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_LastRunTime(DATE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_LastTaskResult(LONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NumberOfMissedRuns(LONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NextRunTime(DATE*) override {
    return E_NOTIMPL;
  }
  // A copy to edit: the task changes only when it is registered again.
  HRESULT STDMETHODCALLTYPE
  get_Definition(ITaskDefinition** definition) override {
    MODEL_ENTER("IRegisteredTask::get_Definition");
    const std::optional<DefinitionState> stored = StoredTask(name_);
    if (!stored) return TaskNotFound();
    return GiveObject(MakeDefinition(LiveDefinition::From(*stored)),
                      definition);
  }
  HRESULT STDMETHODCALLTYPE get_Xml(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRunTimes(const LPSYSTEMTIME, const LPSYSTEMTIME,
                                        DWORD*, LPSYSTEMTIME*) override {
    return E_NOTIMPL;
  }

 private:
  const std::wstring name_;
};

}  // namespace

ComPtr<ITaskService> MakeService() { return MakeObject<Service>(); }

ComPtr<ITaskFolder> MakeRootFolder() { return MakeObject<RootFolder>(); }

ComPtr<IRegisteredTask> MakeRegisteredTask(const std::wstring& name) {
  return MakeObject<RegisteredTask>(name);
}

}  // namespace task_scheduler_model::internal
