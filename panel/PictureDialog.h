// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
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
// rotation, flip, invert, dithering and threshold, and a preview of exactly what the module will show.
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

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildPlayControls();
    bool Moving() const { return current_ && current_->frameCount > 1; }
    PictureGeometry Geometry() const;
    PictureTone Tone() const;
    void ShowGeometry(const PictureGeometry& geometry);
    void GeometryChanged();
    void Redraw();
    void PictureLoaded(const LaidOutPicture& picture);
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
    QCheckBox* invert_;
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
