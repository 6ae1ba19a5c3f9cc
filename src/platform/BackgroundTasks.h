#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// One run of a background task, handed to its launch handler. The handler (or work it starts)
// must say when the task is done; a task never marked complete is what a phone's scheduler would
// end the app for.
class BackgroundTask {
public:
    explicit BackgroundTask(QString identifier) : m_identifier(std::move(identifier)) {}

    const QString& identifier() const { return m_identifier; }

    // Marks the task done, successfully or not. Only the first call counts.
    void setTaskCompleted(bool success);
    bool isCompleted() const { return m_success.has_value(); }
    // The success given to setTaskCompleted(); none while not completed.
    std::optional<bool> success() const { return m_success; }

    // Run when the system wants the task ended early.
    std::function<void()> expirationHandler;

private:
    QString m_identifier;
    std::optional<bool> m_success;
};

// A request for a short task that refreshes the app's content.
struct AppRefreshRequest {
    QString identifier;
    std::optional<QDateTime> earliestBeginDate;
};

// A request for a longer task of deferrable work.
struct ProcessingRequest {
    QString identifier;
    std::optional<QDateTime> earliestBeginDate;
    bool requiresNetworkConnectivity = false;
    bool requiresExternalPower = false;
};

// The background-task scheduler. A desktop app is not woken to run background work, so the
// scheduler keeps the submitted requests and runs a task only when asked (runTask, for tests).
// Main thread.
class BackgroundTasks {
public:
    enum class Kind { AppRefresh, Processing };

    // A request as the scheduler keeps it.
    struct Request {
        Kind kind = Kind::AppRefresh;
        QString identifier;
        std::optional<QDateTime> earliestBeginDate;
        bool requiresNetworkConnectivity = false;
        bool requiresExternalPower = false;
    };

    using LaunchHandler = std::function<void(const std::shared_ptr<BackgroundTask>& task)>;

    static BackgroundTasks& shared();

    BackgroundTasks() = default;
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Registers the handler that runs `identifier`'s tasks. False when the identifier is empty,
    // already registered, or the handler is empty.
    bool registerTask(const QString& identifier, LaunchHandler handler);
    bool isRegistered(const QString& identifier) const;

    // Submits a request; none on success, else the error's description. A new request replaces
    // the one pending for the same identifier. Requests for unregistered identifiers are refused.
    std::optional<QString> submit(const AppRefreshRequest& request);
    std::optional<QString> submit(const ProcessingRequest& request);

    // Makes every submission fail with `error` until reset with none (tests).
    void setSubmissionError(std::optional<QString> error);

    // The pending requests, in the order they were submitted.
    QList<Request> pendingRequests() const;

    // Runs `identifier`'s handler with a new task, taking its pending request, if any. Returns
    // the task, or null when nothing is registered under `identifier`.
    std::shared_ptr<BackgroundTask> runTask(const QString& identifier);
    // Every task run so far, in order.
    QList<std::shared_ptr<BackgroundTask>> runTasks() const { return m_run; }

    // Forgets registrations, requests, runs and the submission error (tests).
    void reset();

private:
    std::optional<QString> submit(Request request);

    QList<std::pair<QString, LaunchHandler>> m_handlers;
    QList<Request> m_pending;
    QList<std::shared_ptr<BackgroundTask>> m_run;
    std::optional<QString> m_submissionError;
};

}  // namespace platform
