// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "GrayPictureLoader.h"
#include "drawing/PictureOptions.h"
#include "session/CommandRequest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace lcd {

class Dialogs;
class PicturePreview;

// "Picture from file...": any picture laid on the display by the picture converter, with its fit,
// rotation, flip, invert, dithering and threshold, and a preview of exactly what the module will show.
// The file is read and laid out off the window's thread (GrayPictureLoader) when it is chosen and when the
// fit, rotation or flip changes; the tone controls only make pixels of the gray picture kept from that,
// at once, as they move. Send to display asks for the command that sends what the preview shows; Save as
// exports it in any picture format. A file that cannot be read is reported once and changes nothing.
class PictureDialog : public QDialog {
    Q_OBJECT
  public:
    PictureDialog(Dialogs& dialogs, QWidget* parent);

    // Asks for a picture file, starting from the last one chosen, and opens it.
    void ChooseFile();
    // Reads the file and lays it out; the dialog shows itself once its first picture is there.
    void Open(const QString& path);
    // While another command runs nothing is sent.
    void SetSendAllowed(bool allowed);
    // The options the controls show.
    PictureOptions Options() const;
    const PicturePreview& Preview() const { return *preview_; }

  signals:
    // Send to display: the command that sends exactly what the preview shows.
    void SendAsked(const lcd::CommandRequest& request);
    // The preview shows the newest file and layout asked for, or their failure has been reported.
    void Settled();

  private:
    void BuildControls();
    PictureGeometry Geometry() const;
    PictureTone Tone() const;
    void ShowGeometry(const PictureGeometry& geometry);
    void GeometryChanged();
    void Redraw();
    void PictureLoaded(const LaidOutPicture& picture);
    void LoaderIdle();
    void UpdateButtons();
    void Send();
    void SaveAs();

    Dialogs& dialogs_;
    GrayPictureLoader loader_;
    std::optional<LaidOutPicture> current_;
    QString lastPath_;
    bool sendAllowed_ = true;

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
};

}  // namespace lcd
