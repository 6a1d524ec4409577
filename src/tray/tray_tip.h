// The tray icon's tip, limited as the notification area has always limited it: 64 bytes of code
// page 932.
#pragma once

#include <QString>

namespace tray {

inline constexpr int kTrayTipMaxBytes = 64;

// text itself when its code page 932 form fits max_bytes, else its longest start that fits,
// cut between two characters (never inside a surrogate pair).
QString TrayTipText(const QString& text, int max_bytes = kTrayTipMaxBytes);

}  // namespace tray
