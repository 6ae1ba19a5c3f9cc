#pragma once

#include <QObject>
#include <QString>

// Tap-to-copy: puts a text on the clipboard, taps softly and raises `copied` for two seconds, the
// time the "Copied to clipboard!" toast stays up. Main thread only.
class CopyViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    // How long `copied` stays raised after a copy.
    static constexpr int kShownMilliseconds = 2000;

    explicit CopyViewModel(QObject* parent = nullptr);

    bool copied() const { return m_copied; }

    // Copies `text` (an empty one too). Each copy schedules its own reset two seconds later and
    // leaves those of earlier copies in place, so a copy made while the toast is up does not
    // keep it up longer: the first reset still lowers the flag on time.
    void copy(const QString& text);

signals:
    void copiedChanged();
    // Once per copy, after `copied` is raised (also while it stays raised from an earlier copy).
    void copyMade();

private:
    void setCopied(bool copied);

    bool m_copied = false;
};
