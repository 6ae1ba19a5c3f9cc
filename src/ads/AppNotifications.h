#pragma once

#include <QObject>

// In-process notifications of the app, as signals of one process-wide object. GUI thread only.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications& instance();

signals:
    // A rewarded video has earned its reward ("RewardUser"); carries nothing.
    void rewardUser();

private:
    AppNotifications() = default;
};
