#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "numbers/Records.h"
#include "ui/view/Binding.h"
#include "ui/controls/CardButton.h"
#include "ui/lists/KeyedRowView.h"

class RequestViewModel;

// One entry of the number history: the country's symbol, the number in the country's mask, and
// how long ago it was chosen with a clock symbol, on the card colour. The row is a button;
// readers meet it named by the number and described by the country and the time.
class HistoryRow : public CardButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit HistoryRow(QWidget* parent = nullptr);

    void setEntry(const History& entry);
    const History& entry() const { return m_entry; }
    // The texts shown: the number in the mask and the time.
    QString numberText() const { return m_number; }
    QString timeText() const { return m_time; }
    // Whether this row opens or closes the card the rows stand on.
    void setCardEdges(bool first, bool last);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    History m_entry;
    QString m_number;
    QString m_time;
    bool m_first = false;
    bool m_last = false;
};

// The numbers used before, newest first, as the hub keeps them ("History", pushed by Settings).
// A tap on an entry tells the user when it is the current number; otherwise it asks to confirm
// taking it again, or, when the free numbers are used up and rewarded ads are on, opens the limit
// alert. An entry that holds no number at all is shown but does nothing. The screen keeps no state
// of its own: what a tap decides goes into the bindings, which Settings presents; when `dismiss`
// changes, the screen closes itself.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    HistoryView(RequestViewModel* requestVM, Binding<std::optional<History>> selectedHistoryItem,
                Binding<bool> showLimitAlert, Binding<bool> confirmationSheet, Binding<bool> currentNumberAlert,
                Binding<bool> dismiss, QWidget* parent = nullptr);

    // What a tap on an entry does.
    void tapEntry(const History& entry);

    KeyedRowView<History, HistoryRow>* list() const { return m_list; }
    HistoryRow* row(int index) const;

    // Re-applies the hub's history and the rows' times.
    void refresh();

    // The number an entry is about: its number record's text, else its own number text, else "".
    static QString numberOf(const History& entry);
    // The number to take for an entry: its number record, else a new one of the first website
    // with its number text.
    static PhoneNumber phoneOf(const History& entry);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void markCardEdges();

    QPointer<RequestViewModel> m_requestVM;
    Binding<std::optional<History>> m_selectedHistoryItem;
    Binding<bool> m_showLimitAlert;
    Binding<bool> m_confirmationSheet;
    Binding<bool> m_currentNumberAlert;
    Binding<bool> m_dismiss;
    KeyedListModel<History>* m_model = nullptr;
    KeyedRowView<History, HistoryRow>* m_list = nullptr;
};
