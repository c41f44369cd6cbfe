#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>

class QWidget;

// Platform families of the version information the level table is keyed on.
enum class TPlatformFamily { Win32s, Windows95, WindowsNT, Other };

// The level table: which generation of windowing features a platform version offers.
// Thresholds the hint windows use: 8 layered windows, 10 drop shadow, 11 themed tooltips.
std::uint8_t GetWindowsLevel(TPlatformFamily family, int major, int minor);

// The level of the running system, computed once. A desktop with a current Qt offers
// everything the hint windows ask for, so it ranks with the newest NT family.
std::uint8_t WindowsLevel();

inline constexpr std::uint8_t WindowsLevelLayered = 8;
inline constexpr std::uint8_t WindowsLevelDropShadow = 10;
inline constexpr std::uint8_t WindowsLevelThemedTooltip = 11;

inline constexpr unsigned LWA_COLORKEY = 0x1;
inline constexpr unsigned LWA_ALPHA = 0x2;

// Makes a top-level window semi-transparent (alpha 0..255, with LWA_ALPHA). Returns false
// where the windowing system cannot change a window's opacity or there is no window.
bool SetLayeredAttributes(QWidget* window, std::uint32_t key, std::uint8_t alpha, unsigned flags);

// The mouse cursor's screen position. Everything in the controls that polls the cursor
// reads it here, so tests on a headless platform can supply the position themselves.
QPoint CursorPos();
// Replaces the cursor source; an empty function restores QCursor::pos().
void SetCursorPosSource(std::function<QPoint()> source);
