#pragma once

#include <QFont>
#include <QString>

// The app's type. Sizes are in the phone's points, which are the window's logical pixels, so fonts
// are sized in pixels, not in typographic points. Every font puts the colour-emoji family after the
// text family: text (digits included) comes from the text family, emoji runs from the emoji family.

// The family that stands in for the phone's system font, and the colour-emoji family.
QString emojiFontFamily();

// The platform's text styles, at their default sizes.
enum class TextStyle { LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption, Caption2 };

// The font of `family` at `size` points and `weight`, with the colour-emoji family behind it.
QFont fontOf(const QString& family, qreal size, QFont::Weight weight);
// The system font of `size` points and `weight`.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The font of a text style, in its own weight unless `weight` is given.
QFont styleFont(TextStyle style);
QFont styleFont(TextStyle style, QFont::Weight weight);
// The size and the weight of a text style.
qreal styleSize(TextStyle style);
QFont::Weight styleWeight(TextStyle style);
