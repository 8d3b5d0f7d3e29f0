#ifndef STANDINS_FLUTTER_SDK_ENGINE_DATA_PATHS_H_
#define STANDINS_FLUTTER_SDK_ENGINE_DATA_PATHS_H_

#include <optional>
#include <string>

namespace standin_engine {

// The folder of the running executable (not of this library).
std::optional<std::wstring> ExecutableFolder();
// `path` as the engine opens it: a relative path is taken relative to
// `folder`; an absolute Unix path (under Wine) goes through drive Z:.
std::wstring ResolveDataPath(const std::wstring& folder, const wchar_t* path);
bool IsFolder(const std::wstring& path);

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_DATA_PATHS_H_
