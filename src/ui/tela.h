#pragma once
// The room every window of the terminal is laid out for: the smallest
// screen it runs on, less what a window manager may add around a window
// (borders, title bar). A window that fits this fits that screen with or
// without a window manager.
//
// User-interface thread.

#include <QSize>

namespace balcora::ui {

inline constexpr QSize kTelaMinima{1024, 700};
inline constexpr QSize kMoldura{16, 40};
inline constexpr QSize kAreaUtil{kTelaMinima.width() - kMoldura.width(),
                                 kTelaMinima.height() - kMoldura.height()};

}  // namespace balcora::ui
