// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "PictureExport.h"
#include "PicturePreview.h"
#include "drawing/OneBit.h"

namespace lcd {
namespace {

// A list of the option's values under the names the command line takes too.
template <typename Option>
QComboBox* OptionBox(const char* name, const QString& toolTip) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setToolTip(toolTip);
    for (const NamedOption<Option>& entry : OptionNames<Option>()) {
        box->addItem(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())),
                     static_cast<int>(entry.value));
    }
    return box;
}

template <typename Option>
Option Chosen(const QComboBox* box) {
    return static_cast<Option>(box->currentData().toInt());
}

template <typename Option>
void Choose(QComboBox* box, Option value) {
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

// Every picture format Qt's readers here take, then anything (the format is told from the content).
QStringList PictureFilters() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        patterns << "*." + QString::fromLatin1(suffix);
    }
    return {"Pictures (" + patterns.join(' ') + ")", "All files (*)"};
}

}  // namespace

PictureDialog::PictureDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName("PictureDialog");
    setWindowTitle("Picture from file");
    BuildControls();
    connect(&loader_, &GrayPictureLoader::Loaded, this, &PictureDialog::PictureLoaded);
    connect(&loader_, &GrayPictureLoader::Failed, this,
            [this](const QString& reason) { dialogs_.ErrorBox(reason, QString()); });
    connect(&loader_, &GrayPictureLoader::Idle, this, &PictureDialog::LoaderIdle);
    UpdateButtons();
}

void PictureDialog::BuildControls() {
    fit_ = OptionBox<Fit>("FitBox",
                          "contain: the whole picture, the margin unlit; cover: the display filled, "
                          "the overhang cut off; stretch: 128 x 64 exactly; none: 1:1, centred");
    rotation_ = OptionBox<Rotation>("RotationBox", "Quarter turns clockwise, before the flip");
    flip_ = OptionBox<Flip>("FlipBox", "h mirrors left and right, v turns the picture upside down");
    dither_ = OptionBox<Dither>("DitherBox",
                                "none: lit below the threshold; floyd-steinberg and atkinson "
                                "spread the error (atkinson thins light grays out); bayer: an "
                                "8 x 8 ordered pattern");
    invert_ = new QCheckBox("Invert");
    invert_->setObjectName("InvertBox");
    threshold_ = new QSlider(Qt::Horizontal);
    threshold_->setObjectName("ThresholdSlider");
    threshold_->setRange(0, 255);
    threshold_->setValue(DefaultThreshold);
    threshold_->setToolTip("Higher lights more: gray levels below it are lit");
    threshold_->setMinimumWidth(160);
    thresholdValue_ = new QLabel(QString::number(DefaultThreshold));
    thresholdValue_->setObjectName("ThresholdValue");
    thresholdValue_->setMinimumWidth(thresholdValue_->fontMetrics().horizontalAdvance("0000"));

    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(threshold_, 1);
    thresholdRow->addWidget(thresholdValue_);
    auto* options = new QFormLayout;
    options->addRow("Fit:", fit_);
    options->addRow("Rotate (degrees):", rotation_);
    options->addRow("Flip:", flip_);
    options->addRow("Dithering:", dither_);
    options->addRow("Threshold:", thresholdRow);
    options->addRow("", invert_);

    preview_ = new PicturePreview;
    state_ = new QLabel;
    state_->setObjectName("PictureState");
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(preview_);
    previewColumn->addWidget(state_);
    previewColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(previewColumn);
    top->addLayout(options, 1);

    auto* open = new QPushButton("Open...");
    open->setObjectName("OpenButton");
    save_ = new QPushButton("Save as...");
    save_->setObjectName("SaveButton");
    send_ = new QPushButton("Send to display");
    send_->setObjectName("SendButton");
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    for (QPushButton* button : {open, save_, send_, close}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    for (QComboBox* box : {fit_, rotation_, flip_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &PictureDialog::GeometryChanged);
    }
    connect(dither_, &QComboBox::currentIndexChanged, this, &PictureDialog::Redraw);
    connect(invert_, &QCheckBox::toggled, this, &PictureDialog::Redraw);
    connect(threshold_, &QSlider::valueChanged, this, [this](int value) {
        thresholdValue_->setNum(value);
        Redraw();
    });
    connect(open, &QPushButton::clicked, this, &PictureDialog::ChooseFile);
    connect(save_, &QPushButton::clicked, this, &PictureDialog::SaveAs);
    connect(send_, &QPushButton::clicked, this, &PictureDialog::Send);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

PictureGeometry PictureDialog::Geometry() const {
    return {Chosen<Rotation>(rotation_), Chosen<Flip>(flip_), Chosen<Fit>(fit_)};
}

PictureTone PictureDialog::Tone() const {
    return {invert_->isChecked(), threshold_->value(), Chosen<Dither>(dither_)};
}

PictureOptions PictureDialog::Options() const {
    return {Geometry(), Tone()};
}

void PictureDialog::ShowGeometry(const PictureGeometry& geometry) {
    for (QComboBox* box : {fit_, rotation_, flip_}) {
        box->blockSignals(true);
    }
    Choose(fit_, geometry.fit);
    Choose(rotation_, geometry.rotation);
    Choose(flip_, geometry.flip);
    for (QComboBox* box : {fit_, rotation_, flip_}) {
        box->blockSignals(false);
    }
}

void PictureDialog::ChooseFile() {
    const QString path = dialogs_.OpenFileName(lastPath_, PictureFilters());
    if (!path.isEmpty()) {
        Open(path);
    }
}

void PictureDialog::Open(const QString& path) {
    lastPath_ = path;
    loader_.LoadFile(path, Geometry());
    UpdateButtons();
}

void PictureDialog::SetSendAllowed(bool allowed) {
    sendAllowed_ = allowed;
    UpdateButtons();
}

void PictureDialog::GeometryChanged() {
    if (current_ || loader_.Busy()) {
        loader_.Relayout(Geometry());
    }
    UpdateButtons();
}

// Only the cheap half of the converter runs here: the gray picture is made pixels again.
void PictureDialog::Redraw() {
    if (current_) {
        preview_->Show(ToOneBit(*current_->gray, Tone()));
    }
}

void PictureDialog::PictureLoaded(const LaidOutPicture& picture) {
    current_ = picture;
    setWindowTitle("Picture from file - " + QFileInfo(picture.path).fileName());
    Redraw();
    if (!isVisible()) {
        show();
    }
}

// A layout that failed leaves the picture as it was, so the controls go back to the layout it has.
void PictureDialog::LoaderIdle() {
    if (current_ && current_->geometry != Geometry()) {
        ShowGeometry(current_->geometry);
    }
    UpdateButtons();
    emit Settled();
}

void PictureDialog::UpdateButtons() {
    // Only a preview that shows the controls' layout is sent or saved: what is shown is what is sent.
    const bool ready = current_.has_value() && !loader_.Busy();
    send_->setEnabled(ready && sendAllowed_);
    save_->setEnabled(ready);
    state_->setText(loader_.Busy() ? QString("Reading the picture...") : QString());
}

void PictureDialog::Send() {
    if (!current_ || loader_.Busy() || !sendAllowed_) {
        return;
    }
    emit SendAsked(CommandRequest{.kind = CommandKind::ShowPicture,
                                  .file = QFile::encodeName(current_->path).toStdString(),
                                  .picture = {current_->geometry, Tone()},
                                  .grayPicture = current_->gray});
}

void PictureDialog::SaveAs() {
    if (!current_ || loader_.Busy()) {
        return;
    }
    const QFileInfo picture(current_->path);
    ExportPicture(dialogs_, picture.dir().filePath(picture.completeBaseName() + ".h"),
                  ToOneBit(*current_->gray, Tone()));
}

}  // namespace lcd
