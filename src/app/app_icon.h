// The application icon, from the program's resources (16, 32, 48 and 256 pixels).
#pragma once

#include <QIcon>

namespace tuvo::app {

QIcon AppIcon();

}  // namespace tuvo::app
