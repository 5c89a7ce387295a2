// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "Dialogs.h"
#include "FramePlayer.h"
#include "FrameTimer.h"
#include "PictureExport.h"
#include "PicturePreview.h"
#include "picture/OneBit.h"

namespace lcd {
namespace {

// A list of the option's values under the names the command line takes too.
template <typename Option>
QComboBox* OptionBox(const char* name, const QString& toolTip) {
    // Each item carries the option's value as an int in its data, which Chosen and Choose read
    // back, so the order of OptionNames only sets the list's order.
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
    // findData gives -1 for a value with no item, and setCurrentIndex(-1) leaves the box with
    // nothing chosen.
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

// Every picture format Qt's readers here take, then anything (the format is told from the content).
QStringList PictureFilters() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        // A suffix such as png becomes *.png; all of them go, space-separated, into the one
        // Pictures filter.
        patterns << "*." + QString::fromLatin1(suffix);
    }
    return {"Pictures (" + patterns.join(' ') + ")", "All files (*)"};
}

}  // namespace

PictureDialog::PictureDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName("PictureDialog");
    setWindowTitle("Picture from file");
    // The timer comes from dialogs_, so the frames a preview plays can be paced by something other
    // than a QTimer.
    player_ = new FramePlayer(dialogs_.MakeFrameTimer(), this);
    saver_ = new MovingPictureSaver(dialogs_, this);
    BuildControls();
    // A save of every frame can still be under way after SaveAs returns, so the buttons are
    // updated again when it ends either way.
    connect(saver_, &MovingPictureSaver::Finished, this, &PictureDialog::UpdateButtons);
    connect(saver_, &MovingPictureSaver::Abandoned, this, &PictureDialog::UpdateButtons);
    connect(player_, &FramePlayer::FrameShown, this, &PictureDialog::FrameShown);
    connect(player_, &FramePlayer::Failed, this, [this](const QString& reason) {
        dialogs_.ErrorBox(reason, QString());
        UpdateButtons();
    });
    connect(&loader_, &GrayPictureLoader::Loaded, this, &PictureDialog::PictureLoaded);
    // The error shows whatever the dialog's state; only when the dialog was opened just to read
    // this file does it hide again.
    connect(&loader_, &GrayPictureLoader::Failed, this, [this](const QString& reason) {
        dialogs_.ErrorBox(reason, QString());
        // Shown only to read the file: as it cannot be read, nothing has changed.
        if (shownToRead_) {
            shownToRead_ = false;
            hide();
        }
    });
    connect(&loader_, &GrayPictureLoader::Idle, this, &PictureDialog::LoaderIdle);
    // Nothing is loaded yet, so Send, Save and Play start disabled.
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
    // Room for four digits keeps the slider's width steady as the number shown runs from 0 to 255.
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
    options->addRow(BuildPlayControls());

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
    play_ = new QPushButton("Play on display");
    play_->setObjectName("PlayButton");
    play_->setToolTip("Plays the frames on the display, each as its difference from the one before");
    // With auto-default off, pressing Enter in a field does not press one of these buttons.
    for (QPushButton* button : {open, save_, send_, play_, close}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(play_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Fit, rotation and flip change the layout, which the loader or player redoes on their
    // threads; dither, invert and threshold change only the tone, which Redraw applies at once.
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
    connect(play_, &QPushButton::clicked, this, &PictureDialog::PlayOnDisplay);
    // Close rejects, which hides the dialog and so, through hideEvent, stops the play and abandons
    // reading and saving.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// How a moving picture plays on the display; shown only for one.
QWidget* PictureDialog::BuildPlayControls() {
    loops_ = new QSpinBox;
    loops_->setObjectName("LoopsBox");
    // At 0 the box shows the special text instead of the number.
    loops_->setRange(0, 9999);
    loops_->setValue(1);
    loops_->setSpecialValueText("until stopped");
    loops_->setToolTip("How many times Play on display plays the frames; 0 plays them until Stop");
    wholeFrames_ = new QCheckBox("Send whole frames");
    wholeFrames_->setObjectName("WholeFramesBox");
    wholeFrames_->setToolTip("Every frame sent whole rather than as its difference, to compare the two");
    playControls_ = new QWidget;
    playControls_->setObjectName("PlayControls");
    auto* row = new QHBoxLayout(playControls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel("Loops:"));
    row->addWidget(loops_);
    row->addWidget(wholeFrames_, 1);
    return playControls_;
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

// Signals are blocked so setting the boxes back does not call GeometryChanged and ask for yet
// another layout.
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
    // The file picker opens at the file chosen last; a cancel returns an empty path and changes
    // nothing.
    const QString path = dialogs_.OpenFileName(lastPath_, PictureFilters());
    if (!path.isEmpty()) {
        Open(path);
    }
}

// The dialog shows at once, saying that it reads the file, so a large picture's reading can be seen, and
// closing the dialog abandons it.
void PictureDialog::Open(const QString& path) {
    lastPath_ = path;
    loader_.LoadFile(path, Geometry());
    // shownToRead_ marks a dialog shown only for this read, so a failure hides it again rather
    // than leaving an empty dialog open.
    if (!isVisible()) {
        shownToRead_ = true;
        show();
    }
    UpdateButtons();
}

void PictureDialog::SetSendAllowed(bool allowed) {
    sendAllowed_ = allowed;
    UpdateButtons();
}

// A moving picture's next frame is laid out with the new geometry as it is made; a still is laid out again.
void PictureDialog::GeometryChanged() {
    // While a moving picture plays and nothing is being read, the player takes the geometry from
    // its next frame, and current_ takes it too so LoaderIdle keeps the controls and Send
    // describes what is shown; otherwise a relayout is asked for, also while a file is still being
    // read, where the loader carries that file over into the new request.
    if (Moving() && !loader_.Busy()) {
        player_->SetGeometry(Geometry());
        current_->geometry = Geometry();
    } else if (current_ || loader_.Busy()) {
        loader_.Relayout(Geometry());
    }
    UpdateButtons();
}

// Only the cheap half of the converter runs here: the gray picture is made pixels again. A moving picture
// shows its first frame, as the file was laid out, until the player has shown one.
void PictureDialog::Redraw() {
    // The tone comes from the controls here, on the window's thread: the player's and loader's
    // pictures stay gray.
    if (Moving() && player_->Shown()) {
        preview_->Show(ToOneBit(player_->Shown()->gray, Tone()));
    } else if (current_) {
        preview_->Show(ToOneBit(*current_->gray, Tone()));
    }
}

void PictureDialog::FrameShown() {
    Redraw();
    UpdateButtons();
}

void PictureDialog::PictureLoaded(const LaidOutPicture& picture) {
    current_ = picture;
    // Once a file has loaded, a later failure no longer hides the dialog.
    shownToRead_ = false;
    setWindowTitle("Picture from file - " + QFileInfo(picture.path).fileName());
    // The player reopens the bytes the loader already read, with the geometry they were laid out
    // with, from the first frame.
    if (Moving()) {
        player_->Play(picture.file, picture.geometry);
    } else {
        player_->Stop();
    }
    Redraw();
    if (!isVisible()) {
        show();
    }
}

// A layout that failed leaves the picture as it was, so the controls go back to the layout it has.
void PictureDialog::LoaderIdle() {
    // Example: a new rotation is chosen and its relayout fails: current_ keeps the rotation it
    // had, so the box is set back to it without a new layout.
    if (current_ && current_->geometry != Geometry()) {
        ShowGeometry(current_->geometry);
    }
    UpdateButtons();
    // Settled is emitted each time the loader goes idle, after the controls and buttons agree with
    // the picture.
    emit Settled();
}

void PictureDialog::UpdateButtons() {
    // Only a preview that shows the controls' layout is sent or saved: what is shown is what is sent.
    const bool ready = current_.has_value() && !loader_.Busy();
    send_->setEnabled(ready && sendAllowed_);
    save_->setEnabled(ready && !saver_->Busy());
    playControls_->setVisible(Moving());
    play_->setVisible(Moving());
    play_->setEnabled(ready && sendAllowed_ && Moving());
    // One line of state, reading first, then saving, then the frame counter.
    if (loader_.Busy()) {
        state_->setText("Reading the picture...");
    } else if (saver_->Busy()) {
        state_->setText("Saving every frame...");
    } else if (Moving()) {
        // Before the player's first frame FrameNumber is 0 while the first frame is shown, so the
        // line reads frame 1 of N from the start.
        state_->setText(QString("frame %1 of %2")
                            .arg(std::max<std::size_t>(player_->FrameNumber(), 1))
                            .arg(current_->frameCount));
    } else {
        state_->clear();
    }
}

void PictureDialog::Send() {
    // These are the conditions under which UpdateButtons enables Send, checked again here.
    if (!current_ || loader_.Busy() || !sendAllowed_) {
        return;
    }
    // A moving picture's frame shown is sent as a still.
    const bool frameShown = Moving() && player_->Shown();
    // The geometry sent is the one the picture was laid out with, the tone the controls' now; a
    // frame shown is copied into a new shared gray picture, else the file's first frame is sent.
    emit SendAsked(ShowPictureCommand{
        .file = QFile::encodeName(current_->path).toStdString(),
        .picture = {current_->geometry, Tone()},
        .grayPicture =
            frameShown ? std::make_shared<const GrayPicture>(player_->Shown()->gray) : current_->gray});
}

void PictureDialog::PlayOnDisplay() {
    if (!Moving() || loader_.Busy() || !sendAllowed_) {
        return;
    }
    // The loop count comes from the spin box, 0 to 9999, so it fits 32 unsigned bits unchanged; 0
    // is the box's until-stopped setting.
    emit SendAsked(PlayCommand{.file = QFile::encodeName(current_->path).toStdString(),
                               .picture = Options(),
                               .animation = current_->file,
                               .play = PlaySettings{.loops = static_cast<std::uint32_t>(loops_->value()),
                                                    .wholeFrames = wholeFrames_->isChecked()}});
}

void PictureDialog::SaveAs() {
    if (!current_ || loader_.Busy() || saver_->Busy()) {
        return;
    }
    const QFileInfo picture(current_->path);
    // Example: /pics/cat.anim.gif suggests /pics/cat.anim.h, as completeBaseName drops only the
    // last suffix.
    const QString suggested = picture.dir().filePath(picture.completeBaseName() + ".h");
    if (Moving()) {
        // A moving picture is saved by saver_ from the preview's shown picture and the file's
        // bytes, and the buttons reflect its Busy at once; a still is made pixels with the current
        // tone and exported in one call.
        saver_->Save(suggested, preview_->Shown(), current_->file, Options());
        UpdateButtons();
    } else {
        ExportPicture(dialogs_, suggested, ToOneBit(*current_->gray, Tone()));
    }
}

// Closing the dialog (not a hide the window system makes, as when the main window is minimised) abandons the
// reading of a file and a save of every frame under way, which then write and show nothing.
void PictureDialog::hideEvent(QHideEvent* event) {
    // The play stops on any hide, a minimise too; only a hide the program makes also abandons
    // reading and saving.
    player_->Stop();
    if (!event->spontaneous()) {
        shownToRead_ = false;
        loader_.Cancel();
        saver_->Abandon();
    }
    QDialog::hideEvent(event);
}

}  // namespace lcd
