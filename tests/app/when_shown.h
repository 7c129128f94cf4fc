// Acts on a window that the code under test opens with an event loop of its
// own (a modal dialog, a message box, a popup menu), from inside that loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace tuvo::testing {

template <typename T>
class WhenShown {
 public:
  // Calls `act` once, with the first visible top-level window of type T.
  explicit WhenShown(std::function<void(T*)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  bool fired() const { return fired_; }

 private:
  void Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      T* window = qobject_cast<T*>(widget);
      if (window != nullptr && window->isVisible()) {
        timer_.stop();
        fired_ = true;
        act_(window);
        return;
      }
    }
  }

  std::function<void(T*)> act_;
  QTimer timer_;
  bool fired_ = false;
};

}  // namespace tuvo::testing
