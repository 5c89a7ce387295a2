// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultGalleryDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "VirtualDisplay.h"

namespace lcd {
namespace {

// Grid width: narrow entries sit two abreast, and a wide one spans both columns.
constexpr int Columns = 2;
constexpr std::size_t WideGroup = 3;  // more faults than this and a picture takes a row of its own

// Builds one framed entry: the picture scaled by PictureScale, one row per fault with its button
// and advice, and an optional italic note.
QWidget* Entry(const GalleryEntry& entry, FaultGalleryDialog* dialog) {
    auto* frame = new QFrame;
    frame->setObjectName("GalleryEntry");
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    auto* picture = new QLabel;
    picture->setObjectName("Picture");
    picture->setPixmap(QPixmap::fromImage(ModulePicture(entry.image, FaultGalleryDialog::PictureScale)));
    layout->addWidget(picture);
    for (const WiringFault fault : entry.faults) {
        const QString name = QString::fromStdString(FaultName(fault));
        // Only the caption changes for the correct wiring; the object name stays "none", as
        // FaultName gives.
        auto* choose = new QPushButton(fault == CorrectWiring ? "none (correct wiring)" : name);
        choose->setObjectName(name);
        choose->setToolTip("Wire the virtual module this way and show the last command on it");
        // Emits the chosen fault before accept closes the dialog, so listeners hear it while the
        // dialog still exists.
        QObject::connect(choose, &QPushButton::clicked, dialog, [dialog, fault] {
            emit dialog->FaultChosen(fault);
            dialog->accept();
        });
        auto* advice = new QLabel(QString::fromStdString(FaultAdvice(fault)));
        advice->setWordWrap(true);
        auto* row = new QHBoxLayout;
        row->addWidget(choose);
        row->addWidget(advice, 1);
        layout->addLayout(row);
    }
    if (!entry.tellApart.empty()) {
        auto* tellApart = new QLabel(QString::fromStdString(entry.tellApart) + ".");
        tellApart->setObjectName("TellApart");
        tellApart->setWordWrap(true);
        QFont italic = tellApart->font();
        italic.setItalic(true);
        tellApart->setFont(italic);
        layout->addWidget(tellApart);
    }
    layout->addStretch();
    return frame;
}

}  // namespace

FaultGalleryDialog::FaultGalleryDialog(const QString& commandName, const std::vector<GalleryEntry>& entries,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName("FaultGallery");
    setWindowTitle("Which fault matches my display?");
    auto* layout = new QVBoxLayout(this);
    auto* heading =
        new QLabel(QString("What %1 shows through the correct wiring and through each single wiring "
                           "fault, replayed from the recorded bus trace. Find the picture your "
                           "module shows and check the wire it names; press a name to wire the "
                           "virtual module that way.")
                       .arg(commandName));
    heading->setObjectName("Heading");
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    // Pictures two abreast, the correct wiring's first. The long groups come last, each on a row of its
    // own, so that the pictures that name one wire are seen first and no group stretches its neighbour.
    std::vector<const GalleryEntry*> order;
    // Two passes: the first takes entry 0 and the narrow groups, the second the wide ones except
    // entry 0, which always comes first whatever its size.
    for (const bool wide : {false, true}) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // For example, fault counts [5, 2, 4, 1] give the order 0, 1, 3, then 2.
            if (i == 0 ? !wide : (entries[i].faults.size() > WideGroup) == wide) {
                order.push_back(&entries[i]);
            }
        }
    }
    int cell = 0;
    for (const GalleryEntry* entry : order) {
        // Entry 0 is never wide, so it sits in column 0 even with many faults.
        const bool wide = entry->faults.size() > WideGroup && entry != &entries.front();
        // A wide entry that would start in the right column moves to the next row: cell 3 becomes
        // 4 (row 2, column 0), and cell 4 stays.
        cell += wide ? cell % Columns : 0;
        gridLayout->addWidget(Entry(*entry, this), cell / Columns, cell % Columns, 1, wide ? Columns : 1,
                              Qt::AlignTop);
        // A wide entry uses both cells of its row.
        cell += wide ? Columns : 1;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(grid);
    // Lets the grid follow the scroll area's width instead of keeping its own size.
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    // Close rejects without emitting FaultChosen, so the wiring stays as it was.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(1000, 700);
}

}  // namespace lcd
