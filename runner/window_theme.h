#ifndef RUNNER_WINDOW_THEME_H_
#define RUNNER_WINDOW_THEME_H_

#include <windows.h>

namespace brenvo {

// Gives the title bar the user's app theme: dark when "AppsUseLightTheme" is
// 0, light otherwise; unchanged when the setting cannot be read.
void ApplyTitleBarTheme(HWND window);

}  // namespace brenvo

#endif  // RUNNER_WINDOW_THEME_H_
