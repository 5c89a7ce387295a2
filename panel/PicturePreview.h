// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include "bus/PageBuffer.h"

namespace lcd {

// One display picture as the virtual module would show it: twice its size, in the module's colours, in
// the module's bezel. It shows whatever picture it is given last, a still or one frame of many.
class PicturePreview : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Scale = 2;

    explicit PicturePreview(QWidget* parent = nullptr);

    void Show(const PageBuffer& pages);
    const PageBuffer& Shown() const { return pages_; }
    // What the last paint drew on the screen's place, 256 x 128 (for tests and screenshots).
    QImage Image() const;
    int RepaintCount() const { return repaints_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect Screen() const;

    PageBuffer pages_{};
    QImage image_;  // 128 x 64, one pixel per dot
    int repaints_ = 0;
};

}  // namespace lcd
