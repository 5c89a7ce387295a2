// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "GrayPictureLoader.h"
#include "picture/PictureOptions.h"
#include "session/CommandRequest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace lcd {

class Dialogs;
class FramePlayer;
class MovingPictureSaver;
class PicturePreview;

// "Picture from file...": any picture laid on the display by the picture converter, with its fit,
// rotation, flip, invert, dithering and threshold, and a preview of exactly what the module will show. A
// canvas smaller than the display (an icon) is previewed at its place on the display, the rest unlit.
// The file is read and laid out off the window's thread (GrayPictureLoader) when it is chosen and when the
// fit, rotation or flip changes; the tone controls only make pixels of the gray picture kept from that,
// at once, as they move. Send to display asks for the command that sends what the preview shows; Save as
// exports it in any picture format. A file that cannot be read is reported once and changes nothing.
//
// A moving picture (a GIF, WebP or animated PNG of more than one frame) plays in the preview at its own
// times (FramePlayer), a change of option applying from the next frame, and the state line says which
// frame is shown. Send to display sends the frame shown; Play on display plays the bytes the dialog read,
// with its options, a number of passes (0: until stopped) and whole frames or their differences; Save as
// writes every frame to a C array, the frame shown to any other format. Closing the dialog stops the
// preview, abandons the reading of a file and abandons a save of every frame.
class PictureDialog : public QDialog {
    Q_OBJECT
  public:
    PictureDialog(Dialogs& dialogs, QWidget* parent);

    // Asks for a picture file, starting from the last one chosen, and opens it.
    void ChooseFile();
    // Reads the file and lays it out. The dialog shows itself at once, saying that it reads the file; when
    // it was shown only for this and the file cannot be read, it closes again.
    void Open(const QString& path);
    // While another command runs nothing is sent.
    void SetSendAllowed(bool allowed);
    // The options the controls show.
    PictureOptions Options() const;
    const PicturePreview& Preview() const { return *preview_; }
    const FramePlayer& Player() const { return *player_; }

  signals:
    // Send to display: the command that sends exactly what the preview shows; Play on display: the play
    // of the moving picture previewed.
    void SendAsked(const lcd::CommandRequest& request);
    // The preview shows the newest file and layout asked for, or their failure has been reported.
    void Settled();
    // Save as... has written this file whole.
    void Saved(const QString& path);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildPlayControls();
    bool Moving() const { return current_ && current_->frameCount > 1; }
    PictureGeometry Geometry() const;
    PictureTone Tone() const;
    PicturePlace At() const;
    // Only a picture of the display's size at 0,0 plays on the display.
    bool Playable() const;
    QLayout* BuildCanvasControls();
    QLayout* ToneSlider(QSlider*& slider, const char* name, int from, int to, int value,
                        const QString& toolTip, const std::function<QString(int)>& shown);
    QLayout* BuildPlaceControls();
    void CanvasSizeChanged();
    void ShowGeometry(const PictureGeometry& geometry);
    void GeometryChanged();
    void Redraw();
    void PictureLoaded(const LaidOutPicture& picture);
    // Beside the window it belongs to rather than over it, so that the virtual module stays in sight: on
    // the right, or on the left where only that side of the screen has room for it; on a screen too narrow
    // for either, whole on the screen on the side with more room.
    void PlaceBesideTheWindow();
    void LoaderIdle();
    void UpdateButtons();
    void FrameShown();
    void Send();
    void PlayOnDisplay();
    void SaveAs();

    Dialogs& dialogs_;
    GrayPictureLoader loader_;
    std::optional<LaidOutPicture> current_;
    QString lastPath_;
    bool sendAllowed_ = true;
    bool shownToRead_ = false;  // shown by Open to read a file, and to close again if it cannot be read

    QComboBox* fit_;
    QComboBox* rotation_;
    QComboBox* flip_;
    QComboBox* dither_;
    QComboBox* cropAt_;
    QComboBox* background_;
    QCheckBox* invert_;
    QCheckBox* levels_;
    QSlider* brightness_;
    QSlider* contrast_;
    QSlider* gamma_;  // tenths: 1-100 for 0.1-10
    QSpinBox* canvasWidth_;
    QSpinBox* canvasHeight_;
    QSpinBox* atX_;
    QSpinBox* atY_;
    QSlider* threshold_;
    QLabel* thresholdValue_;
    PicturePreview* preview_;
    QLabel* state_;
    QPushButton* send_;
    QPushButton* save_;
    FramePlayer* player_;
    MovingPictureSaver* saver_;
    QWidget* playControls_;
    QSpinBox* loops_;
    QCheckBox* wholeFrames_;
    QPushButton* play_;
};

}  // namespace lcd
