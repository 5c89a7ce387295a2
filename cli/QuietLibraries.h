// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lcd::cli {

// lcdctl says each error in one line of its own words. Qt and the libraries under its image readers speak
// for themselves on standard error about the same things: Qt through its message handler (font and
// platform warnings, "QImageReader: ..."), libpng by writing there directly ("libpng error: Read Error").

// Keeps Qt's messages off standard error; a fatal one, after which Qt ends the process, is still said, as
// lcdctl's last line. For main, before Qt is used.
void KeepQtMessagesOff();

// While one lives, standard error leads nowhere, so a library decoding a picture cannot add lines of its
// own to lcdctl's one; a fatal Qt message still gets through.
class StandardErrorMuted {
  public:
    StandardErrorMuted();
    StandardErrorMuted(const StandardErrorMuted&) = delete;
    StandardErrorMuted& operator=(const StandardErrorMuted&) = delete;
    ~StandardErrorMuted();

  private:
    int saved_;
};

}  // namespace lcd::cli
