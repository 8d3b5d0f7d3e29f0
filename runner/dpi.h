#ifndef RUNNER_DPI_H_
#define RUNNER_DPI_H_

#include <windows.h>

namespace brenvo {

// `value` logical pixels in physical ones, truncated toward zero.
int Scale(int value, double scale_factor);

// Lets Windows scale the title bar and borders with the monitor's DPI where
// it can (User32's EnableNonClientDpiScaling, absent on older Windows).
void EnableNonClientScaling(HWND window);

}  // namespace brenvo

#endif  // RUNNER_DPI_H_
