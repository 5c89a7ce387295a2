// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include "FrameTimer.h"

namespace lcd {

// The default gives a clock-driven QtFrameTimer; a test's Dialogs may override it to step frames
// itself.
std::unique_ptr<FrameTimer> Dialogs::MakeFrameTimer() {
    return std::make_unique<QtFrameTimer>();
}

void QtDialogs::ErrorBox(const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent_);
    box.setObjectName("ErrorBox");
    box.setInformativeText(detail);
    box.exec();
}

void QtDialogs::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent_);
    box.setObjectName("MessageBox");
    box.exec();
}

void QtDialogs::ShowException(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent_);
    box.setObjectName("ExceptionBox");
    // Plain text keeps a file name holding '<' or '&' from being read as rich text.
    box.setTextFormat(Qt::PlainText);  // the text may quote a file's name or a capture's channel names
    box.exec();
}

QString QtDialogs::SaveFileName(const QString& caption, const QString& suggestedName, const QString& filter) {
    QFileDialog dialog(parent_, caption);
    dialog.setObjectName("SaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // For example, "Dump (*.vcd);;Text (*.txt)" gives two name filters.
    dialog.setNameFilters(filter.split(";;"));
    // A name typed without an extension takes the chosen filter's, since the extension decides the format.
    const auto takeFilterSuffix = [&dialog](const QString& chosen) {
        // Takes the first "*.ext" in the filter text; "Dump (*.vcd)" gives "vcd". The static
        // expression is compiled only once.
        static const QRegularExpression firstPattern(R"(\*\.(\w+))");
        dialog.setDefaultSuffix(firstPattern.match(chosen).captured(1));
    };
    // Each time the person picks another filter, the default suffix follows it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, takeFilterSuffix);
    const QString suggestedSuffix = "*." + QFileInfo(suggestedName).suffix();
    for (const QString& nameFilter : dialog.nameFilters()) {
        // Requiring ")" or " " after the pattern keeps a suggested suffix of "vc" from matching
        // "*.vcd)".
        if (nameFilter.contains(suggestedSuffix + ")") || nameFilter.contains(suggestedSuffix + " ")) {
            dialog.selectNameFilter(nameFilter);
            break;
        }
    }
    // filterSelected fires only on a change, so the suffix for the filter selected at the start is
    // set here.
    takeFilterSuffix(dialog.selectedNameFilter());
    dialog.selectFile(suggestedName);
    // Gives an empty string on cancel, or if nothing was selected.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QString QtDialogs::OpenFileName(const QString& current, const QStringList& filters) {
    QFileDialog dialog(parent_);
    dialog.setObjectName("OpenPictureDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!current.isEmpty()) {
        dialog.selectFile(current);
    }
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

// The list starts at its first item and cannot be edited; on cancel, chosen stays false and the
// result is empty.
QString QtDialogs::ChooseItem(const QString& caption, const QString& label, const QStringList& items) {
    bool chosen = false;
    const QString item = QInputDialog::getItem(parent_, caption, label, items, 0, false, &chosen);
    return chosen ? item : QString();
}

}  // namespace lcd
