// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextMemo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "text/TextEncoding.h"
#include "text/TextOutput.h"

namespace lcd {
namespace {

constexpr qsizetype KeptLines = static_cast<qsizetype>(DisplayTextLines);
constexpr qsizetype KeptCharacters = static_cast<qsizetype>(MaxTextLength);

// The breaks a paste's text may carry; the text cursor makes a new line of each but the line separator,
// which the memo turns into a new line too.
bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Steps past the break at `at`, "\r\n" being one.
qsizetype PastBreak(const QString& text, qsizetype at) {
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? at + 2 : at + 1;
}

// A paste cut to what the display takes, its line breaks all made '\n'.
struct CutPaste {
    QString kept;
    qsizetype linesLeftOut = 0;
    qsizetype linesShortened = 0;
};

CutPaste CutToTheDisplay(const QString& text) {
    CutPaste cut;
    qsizetype at = 0;
    for (qsizetype line = 0; line < KeptLines; ++line) {
        const qsizetype start = at;
        qsizetype keptEnd = at;
        qsizetype characters = 0;
        while (at < text.size() && !IsLineBreak(text[at])) {
            const bool pair =
                text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
            at += pair ? 2 : 1;
            if (characters < KeptCharacters) {
                ++characters;
                keptEnd = at;
            }
        }
        cut.kept += QStringView(text).mid(start, keptEnd - start);
        cut.linesShortened += keptEnd < at ? 1 : 0;
        if (at == text.size()) {
            return cut;
        }
        at = PastBreak(text, at);
        // The eighth line's break stays only when it ends the paste: it starts no line of the text.
        if (line + 1 < KeptLines || at == text.size()) {
            cut.kept += u'\n';
        }
    }
    // The lines after the eighth; a break that ends the text starts no line of its own.
    while (at < text.size()) {
        ++cut.linesLeftOut;
        while (at < text.size() && !IsLineBreak(text[at])) {
            ++at;
        }
        if (at < text.size()) {
            at = PastBreak(text, at);
        }
    }
    return cut;
}

QString Counted(qsizetype count, const char* one, const char* many) {
    return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

QString NoteOn(const CutPaste& cut) {
    QStringList parts;
    if (cut.linesLeftOut > 0) {
        parts << Counted(cut.linesLeftOut, "more line", "more lines") + " left out";
    }
    if (cut.linesShortened > 0) {
        parts << Counted(cut.linesShortened, "line", "lines") + " cut short";
    }
    return QString("Paste cut to what the display takes, %1 lines of %2 characters: %3.")
        .arg(KeptLines)
        .arg(KeptCharacters)
        .arg(parts.join(", "));
}

}  // namespace

TextMemo::TextMemo(QWidget* parent) : QPlainTextEdit(parent), note_(new QLabel(this)) {
    note_->setObjectName("Memo1PasteNote");
    note_->setWordWrap(true);
    note_->setAutoFillBackground(true);
    note_->setBackgroundRole(QPalette::ToolTipBase);
    note_->setForegroundRole(QPalette::ToolTipText);
    note_->hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!pasting_) {
            HideNote();
        }
    });
}

std::vector<std::string> TextMemo::DisplayLines() const {
    // A line's first 2 * MaxTextLength UTF-16 units hold at least its first MaxTextLength characters.
    constexpr int HeadLength = 2 * static_cast<int>(MaxTextLength);
    std::vector<std::string> lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && lines.size() < DisplayTextLines;
         block = block.next()) {
        QTextCursor head(block);
        head.setPosition(block.position() + std::min(block.length() - 1, HeadLength),
                         QTextCursor::KeepAnchor);
        // As QPlainTextEdit::toPlainText gives it.
        const QByteArray utf8 = head.selectedText().replace(QChar::Nbsp, u' ').toUtf8();
        lines.emplace_back(
            DrawnPart(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
    }
    return lines;
}

void TextMemo::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const CutPaste cut = CutToTheDisplay(source->text());
    QMimeData kept;
    kept.setText(cut.kept);
    const bool cutShort = cut.linesLeftOut > 0 || cut.linesShortened > 0;
    pasting_ = cutShort;
    QPlainTextEdit::insertFromMimeData(&kept);
    pasting_ = false;
    if (cutShort) {
        ShowNote(NoteOn(cut));
    }
}

void TextMemo::keyPressEvent(QKeyEvent* event) {
    const bool shiftEnter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                            event->modifiers().testFlag(Qt::ShiftModifier);
    if (!shiftEnter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // The text control would put a line separator inside the line; Enter's new line is what is shown.
    QKeyEvent enter(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&enter);
    event->setAccepted(enter.isAccepted());
}

void TextMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    PlaceNote();
}

void TextMemo::ShowNote(const QString& text) {
    note_->setText(text);
    note_->show();
    PlaceNote();
}

void TextMemo::HideNote() {
    if (note_->isHidden()) {
        return;
    }
    note_->hide();
    setViewportMargins(0, 0, 0, 0);
}

// Right under the text's own area, which is made smaller by as much, so the note covers no line of the
// text and no scroll bar.
void TextMemo::PlaceNote() {
    if (note_->isHidden()) {
        return;
    }
    const int width = viewport()->width();
    const int height = std::min(note_->heightForWidth(width), contentsRect().height() / 2);
    setViewportMargins(0, 0, 0, height);
    const QRect text = viewport()->geometry();
    note_->setGeometry(text.left(), text.bottom() + 1, text.width(), height);
}

}  // namespace lcd
