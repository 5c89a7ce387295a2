// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace lcd {

QFont PanelFont() {
    // The layout was made for 8-point MS Sans Serif. Liberation Sans is wider: at 10 pixels every caption
    // still fits its control, labels included.
    const QString family = QFontDatabase::hasFamily("MS Sans Serif") ? "MS Sans Serif" : "Liberation Sans";
    QFont font(family);
    font.setPixelSize(10);
    return font;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* button = Place<QPushButton>(parent, name, QRect(left, top, 75, 25));
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* label = Place<QLabel>(parent, name, geometry);
    label->setText(caption);
    return label;
}

}  // namespace lcd
