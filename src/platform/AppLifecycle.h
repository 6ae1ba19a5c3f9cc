#pragma once

#include <QObject>

namespace platform {

// Where the app stands: active (its window shown and in use), inactive (shown, not in use), or in
// the background (its window hidden or minimised). The app shell reports the changes; anything
// that must pause in the background listens here. GUI thread only.
class AppLifecycle : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { Active, Inactive, Background };
    Q_ENUM(State)

    static AppLifecycle& instance();

    State state() const { return m_state; }
    bool isInBackground() const { return m_state == State::Background; }

    // Reported by the app shell (and tests). Signals fire only on a real change.
    void setState(State state);

signals:
    void stateChanged(platform::AppLifecycle::State state);
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();

private:
    AppLifecycle() = default;
    State m_state = State::Active;
};

}  // namespace platform
