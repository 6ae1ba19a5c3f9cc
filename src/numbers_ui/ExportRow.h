#pragma once

#include <QPointer>
#include <QStringList>

#include "numbers_ui/SidewaysScrollArea.h"
#include "ui/controls/CardButton.h"
#include "ui/indicators/CopyViewModel.h"

class PlainLabel;
class QHBoxLayout;

// One chip of an export row: the text on the app's main gradient in a capsule. Its text comes
// from a message, so it is painted and named, never set as the button's text.
class ExportChip : public CardButton {
    Q_OBJECT
public:
    static constexpr int kHorizontalPadding = 10;
    static constexpr int kVerticalPadding = 4;

    explicit ExportChip(QString text, QWidget* parent = nullptr);

    const QString& chipText() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The codes and the link found in a message, as chips after "Exported:", in a row that scrolls
// sideways when they do not fit. A tap on a chip opens a web address outside the app or copies
// anything else with the copy toast. A message without exports gives an empty row of no height,
// without the label. The chips are made again only when the list of texts changes.
class ExportRow : public SidewaysScrollArea {
    Q_OBJECT
public:
    static inline const QString kLabel = QStringLiteral("Exported:");

    explicit ExportRow(CopyViewModel* copyVM, QWidget* parent = nullptr);

    void setExports(const QStringList& exports);
    const QStringList& exports() const { return m_exports; }
    // The chips in order (none while there are no exports), and the label (hidden then).
    QList<ExportChip*> chips() const { return m_chips; }
    PlainLabel* label() const { return m_label; }
    // The height the row takes: a chip's, or 0 without exports.
    int rowHeight() const;

    // Re-applies the label's colour.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QPointer<CopyViewModel> m_copyVM;
    QStringList m_exports;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_row = nullptr;
    PlainLabel* m_label = nullptr;
    QList<ExportChip*> m_chips;
};
