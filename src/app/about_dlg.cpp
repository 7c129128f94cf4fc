/*
 * Builds a fixed-size dialog by turning dialog-unit positions into pixels through DialogUnits, so
 * the whole layout follows the one font set at the start. Clicking the button accepts and closes
 * the dialog.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/app_icon.h"
#include "app/dialog_units.h"
#include "dialog/dialog_words.h"

namespace tuvo::app {

// Laid out in dialog units on a 170 x 62 client area.
CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setFont(DialogFont());
  setWindowTitle(QString::fromUtf8(dialog::words::kAboutCaption));
  setWindowIcon(AppIcon());
  // Measures the font set above, so setFont must come first; otherwise the rectangles would be
  // scaled for another font.
  const DialogUnits du(font());

  icon_label_ = new QLabel(this);
  icon_label_->setGeometry(du.Rect(14, 14, 21, 20));
  icon_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label need not be square in pixels: with base units of 7 by 16, its 21 by 20 units become
  // 37 by 40, and taking the smaller side, 37, keeps the icon from being cut off.
  const int icon_size = std::min(icon_label_->width(), icon_label_->height());
  icon_label_->setPixmap(AppIcon().pixmap(QSize(icon_size, icon_size), devicePixelRatio()));

  version_label_ = new QLabel(QString::fromUtf8(dialog::words::kAboutVersionLine), this);
  version_label_->setTextFormat(Qt::PlainText);
  version_label_->setGeometry(du.Rect(42, 14, 114, 8));

  notice_label_ = new QLabel(QString::fromUtf8(dialog::words::kAboutNotice), this);
  notice_label_->setTextFormat(Qt::PlainText);
  notice_label_->setGeometry(du.Rect(42, 26, 114, 8));

  ok_button_ = new QPushButton(QString::fromUtf8(dialog::words::kOkButton), this);
  ok_button_->setGeometry(du.Rect(113, 41, 50, 14));
  ok_button_->setDefault(true);
  connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(du.Size(170, 62));
  ok_button_->setFocus();
}

}  // namespace tuvo::app
