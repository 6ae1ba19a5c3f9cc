#pragma once

#include <QLabel>
#include <QString>

#include "ui/text/WrappedText.h"

// The label for every text the app shows. Its text is always plain text: whatever it is given,
// markup included, shows as the characters it is and never turns into formatting or links. Text
// from outside the app (messages, senders, mail, identities, configuration) goes only into these.
//
// Wrapped (setWrapped), the text takes as many lines as the label's width asks for, broken as
// every wrapped text of the app is (ui/text/WrappedText.h: at word boundaries, and inside a word only
// when it stands alone on its line), and the label's height follows from those lines at its width:
// heightForWidth() holds every line, in a layout or for a row placed by hand. A line limit cuts
// the text with "…" after its last line. Not wrapped, the label is one line, as a QLabel is.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    void setWrapped(bool wrapped);
    bool isWrapped() const { return m_wrapped; }
    // At most this many lines while wrapped (0, the default: no limit).
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    // The lines as the label draws them `width` points wide (its own width when none is given),
    // while wrapped.
    const wrapped::Lines& linesFor(int width) const;
    const wrapped::Lines& lines() const { return linesFor(width()); }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the lines stand inside the label: its contents less the margin.
    QMargins textMargins() const;

    bool m_wrapped = false;
    int m_maxLines = 0;
    wrapped::Cache m_lines;
};
