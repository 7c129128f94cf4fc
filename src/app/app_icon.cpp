/*
 * Registers the four PNG resources under their pixel sizes, so Qt can pick the nearest.
 */
#include "app/app_icon.h"

#include <QString>

namespace tuvo::app {

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/tuvo-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tuvo::app
