#pragma once

#include <QLabel>
#include <QString>

// The label for every text the app shows. Its text is always plain text: whatever it is given,
// markup included, shows as the characters it is and never turns into formatting or links. Text
// from outside the app (messages, senders, mail, identities, configuration) goes only into these.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};
