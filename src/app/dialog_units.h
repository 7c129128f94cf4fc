// Dialog units: the layout measure of the dialog templates. One horizontal unit
// is a quarter of the dialog font's average character width, one vertical unit
// an eighth of its character height, so the windows scale with the font and,
// through the font, with the screen's resolution.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace tuvo::app {

// The font the dialogs are laid out in: the platform's default user-interface
// font at 9 points.
QFont DialogFont();

class DialogUnits {
 public:
  // Base units measured from `font` as Windows measures a dialog font: the
  // average width of the 52 Latin letters, rounded, and the character height
  // (ascent plus descent).
  explicit DialogUnits(const QFont& font);
  // Base units given directly, in pixels.
  DialogUnits(int base_width, int base_height);

  int base_width() const { return base_width_; }
  int base_height() const { return base_height_; }

  int X(int units) const;
  int Y(int units) const;
  QSize Size(int width, int height) const;
  QRect Rect(int x, int y, int width, int height) const;

 private:
  int base_width_;
  int base_height_;
};

// `wanted`, made smaller where the screen `window` is on (or the primary
// one) has less room: a window of its own never opens larger than the screen.
QSize WithinScreen(const QWidget* window, QSize wanted);

}  // namespace tuvo::app
