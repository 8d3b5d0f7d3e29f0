// The resources of the built Brenvo.exe, read back as Windows reads them:
// the manifest, the application icon and the version record.
// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on

#include <cstdint>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Brenvo.exe lies beside this test in the bundle folder.
std::wstring BrenvoPath() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
  std::wstring path(buffer.data(), length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"Brenvo.exe";
}

struct ModuleDeleter {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using DataModule =
    std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

class ExecutableResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.reset(LoadLibraryExW(
        BrenvoPath().c_str(), nullptr,
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module_) << "cannot open Brenvo.exe: " << GetLastError();
  }

  // The bytes of one resource; empty when it is missing.
  std::string Resource(const wchar_t* type, int id) const {
    HRSRC found = FindResourceW(module_.get(), MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_.get(), found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return std::string(static_cast<const char*>(data),
                       SizeofResource(module_.get(), found));
  }

 private:
  DataModule module_;
};

bool Contains(const std::string& text, const char* pattern) {
  return std::regex_search(text, std::regex(pattern));
}

TEST_F(ExecutableResourcesTest, ManifestAsksForAdministratorAndPerMonitorV2) {
  const std::string manifest = Resource(RT_MANIFEST, 1);
  ASSERT_FALSE(manifest.empty());

  EXPECT_TRUE(Contains(
      manifest,
      R"(<requestedExecutionLevel\s+level="requireAdministrator"\s+uiAccess="false"\s*/>)"))
      << manifest;
  EXPECT_TRUE(Contains(
      manifest, R"(<dpiAwareness[^>]*>\s*PerMonitorV2\s*</dpiAwareness>)"))
      << manifest;
  // Windows 10, 8.1, 8 and 7.
  for (const char* os : {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",
                         "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                         "35138b9a-5d96-4fbd-8e2d-a2440225f93a"}) {
    EXPECT_TRUE(Contains(
        manifest,
        (std::string(R"(<supportedOS\s+Id="\{)") + os + R"(\}"\s*/>)").c_str()))
        << os;
  }
}

TEST_F(ExecutableResourcesTest, IconGroup101HoldsItsIcons) {
  // GRPICONDIR: reserved, type 1 (icon), count, then 14-byte entries whose
  // last two bytes name an RT_ICON resource.
  const std::string group = Resource(RT_GROUP_ICON, 101);
  ASSERT_GE(group.size(), 6u);
  uint16_t header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1);
  ASSERT_GT(header[2], 0);
  ASSERT_EQ(group.size(), 6u + 14u * header[2]);
  for (int entry = 0; entry < header[2]; ++entry) {
    uint16_t icon_id;
    std::memcpy(&icon_id, group.data() + 6 + 14 * entry + 12, sizeof icon_id);
    EXPECT_FALSE(Resource(RT_ICON, icon_id).empty()) << "icon " << icon_id;
  }
}

// The version record as GetFileVersionInfo reads it.
class VersionRecord {
 public:
  explicit VersionRecord(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    data_.resize(size);
    if (size == 0 ||
        !GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) {
      data_.clear();
    }
  }
  bool read() const { return !data_.empty(); }

  // The block at `query`; null when it is missing.
  const void* Block(const std::wstring& query, UINT* length) const {
    void* block = nullptr;
    if (!VerQueryValueW(data_.data(), query.c_str(), &block, length)) {
      return nullptr;
    }
    return block;
  }

  std::wstring Text(const std::wstring& name) const {
    UINT length = 0;
    const void* block = Block(L"\\StringFileInfo\\040904e4\\" + name, &length);
    if (block == nullptr || length == 0) return L"<missing>";
    // The length counts the terminating NUL.
    return std::wstring(static_cast<const wchar_t*>(block), length - 1);
  }

 private:
  std::vector<char> data_;
};

TEST(ExecutableVersionTest, RecordsVersion3_13_0AndItsStrings) {
  const VersionRecord record(BrenvoPath());
  ASSERT_TRUE(record.read()) << GetLastError();

  UINT length = 0;
  const auto* fixed =
      static_cast<const VS_FIXEDFILEINFO*>(record.Block(L"\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 13u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, (3u << 16) | 13u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  const auto* translation = static_cast<const uint16_t*>(
      record.Block(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Brenvo"},          {L"FileDescription", L"Brenvo"},
      {L"ProductName", L"Brenvo"},          {L"InternalName", L"vosk"},
      {L"OriginalFilename", L"Brenvo.exe"}, {L"FileVersion", L"3.13.0+269"},
      {L"ProductVersion", L"3.13.0+269"},
  };
  for (const auto& [name, value] : strings) {
    EXPECT_EQ(record.Text(name), value)
        << ::testing::PrintToString(std::wstring(name));
  }
}

}  // namespace
