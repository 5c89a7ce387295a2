// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

class QLabel;

namespace lcd {

// Memo1, the text box whose first lines Write Text draws. A paste or a drop keeps only what the display
// can take, its first eight lines of at most 255 characters each, and a note along the memo's bottom edge
// says what was left out until the text is next edited: a paste of megabytes then costs the window one
// pass over the pasted text instead of laying out megabytes, and nothing is cut without the person seeing
// it. Typing is not limited. Every kind of line break a paste carries ("\r\n", "\r", U+2028, U+2029), and
// Shift+Enter, starts a new line as Enter does, so that every line the memo shows is a line of the text.
class TextMemo : public QPlainTextEdit {
  public:
    explicit TextMemo(QWidget* parent);

    // The lines Write Text draws, as UTF-8: the first eight, each no longer than the text routines take
    // (DrawnPart), read without copying the rest of the text.
    std::vector<std::string> DisplayLines() const;

  protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowNote(const QString& text);
    void HideNote();
    void PlaceNote();

    QLabel* note_;
    bool pasting_ = false;
};

}  // namespace lcd
