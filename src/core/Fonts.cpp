/*
 * Gives each text style a pixel size and a default weight through one switch. Every font goes
 * through fontOf, which puts the emoji family behind the requested family and rounds the size to
 * whole pixels.
 */
#include "core/Fonts.h"

#include "core/Theme.h"

namespace {

struct StyleEntry {
    qreal size;
    QFont::Weight weight;
};

// Gives a style's size and its default weight; the styleSize, styleWeight and styleFont calls all
// read from here.
StyleEntry entry(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle: return {34, QFont::Normal};
    case TextStyle::Title: return {28, QFont::Normal};
    case TextStyle::Title2: return {22, QFont::Normal};
    case TextStyle::Title3: return {20, QFont::Normal};
    case TextStyle::Headline: return {17, QFont::DemiBold};
    case TextStyle::Body: return {17, QFont::Normal};
    case TextStyle::Callout: return {16, QFont::Normal};
    case TextStyle::Subheadline: return {15, QFont::Normal};
    case TextStyle::Footnote: return {13, QFont::Normal};
    case TextStyle::Caption: return {12, QFont::Normal};
    case TextStyle::Caption2: return {11, QFont::Normal};
    }
    // Reached only for a value outside the enumerators, such as an integer cast to TextStyle; it
    // gives the same values as Body.
    return {17, QFont::Normal};
}

}  // namespace

QString emojiFontFamily()
{
    // Every font built by fontOf falls back to this family, so changing it changes emoji rendering
    // everywhere.
    return QStringLiteral("Noto Color Emoji");
}

QFont fontOf(const QString& family, qreal size, QFont::Weight weight)
{
    QFont f;
    f.setFamilies({family, emojiFontFamily()});
    // Fractional sizes round to whole pixels and never fall below 1: 16.5 gives 17, and 0.4 gives
    // 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    return f;
}

QFont systemFont(qreal size, QFont::Weight weight)
{
    return fontOf(systemFontFamily(), size, weight);
}

QFont styleFont(TextStyle style)
{
    const StyleEntry e = entry(style);
    return systemFont(e.size, e.weight);
}

QFont styleFont(TextStyle style, QFont::Weight weight)
{
    // Keeps the style's size but takes the given weight, so Headline with Normal gives 17 px at
    // Normal.
    return systemFont(entry(style).size, weight);
}

qreal styleSize(TextStyle style)
{
    return entry(style).size;
}

QFont::Weight styleWeight(TextStyle style)
{
    return entry(style).weight;
}
