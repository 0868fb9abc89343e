#pragma once
// The application's icon glyphs ("MyTTF"), addressed by code point and drawn as vector paths,
// so every code point used by the screens shows a fitting icon at any size and colour.

#include <QtGui/QColor>

class QPainter;
class QRectF;

namespace Glyphs {

inline constexpr char32_t Close = 0xE538;
inline constexpr char32_t Checked = 0xE534;
inline constexpr char32_t Unchecked = 0xE536;
inline constexpr char32_t ChevronDown = 0xE52C;
inline constexpr char32_t ChevronRight = 0xE52D;
inline constexpr char32_t ChevronUp = 0xE52E;
inline constexpr char32_t ChevronLeft = 0xE52F;
inline constexpr char32_t DoubleLeft = 0xE56E;
inline constexpr char32_t DoubleRight = 0xE572;
inline constexpr char32_t Refresh = 0xE570;
// Glyphs the screens name by look only; they live above the icon font's range.
inline constexpr char32_t Minus = 0xF001;
inline constexpr char32_t Plus = 0xF002;
inline constexpr char32_t TriangleUp = 0xF003;
inline constexpr char32_t TriangleDown = 0xF004;
inline constexpr char32_t ArrowRight = 0xF005;
inline constexpr char32_t TickCircle = 0xF006;
inline constexpr char32_t InfoCircle = 0xF007;
inline constexpr char32_t ExclaimCircle = 0xF008;
inline constexpr char32_t VideoCamera = 0xF009;

// Draws the glyph centred in a square of the box's smaller side.
void paint(QPainter &painter, const QRectF &box, char32_t code, const QColor &color);
// Whether the code point has a drawing of its own (others show a neutral dot).
bool isKnown(char32_t code);

} // namespace Glyphs
