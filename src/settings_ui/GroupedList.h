#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/controls/CardButton.h"

class QLabel;
class QVBoxLayout;
class ToggleSwitch;

// The pieces of a phone's grouped list: sections of rows on rounded cards, each under its
// heading, with hairlines between the rows. The Settings tab is built from them.

// A row: a symbol in the accent colour and a title in the label colour; the whole row is a
// button. A row that leads to another screen shows a chevron at its trailing end. A ring shows
// the keyboard focus; readers meet a button named by the title.
class SettingsRow : public CardButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kSymbolSide = 20;

    SettingsRow(QString symbol, const QString& title, bool leadsOn, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool leadsOn() const { return m_leadsOn; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_leadsOn;
};

// A row of its own kind: the symbol, the title and a switch at the trailing end. The switch is
// the control; the row's title names it for readers.
class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(QString symbol, const QString& title, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }
    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    ToggleSwitch* m_switch = nullptr;
};

// One section: its heading in capitals (none for a section without one) over a rounded card of the
// theme's card colour that holds the rows, with hairlines between the rows that show.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 10;

    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    QLabel* headerLabel() const { return m_header; }
    QWidget* card() const { return m_card; }

private:
    QLabel* m_header = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
};
