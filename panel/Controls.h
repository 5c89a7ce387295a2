// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace lcd {

// The window's controls sit at fixed places and sizes, in one font chosen so that every caption fits.

QFont PanelFont();

template <typename Control>
Control* Place(QWidget* parent, const char* name, const QRect& geometry) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// A 75 x 25 button that Enter does not press.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left, int top);

QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

}  // namespace lcd
