/*
 * Holds the single app state and turns each real change into signals in a fixed order.
 */
#include "platform/AppLifecycle.h"

namespace platform {

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle* lifecycle = new AppLifecycle;  // lives as long as the process
    return *lifecycle;
}

void AppLifecycle::setState(State state)
{
    if (state == m_state)
        return;
    const State previous = m_state;
    m_state = state;
    // Leaving Background fires willEnterForeground before stateChanged; entering Background or
    // Active fires its own signal after it.
    if (previous == State::Background)
        emit willEnterForeground();
    emit stateChanged(state);
    if (state == State::Background)
        emit didEnterBackground();
    else if (state == State::Active)
        emit didBecomeActive();
}

}  // namespace platform
