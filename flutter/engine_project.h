#ifndef FLUTTER_ENGINE_PROJECT_H_
#define FLUTTER_ENGINE_PROJECT_H_

#include <string>
#include <utility>
#include <vector>

namespace flutter {

// The Flutter application the engine runs: where its data lies and what its
// entry point is given.
class EngineProject {
 public:
  // `folder` (relative to the executable's folder, or absolute) holds
  // flutter_assets, icudtl.dat and app.so.
  explicit EngineProject(const std::wstring& folder)
      : assets_path_(folder + L"\\flutter_assets"),
        icu_data_path_(folder + L"\\icudtl.dat"),
        aot_library_path_(folder + L"\\app.so") {}

  const std::wstring& assets_path() const { return assets_path_; }
  const std::wstring& icu_data_path() const { return icu_data_path_; }
  const std::wstring& aot_library_path() const { return aot_library_path_; }
  // Empty: the application's default entry point.
  const std::string& dart_entrypoint() const { return dart_entrypoint_; }
  const std::vector<std::string>& dart_entrypoint_arguments() const {
    return dart_entrypoint_arguments_;
  }

  void set_dart_entrypoint_arguments(std::vector<std::string> arguments) {
    dart_entrypoint_arguments_ = std::move(arguments);
  }

 private:
  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::string dart_entrypoint_;
  std::vector<std::string> dart_entrypoint_arguments_;
};

}  // namespace flutter

#endif  // FLUTTER_ENGINE_PROJECT_H_
