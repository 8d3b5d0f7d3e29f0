#include "runner/shutdown_block.h"

#include <windows.h>

namespace brenvo {
namespace {

// "Closing tunnel, please wait..." in Chinese. Escaped: the source stays
// ASCII, which every compiler reads alike on any code page.
constexpr wchar_t kChineseText[] =
    L"\u6b63\u5728\u5173\u95ed\u96a7\u9053\uff0c\u8bf7\u7a0d\u5019\u2026";
constexpr wchar_t kEnglishText[] = L"Closing tunnel, please wait\u2026";

}  // namespace

const wchar_t* ShutdownBlockText() {
  // Zero-filled, so an unreadable locale reads as empty.
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  if (locale[0] == L'z' && locale[1] == L'h') return kChineseText;
  return kEnglishText;
}

}  // namespace brenvo
