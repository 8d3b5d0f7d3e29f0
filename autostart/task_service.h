#ifndef AUTOSTART_TASK_SERVICE_H_
#define AUTOSTART_TASK_SERVICE_H_

#include <taskschd.h>
#include <wrl/client.h>

#include <functional>
#include <optional>
#include <string>

namespace brenvo {

// How the task service object is obtained. By default it is
// CoCreateInstance(CLSID_TaskScheduler, ..., IID_ITaskService); tests install
// a model of the Task Scheduler here.
using TaskServiceFactory =
    std::function<HRESULT(Microsoft::WRL::ComPtr<ITaskService>* service)>;

// Replaces the factory for every thread; an empty factory restores the
// default. Meant to be called while no auto-start work runs.
void SetTaskServiceFactory(TaskServiceFactory factory);

// Creates a task service object through the current factory.
HRESULT CreateTaskService(Microsoft::WRL::ComPtr<ITaskService>* service);

// The three steps of opening the root task folder, named so that a caller
// can report which of them failed.
enum class TaskServiceStep { kCreate, kConnect, kGetFolder };

struct RootTaskFolder {
  Microsoft::WRL::ComPtr<ITaskService> service;
  Microsoft::WRL::ComPtr<ITaskFolder> folder;
  // Set when a step failed; then `folder` is null.
  std::optional<TaskServiceStep> failed_step;
};

// A new connection to the local Task Scheduler as the current user, and its
// root folder "\". The calling thread must have entered COM.
RootTaskFolder OpenRootTaskFolder();

// ITaskFolder::GetTask(task_name).
HRESULT GetRegisteredTask(ITaskFolder* folder, const std::wstring& task_name,
                          Microsoft::WRL::ComPtr<IRegisteredTask>* task);

}  // namespace brenvo

#endif  // AUTOSTART_TASK_SERVICE_H_
