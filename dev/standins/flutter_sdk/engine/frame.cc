// Frames: what the view shows (the last lines of the interface driver's
// transcript), drawn on WM_PAINT or into memory, frames the interface
// presents, and the one-shot next-frame callback.

#include <algorithm>
#include <string>
#include <vector>

#include "standins/common/environment.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

constexpr int kMargin = 6;

std::vector<std::wstring> FrameLines(FlutterDesktopViewControllerRef controller,
                                     size_t room) {
  std::vector<std::wstring> lines = {
      L"Brenvo \x2014 stand-in Flutter engine",
      controller->session
          ? L"Interface driver transcript:"
          : L"No interface script (BRENVO_INTERFACE_SCRIPT is unset)."};
  if (!controller->session || room <= lines.size()) return lines;
  std::vector<std::string> tail = controller->session->TailLines();
  size_t shown = std::min(tail.size(), room - lines.size());
  for (size_t i = tail.size() - shown; i < tail.size(); ++i) {
    lines.push_back(standins::ToUtf16(tail[i]));
  }
  return lines;
}

}  // namespace

void PaintFrame(FlutterDesktopViewControllerRef controller, HDC dc,
                const RECT& area) {
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int line_height = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
  int usable = static_cast<int>(area.bottom - area.top) - 2 * kMargin;
  size_t room = usable > 0 ? static_cast<size_t>(usable / line_height) : 0;
  RECT line{area.left + kMargin, area.top + kMargin, area.right - kMargin,
            area.top + kMargin + line_height};
  for (const std::wstring& text : FrameLines(controller, room)) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    OffsetRect(&line, 0, line_height);
  }
  SelectObject(dc, old_font);
}

void RenderFrameToMemory(FlutterDesktopViewControllerRef controller) {
  RECT area{};
  GetClientRect(controller->view.window, &area);
  if (area.right <= area.left) area.right = area.left + 1;
  if (area.bottom <= area.top) area.bottom = area.top + 1;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = area.right - area.left;
  info.bmiHeader.biHeight = -(area.bottom - area.top);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* pixels = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (dc != nullptr && bitmap != nullptr) {
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    PaintFrame(controller, dc, area);
    GdiFlush();
    SelectObject(dc, old_bitmap);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
}

void PresentFrame(FlutterDesktopViewControllerRef controller) {
  if (controller->view.window == nullptr) return;
  controller->engine->frame_presented = true;
  LogEvent("frame_presented");
  // The host's window stays hidden until the first frame, and a child of a
  // hidden window gets no WM_PAINT: the frame is drawn into memory, and the
  // next-frame callback runs from the message loop.
  RenderFrameToMemory(controller);
  InvalidateRect(controller->view.window, nullptr, FALSE);
  PostMessageW(controller->view.window, kFrameDrawnMessage, 0, 0);
}

void RunNextFrameCallback(FlutterDesktopEngineRef engine) {
  VoidCallback callback = engine->next_frame;
  void* user_data = engine->next_frame_data;
  if (callback == nullptr) return;
  engine->next_frame = nullptr;  // one-shot
  engine->next_frame_data = nullptr;
  LogEvent("next_frame");
  callback(user_data);
}

}  // namespace standin_engine
