/*
 * Converts dialog units to pixels from two base units, measured from a font or given directly, and
 * limits window sizes to the screen. Size and Rect go through X and Y, so the same rounding
 * applies everywhere.
 */
#include "app/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace tuvo::app {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow before the division. The divisor
  // must be positive: 21 * 7 / 4 gives (147 + 2) / 4 = 37, and -21 gives -37.
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  const long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
  return static_cast<int>(rounded);
}

}  // namespace

QFont DialogFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(9);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters_width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Dividing by 26 gives twice the average of the 52 letters, and adding 1 before halving rounds
  // it: 390 pixels give 15, then 16 / 2 = 8.
  base_width_ = (letters_width / 26 + 1) / 2;
  base_height_ = metrics.ascent() + metrics.descent();
}

DialogUnits::DialogUnits(int base_width, int base_height)
    : base_width_(base_width), base_height_(base_height) {}

int DialogUnits::X(int units) const { return MulDiv(units, base_width_, 4); }

int DialogUnits::Y(int units) const { return MulDiv(units, base_height_, 8); }

QSize DialogUnits::Size(int width, int height) const { return {X(width), Y(height)}; }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  // Width is rounded apart from x, so with a base width of 7, x 42 and width 114 end at 74 + 200 =
  // 274, while X(156) is 273.
  return {X(x), Y(y), X(width), Y(height)};
}

QSize WithinScreen(const QWidget* window, QSize wanted) {
  const QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return wanted;
  const QRect room = screen->availableGeometry();
  // Room for the frame around the client area.
  return wanted.boundedTo(QSize(room.width() * 9 / 10, room.height() * 17 / 20));
}

}  // namespace tuvo::app
