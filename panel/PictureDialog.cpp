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
#include <QScreen>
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
    player_ = new FramePlayer(dialogs_.MakeFrameTimer(), this);
    saver_ = new MovingPictureSaver(dialogs_, this);
    BuildControls();
    connect(saver_, &MovingPictureSaver::Finished, this, &PictureDialog::UpdateButtons);
    connect(saver_, &MovingPictureSaver::Abandoned, this, &PictureDialog::UpdateButtons);
    connect(saver_, &MovingPictureSaver::Saved, this, &PictureDialog::Saved);
    connect(player_, &FramePlayer::FrameShown, this, &PictureDialog::FrameShown);
    connect(player_, &FramePlayer::Failed, this, [this](const QString& reason) {
        dialogs_.ErrorBox(reason, QString());
        UpdateButtons();
    });
    connect(&loader_, &GrayPictureLoader::Loaded, this, &PictureDialog::PictureLoaded);
    connect(&loader_, &GrayPictureLoader::Failed, this, [this](const QString& reason) {
        dialogs_.ErrorBox(reason, QString());
        // Shown only to read the file: as it cannot be read, nothing has changed.
        if (shownToRead_) {
            shownToRead_ = false;
            hide();
        }
    });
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
    cropAt_ = OptionBox<CropAt>("CropAtBox",
                                "The part cover (or none) keeps of a picture it cuts off: the middle, or the "
                                "side named along the axis that overhangs");
    background_ =
        OptionBox<Background>("BackgroundBox",
                              "What transparent parts lie on: white, black, or auto, whichever of the "
                              "two the opaque parts stand out from (black under a white logo)");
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
    options->addRow("Crop at:", cropAt_);
    options->addRow("Rotate (degrees):", rotation_);
    options->addRow("Flip:", flip_);
    options->addRow("Background:", background_);
    options->addRow("Dithering:", dither_);
    options->addRow("Threshold:", thresholdRow);
    levels_ = new QCheckBox("Automatic levels");
    levels_->setObjectName("LevelsBox");
    levels_->setToolTip(
        "The picture's own range of grays stretched to black and white, less 1 % of its pixels "
        "at each end, before the other tone controls: the first thing to try on a photo");
    options->addRow("", levels_);
    options->addRow("Brightness:", ToneSlider(brightness_, "BrightnessSlider", -MaxToneStep, MaxToneStep, 0,
                                              "Adds that share of white to every gray",
                                              [](int value) { return QString::number(value); }));
    options->addRow("Contrast:", ToneSlider(contrast_, "ContrastSlider", -MaxToneStep, MaxToneStep, 0,
                                            "Spreads the grays from the middle: 25 doubles, -25 halves",
                                            [](int value) { return QString::number(value); }));
    options->addRow("Gamma:", ToneSlider(gamma_, "GammaSlider", 1, 100, 10,
                                         "Above 1 lightens the middle grays, below 1 darkens them",
                                         [](int value) { return QString::number(value / 10.0, 'f', 1); }));
    options->addRow("", invert_);
    options->addRow("Size:", BuildCanvasControls());
    options->addRow("Place at:", BuildPlaceControls());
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

    for (QComboBox* box : {fit_, cropAt_, rotation_, flip_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &PictureDialog::GeometryChanged);
    }
    for (QComboBox* box : {background_, dither_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &PictureDialog::Redraw);
    }
    connect(invert_, &QCheckBox::toggled, this, &PictureDialog::Redraw);
    connect(levels_, &QCheckBox::toggled, this, &PictureDialog::Redraw);
    connect(threshold_, &QSlider::valueChanged, this, [this](int value) {
        thresholdValue_->setNum(value);
        Redraw();
    });
    connect(open, &QPushButton::clicked, this, &PictureDialog::ChooseFile);
    connect(save_, &QPushButton::clicked, this, &PictureDialog::SaveAs);
    connect(send_, &QPushButton::clicked, this, &PictureDialog::Send);
    connect(play_, &QPushButton::clicked, this, &PictureDialog::PlayOnDisplay);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

QSpinBox* NumberBox(const char* name, int from, int to, int value, const QString& toolTip) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    box->setValue(value);
    box->setToolTip(toolTip);
    return box;
}

QLayout* Pair(QWidget* first, const QString& between, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(new QLabel(between));
    row->addWidget(second);
    row->addStretch();
    return row;
}

}  // namespace

// A tone control as a slider with its value beside it, redrawing as it moves.
QLayout* PictureDialog::ToneSlider(QSlider*& slider, const char* name, int from, int to, int value,
                                   const QString& toolTip, const std::function<QString(int)>& shown) {
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(from, to);
    slider->setValue(value);
    slider->setToolTip(toolTip);
    auto* label = new QLabel(shown(value));
    label->setObjectName(QString(name).replace("Slider", "Value"));
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("-0000"));
    connect(slider, &QSlider::valueChanged, this, [this, label, shown](int now) {
        label->setText(shown(now));
        Redraw();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(label);
    return row;
}

// The canvas the picture is laid on: the display's size unless an icon's is chosen.
QLayout* PictureDialog::BuildCanvasControls() {
    canvasWidth_ = NumberBox("CanvasWidthBox", 1, DisplayColumns, DisplayColumns,
                             "The picture's width in pixels: 128 for the whole display, less for an icon");
    canvasHeight_ = NumberBox("CanvasHeightBox", 1, DisplayRows, DisplayRows,
                              "The picture's height in pixels: 64 for the whole display, less for an icon");
    for (QSpinBox* box : {canvasWidth_, canvasHeight_}) {
        connect(box, &QSpinBox::valueChanged, this, &PictureDialog::CanvasSizeChanged);
    }
    return Pair(canvasWidth_, "x", canvasHeight_);
}

// Where the canvas's top left pixel lands on the display; a picture at a row that is no multiple of 8
// keeps, in the pages it covers in part, what the module was last sent.
QLayout* PictureDialog::BuildPlaceControls() {
    atX_ = NumberBox("AtXBox", 0, 0, 0, "The column of the picture's left edge on the display");
    atY_ = NumberBox("AtYBox", 0, 0, 0, "The row of the picture's top edge on the display");
    for (QSpinBox* box : {atX_, atY_}) {
        connect(box, &QSpinBox::valueChanged, this, &PictureDialog::Redraw);
    }
    return Pair(atX_, ",", atY_);
}

// The place keeps the canvas on the display; the layout changes with the canvas.
void PictureDialog::CanvasSizeChanged() {
    for (QSpinBox* box : {atX_, atY_}) {
        box->blockSignals(true);
    }
    atX_->setMaximum(DisplayColumns - canvasWidth_->value());
    atY_->setMaximum(DisplayRows - canvasHeight_->value());
    for (QSpinBox* box : {atX_, atY_}) {
        box->blockSignals(false);
    }
    GeometryChanged();
}

// How a moving picture plays on the display; shown only for one.
QWidget* PictureDialog::BuildPlayControls() {
    loops_ = new QSpinBox;
    loops_->setObjectName("LoopsBox");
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
    return {Chosen<Rotation>(rotation_), Chosen<Flip>(flip_), Chosen<Fit>(fit_),
            CanvasSize{canvasWidth_->value(), canvasHeight_->value()}, Chosen<CropAt>(cropAt_)};
}

PicturePlace PictureDialog::At() const {
    return {atX_->value(), atY_->value()};
}

bool PictureDialog::Playable() const {
    return Moving() && current_->geometry.canvas.IsDisplay() && At() == PicturePlace{};
}

PictureTone PictureDialog::Tone() const {
    return {invert_->isChecked(),
            threshold_->value(),
            Chosen<Dither>(dither_),
            Chosen<Background>(background_),
            levels_->isChecked() ? Levels::Auto : Levels::AsTheyAre,
            brightness_->value(),
            contrast_->value(),
            gamma_->value() / 10.0};
}

PictureOptions PictureDialog::Options() const {
    return {Geometry(), Tone()};
}

void PictureDialog::ShowGeometry(const PictureGeometry& geometry) {
    for (QComboBox* box : {fit_, cropAt_, rotation_, flip_}) {
        box->blockSignals(true);
    }
    Choose(fit_, geometry.fit);
    Choose(cropAt_, geometry.cropAt);
    Choose(rotation_, geometry.rotation);
    Choose(flip_, geometry.flip);
    for (QComboBox* box : {fit_, cropAt_, rotation_, flip_}) {
        box->blockSignals(false);
    }
    for (QSpinBox* box : {canvasWidth_, canvasHeight_, atX_, atY_}) {
        box->blockSignals(true);
    }
    canvasWidth_->setValue(geometry.canvas.width);
    canvasHeight_->setValue(geometry.canvas.height);
    atX_->setMaximum(DisplayColumns - geometry.canvas.width);
    atY_->setMaximum(DisplayRows - geometry.canvas.height);
    for (QSpinBox* box : {canvasWidth_, canvasHeight_, atX_, atY_}) {
        box->blockSignals(false);
    }
}

void PictureDialog::ChooseFile() {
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
    if (!isVisible()) {
        shownToRead_ = true;
        PlaceBesideTheWindow();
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
// A canvas smaller than the display shows at its place, the rest of the display unlit.
void PictureDialog::Redraw() {
    const GrayPicture* gray = Moving() && player_->Shown() ? &player_->Shown()->gray
                              : current_                   ? current_->gray.get()
                                                           : nullptr;
    if (gray == nullptr) {
        return;
    }
    if (gray->size.IsDisplay()) {
        preview_->Show(ToOneBit(*gray, Tone()));
    } else {
        PageBuffer display{};
        PlaceOnDisplay(ToOneBit(*gray, Tone()), gray->size, At(), display);
        preview_->Show(display);
    }
}

void PictureDialog::FrameShown() {
    Redraw();
    UpdateButtons();
}

void PictureDialog::PictureLoaded(const LaidOutPicture& picture) {
    current_ = picture;
    shownToRead_ = false;
    setWindowTitle("Picture from file - " + QFileInfo(picture.path).fileName());
    if (Moving()) {
        player_->Play(picture.file, picture.geometry);
    } else {
        player_->Stop();
    }
    Redraw();
    if (!isVisible()) {
        PlaceBesideTheWindow();
        show();
    }
}

void PictureDialog::PlaceBesideTheWindow() {
    const QWidget* window = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (window == nullptr) {
        return;
    }
    constexpr int Gap = 8;
    adjustSize();
    const QRect beside = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    // Before it is first shown the dialog has no frame yet: it will get one as wide as the window's.
    const int framed = width() + beside.width() - window->width();
    const int onTheRight = beside.right() + 1 + Gap;
    const int onTheLeft = beside.left() - Gap - framed;
    const int roomOnTheRight = screen.right() + 1 - (onTheRight + framed);
    const int roomOnTheLeft = onTheLeft - screen.left();
    const int left = roomOnTheRight >= 0 || roomOnTheRight >= roomOnTheLeft ? onTheRight : onTheLeft;
    // Where neither side has room, the dialog stays whole on the screen, over as little of the window as
    // the screen allows.
    move(std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 - framed)), beside.top());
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
    save_->setEnabled(ready && !saver_->Busy());
    playControls_->setVisible(Moving());
    play_->setVisible(Moving());
    play_->setEnabled(ready && sendAllowed_ && Playable());
    play_->setToolTip(Playable() || !Moving()
                          ? "Plays the frames on the display, each as its difference from the one before"
                          : "Only a picture of the display's size, at 0,0, plays on the display");
    if (loader_.Busy()) {
        state_->setText("Reading the picture...");
    } else if (saver_->Busy()) {
        state_->setText("Saving every frame...");
    } else if (Moving()) {
        state_->setText(QString("frame %1 of %2")
                            .arg(std::max<std::size_t>(player_->FrameNumber(), 1))
                            .arg(current_->frameCount));
    } else {
        state_->clear();
    }
}

void PictureDialog::Send() {
    if (!current_ || loader_.Busy() || !sendAllowed_) {
        return;
    }
    // A moving picture's frame shown is sent as a still.
    const bool frameShown = Moving() && player_->Shown();
    emit SendAsked(ShowPictureCommand{
        .file = QFile::encodeName(current_->path).toStdString(),
        .picture = {current_->geometry, Tone()},
        .at = At(),
        .grayPicture =
            frameShown ? std::make_shared<const GrayPicture>(player_->Shown()->gray) : current_->gray});
}

void PictureDialog::PlayOnDisplay() {
    if (!Playable() || loader_.Busy() || !sendAllowed_) {
        return;
    }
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
    const QString suggested = picture.dir().filePath(picture.completeBaseName() + ".h");
    if (Moving()) {
        const GrayPicture& shown = player_->Shown() ? player_->Shown()->gray : *current_->gray;
        saver_->Save(suggested, ToOneBit(shown, Tone()), current_->file, Options());
        UpdateButtons();
    } else if (const QString path = ExportPicture(dialogs_, suggested, ToOneBit(*current_->gray, Tone()),
                                                  current_->gray->size);
               !path.isEmpty()) {
        emit Saved(path);
    }
}

// Closing the dialog (not a hide the window system makes, as when the main window is minimised) abandons the
// reading of a file and a save of every frame under way, which then write and show nothing.
void PictureDialog::hideEvent(QHideEvent* event) {
    player_->Stop();
    if (!event->spontaneous()) {
        shownToRead_ = false;
        loader_.Cancel();
        saver_->Abandon();
    }
    QDialog::hideEvent(event);
}

}  // namespace lcd
