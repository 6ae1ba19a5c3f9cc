#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ActivityIndicator;

#include <optional>

class QPainter;

#include "core/Theme.h"
#include "ui/prompts/ModalLayer.h"
#include "ui/text/WrappedText.h"

// The small pieces the Identity tab's views are drawn with. All follow the appearance in force
// when they paint, and every text they show is plain text.

// A button drawn as a gradient shape: a rounded rectangle (or a capsule, or a circle when square),
// filled with a linear gradient from one colour at the leading edge to another at the trailing
// edge, holding a white title, a white symbol or a white activity indicator. Pressed, it fades a
// little; with focus, a ring shows. A shadow under it is optional.
class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit GradientButton(const QString& title = {}, QWidget* parent = nullptr);

    // The gradient's ends; the app's main gradient (dark leading, light trailing) by default.
    void setColors(const AppearanceColor& leading, const AppearanceColor& trailing);
    // The corner radius; none makes a capsule (a circle when the button is square).
    void setCornerRadius(std::optional<double> radius);
    std::optional<double> cornerRadius() const { return m_radius; }
    // A bundled symbol drawn in white in place of the title; empty for the title.
    void setSymbol(const QString& symbol, int side = 17);
    const QString& symbol() const { return m_symbol; }
    // Shows the activity indicator in place of the title or symbol.
    void setBusy(bool busy);
    bool isBusy() const;
    // A soft shadow of `color` at `opacity`, blurred by `radius` and moved `offsetY` points down.
    void setShadow(const AppearanceColor& color, double opacity, double radius, double offsetY);
    // Draws the whole button at this opacity (1 by default).
    void setDrawOpacity(qreal opacity);
    qreal drawOpacity() const { return m_drawOpacity; }

    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double radiusFor(const QRectF& r) const;
    void updateShadowShape();

    AppearanceColor m_leading;
    AppearanceColor m_trailing;
    std::optional<double> m_radius;
    QString m_symbol;
    int m_symbolSide = 17;
    ActivityIndicator* m_spinner = nullptr;
    std::optional<AppearanceColor> m_shadowColor;
    double m_shadowOpacity = 0;
    qreal m_drawOpacity = 1;
};

// A text that copies itself when tapped: plain text, wrapped as the app wraps text
// (ui/text/WrappedText.h), at most `maxLines` lines (0: no limit) with "…" ending a cut text, aligned
// as told, optionally on a capsule of one colour. Readers meet it as a button named by its text.
class TapToCopyText : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapToCopyText(QWidget* parent = nullptr);

    void setTextAlignment(Qt::Alignment alignment);
    void setMaxLines(int lines);
    // Room between the text and the edges.
    void setPadding(int padding);
    // A capsule of this colour behind the text; none: no background.
    void setCapsule(std::optional<QColor> color);
    void setTextColor(const QColor& color);
    // Sets the text, and the name readers hear.
    void setShownText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lines as they are drawn at `width` (the last one cut with "…" when the text is longer).
    QStringList linesFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_maxLines = 0;
    wrapped::Cache m_lines;
    int m_padding = 0;
    std::optional<QColor> m_capsule;
    QColor m_textColor;
};

// A tag of the results header: its text on one line on a faint capsule, drawn at half opacity.
class TagView : public QWidget {
    Q_OBJECT
public:
    explicit TagView(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A square of decoration: fixed in size, out of readers' sight, letting taps through.
class Decoration : public QWidget {
    Q_OBJECT
public:
    Decoration(int side, QWidget* parent);
};

// A bundled picture filling a square frame, its corners rounded by `radius`.
class RoundedPicture : public Decoration {
    Q_OBJECT
public:
    RoundedPicture(int side, double radius, QWidget* parent = nullptr);

    void setName(const QString& name);
    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_radius;
    QImage m_cache;
};

// What the Identity tab lays over itself (the save dialog, the saved list, the SSN card, the
// interlude before Generate): a ModalLayer that paints a backdrop of one colour (none: nothing).
class IdentityOverlay : public ModalLayer {
    Q_OBJECT
public:
    explicit IdentityOverlay(std::optional<AppearanceColor> backdrop, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<AppearanceColor> m_backdrop;
};

namespace identity_ui {


// The system background colour: white, or black in the dark.
AppearanceColor systemBackground();

}  // namespace identity_ui
