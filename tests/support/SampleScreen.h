#pragma once

#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "core/Fonts.h"
#include "core/Theme.h"

// Something of the app's to show behind overlays in tests and screenshots: a large title and a few
// rows of text on the theme's background, and optionally a band of the main colour (so a blur over
// it shows).
class SampleScreen : public QWidget {
public:
    static QStringList messageRows()
    {
        return {QStringLiteral("Orbix  ·  Your verification code is 482913."),
                QStringLiteral("Kettlo  ·  Order #5521 ships today."), QStringLiteral("Voltra  ·  Voltra code: 615 204"),
                QStringLiteral("Tripzy  ·  Your driver Ana is arriving.")};
    }

    explicit SampleScreen(const QString& title = QStringLiteral("Messages"), const QStringList& rows = messageRows(),
                          QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 60, 16, 16);
        column->setSpacing(14);
        auto* heading = new QLabel(title, this);
        heading->setFont(systemFont(34, QFont::Bold));
        column->addWidget(heading);
        for (const QString& row : rows) {
            auto* label = new QLabel(row, this);
            label->setFont(systemFont(15));
            column->addWidget(label);
        }
        column->addStretch(1);
    }

    // A band of the main colour across the screen, `height` high from `top`.
    void setHighlightBand(int top, int height)
    {
        m_bandTop = top;
        m_bandHeight = height;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColors().background.resolved());
        if (m_bandHeight > 0)
            p.fillRect(QRect(16, m_bandTop, width() - 32, m_bandHeight), themeColors().mainLightColor.resolved());
    }

private:
    int m_bandTop = 0;
    int m_bandHeight = 0;
};
