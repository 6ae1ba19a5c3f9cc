#include "ui/PlainLabel.h"

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Before the text, so it is never read as markup, not even once.
    setTextFormat(Qt::PlainText);
    setText(text);
}
