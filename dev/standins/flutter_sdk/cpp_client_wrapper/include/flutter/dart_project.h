#ifndef BRENVO_STANDIN_WRAPPER_DART_PROJECT_H_
#define BRENVO_STANDIN_WRAPPER_DART_PROJECT_H_

#include <string>
#include <utility>
#include <vector>

namespace flutter {

// Which graphics adapter the engine asks for.
enum class GpuPreference {
  NoPreference,
  LowPowerPreference,
  HighPerformancePreference,
};

// Whether the UI runs on the platform thread.
enum class UIThreadPolicy {
  Default,
  RunOnPlatformThread,
  RunOnSeparateThread,
};

enum class AccessibilityMode {
  Default,
  IAccessible,
  IAccessibleEx,
};

enum class ImpellerSwitch {
  Default,
  Enabled,
  Disabled,
};

// The Flutter application an engine runs: where its files lie and what its
// entry point is given.
class DartProject {
 public:
  // Paths absolute, or relative to the executable's folder.
  explicit DartProject(const std::wstring& assets_path,
                       const std::wstring& icu_data_path,
                       const std::wstring& aot_library_path)
      : assets_path_(assets_path),
        icu_data_path_(icu_data_path),
        aot_library_path_(aot_library_path) {}

  // `path` holds flutter_assets, icudtl.dat and app.so.
  explicit DartProject(const std::wstring& path)
      : DartProject(path + L"\\flutter_assets", path + L"\\icudtl.dat",
                    path + L"\\app.so") {}

  ~DartProject() = default;

  // An empty name is ignored: the entry point stays "main".
  void set_dart_entrypoint(const std::string& source) {
    if (source.empty()) return;
    dart_entrypoint_ = source;
  }
  const std::string& dart_entrypoint() const { return dart_entrypoint_; }

  void set_dart_entrypoint_arguments(std::vector<std::string> arguments) {
    dart_entrypoint_arguments_ = std::move(arguments);
  }
  const std::vector<std::string>& dart_entrypoint_arguments() const {
    return dart_entrypoint_arguments_;
  }

  void set_gpu_preference(GpuPreference gpu_preference) {
    gpu_preference_ = gpu_preference;
  }
  GpuPreference gpu_preference() const { return gpu_preference_; }

  void set_ui_thread_policy(UIThreadPolicy policy) {
    ui_thread_policy_ = policy;
  }
  UIThreadPolicy ui_thread_policy() const { return ui_thread_policy_; }

  void set_accessibility_mode(AccessibilityMode mode) {
    accessibility_mode_ = mode;
  }
  AccessibilityMode accessibility_mode() const { return accessibility_mode_; }

  void set_impeller_switch(ImpellerSwitch impeller_switch) {
    impeller_switch_ = impeller_switch;
  }
  ImpellerSwitch impeller_switch() const { return impeller_switch_; }

  void set_enable_flutter_gpu(bool enable) { enable_flutter_gpu_ = enable; }
  bool enable_flutter_gpu() const { return enable_flutter_gpu_; }

  void set_program_cache_path(const std::wstring& path) {
    program_cache_path_ = path;
  }

 private:
  // Only the classes that hand the project to the engine read the paths.
  friend class FlutterEngine;
  friend class FlutterViewController;
  friend class DartProjectTest;

  const std::wstring& assets_path() const { return assets_path_; }
  const std::wstring& icu_data_path() const { return icu_data_path_; }
  const std::wstring& aot_library_path() const { return aot_library_path_; }
  const std::wstring& program_cache_path() const { return program_cache_path_; }

  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::wstring program_cache_path_;
  std::string dart_entrypoint_;
  std::vector<std::string> dart_entrypoint_arguments_;
  GpuPreference gpu_preference_ = GpuPreference::NoPreference;
  UIThreadPolicy ui_thread_policy_ = UIThreadPolicy::Default;
  AccessibilityMode accessibility_mode_ = AccessibilityMode::Default;
  ImpellerSwitch impeller_switch_ = ImpellerSwitch::Default;
  bool enable_flutter_gpu_ = false;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_DART_PROJECT_H_
