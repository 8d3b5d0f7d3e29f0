/*
 * Opens the connection to the Task Scheduler that the task code works through, and looks tasks up
 * by name. Opening creates the service, connects it and gets the root folder, in that order, and
 * records the step that failed. The service object comes from a replaceable factory kept in one
 * mutex-guarded slot, or from COM when none is set.
 */
#include "autostart/task_service.h"

#include <mutex>
#include <utility>

#include "autostart/com_support.h"

namespace brenvo {
namespace {

using Microsoft::WRL::ComPtr;

HRESULT CreateSystemTaskService(ComPtr<ITaskService>* service) {
  return CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_ALL,
                          IID_PPV_ARGS(service->ReleaseAndGetAddressOf()));
}

struct FactorySlot {
  std::mutex mutex;
  TaskServiceFactory factory;
};

FactorySlot& Slot() {
  static FactorySlot slot;
  return slot;
}

TaskServiceFactory CurrentFactory() {
  FactorySlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.factory) return CreateSystemTaskService;
  // Returns a copy, so the factory runs after the mutex is released and may itself call
  // SetTaskServiceFactory.
  return slot.factory;
}

}  // namespace

void SetTaskServiceFactory(TaskServiceFactory factory) {
  FactorySlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.factory = std::move(factory);
}

HRESULT CreateTaskService(ComPtr<ITaskService>* service) {
  return CurrentFactory()(service);
}

RootTaskFolder OpenRootTaskFolder() {
  RootTaskFolder root;
  // A factory that reports success but leaves the pointer null counts as failed too, since Connect
  // is called through it.
  if (FAILED(CreateTaskService(&root.service)) || !root.service) {
    root.service.Reset();
    root.failed_step = TaskServiceStep::kCreate;
    return root;
  }
  // Empty server, user, domain and password: the local machine, as the
  // current user.
  const Variant empty;
  if (FAILED(root.service->Connect(empty.get(), empty.get(), empty.get(),
                                   empty.get()))) {
    root.failed_step = TaskServiceStep::kConnect;
    return root;
  }
  if (FAILED(CallWithText(root.service.Get(), &ITaskService::GetFolder, L"\\",
                          root.folder.ReleaseAndGetAddressOf()))) {
    root.folder.Reset();
    root.failed_step = TaskServiceStep::kGetFolder;
  }
  return root;
}

HRESULT GetRegisteredTask(ITaskFolder* folder, const std::wstring& task_name,
                          ComPtr<IRegisteredTask>* task) {
  return CallWithText(folder, &ITaskFolder::GetTask, task_name,
                      task->ReleaseAndGetAddressOf());
}

}  // namespace brenvo
