/*
 * Keeps one process-wide scheduler holding a launch handler per identifier, at most one pending
 * request per identifier, and every task it has run. Both public submit overloads flatten their
 * request into a Request for the private submit. runTask finds the handler, drops that
 * identifier's pending request, records a new task and calls the handler with it before returning.
 * An identifier must be registered before submit or runTask will accept it.
 */
#include "platform/BackgroundTasks.h"

#include <utility>

#include "platform/SdkCallLog.h"

namespace platform {

void BackgroundTask::setTaskCompleted(bool success)
{
    // Once a result is stored, later calls return here unlogged, so a task completed with failure
    // can never become a success, nor the reverse.
    if (m_success)
        return;
    m_success = success;
    SdkCallLog::append(QStringLiteral("tasks.completed %1 %2")
                           .arg(m_identifier, success ? QStringLiteral("success") : QStringLiteral("failure")));
}

BackgroundTasks& BackgroundTasks::shared()
{
    static BackgroundTasks* scheduler = new BackgroundTasks;  // lives as long as the process
    return *scheduler;
}

bool BackgroundTasks::registerTask(const QString& identifier, LaunchHandler handler)
{
    SdkCallLog::append(QStringLiteral("tasks.register ") + identifier);
    // Logged before the checks, so refused registrations appear in the log too. A duplicate is
    // refused, so the first handler stays.
    if (identifier.isEmpty() || !handler || isRegistered(identifier))
        return false;
    m_handlers.append({identifier, std::move(handler)});
    return true;
}

bool BackgroundTasks::isRegistered(const QString& identifier) const
{
    for (const auto& [id, handler] : m_handlers) {
        if (id == identifier)
            return true;
    }
    return false;
}

std::optional<QString> BackgroundTasks::submit(const AppRefreshRequest& request)
{
    return submit(Request{Kind::AppRefresh, request.identifier, request.earliestBeginDate, false, false});
}

std::optional<QString> BackgroundTasks::submit(const ProcessingRequest& request)
{
    return submit(Request{Kind::Processing, request.identifier, request.earliestBeginDate,
                          request.requiresNetworkConnectivity, request.requiresExternalPower});
}

std::optional<QString> BackgroundTasks::submit(Request request)
{
    const QString kind = request.kind == Kind::AppRefresh ? QStringLiteral("appRefresh") : QStringLiteral("processing");
    SdkCallLog::append(QStringLiteral("tasks.submit %1 %2").arg(kind, request.identifier));
    // The test error wins over the registration check: with it set, even a registered identifier
    // is refused and nothing is queued.
    if (m_submissionError)
        return m_submissionError;
    if (!isRegistered(request.identifier))
        return QStringLiteral("No background task is registered under \"%1\".").arg(request.identifier);
    // Removing then appending keeps one request per identifier and moves the replacement to the
    // end: submitting A, B, then A again leaves [B, A].
    m_pending.removeIf([&](const Request& r) { return r.identifier == request.identifier; });
    m_pending.append(std::move(request));
    return std::nullopt;
}

void BackgroundTasks::setSubmissionError(std::optional<QString> error)
{
    m_submissionError = std::move(error);
}

QList<BackgroundTasks::Request> BackgroundTasks::pendingRequests() const
{
    return m_pending;
}

std::shared_ptr<BackgroundTask> BackgroundTasks::runTask(const QString& identifier)
{
    LaunchHandler handler;
    // No early exit is needed: registerTask refuses duplicates, so at most one entry matches.
    for (const auto& [id, h] : m_handlers) {
        if (id == identifier)
            handler = h;
    }
    if (!handler)
        return nullptr;
    // Dropped before the handler runs, so a handler that resubmits its own identifier leaves the
    // new request pending.
    m_pending.removeIf([&](const Request& r) { return r.identifier == identifier; });
    auto task = std::make_shared<BackgroundTask>(identifier);
    m_run.append(task);
    SdkCallLog::append(QStringLiteral("tasks.run ") + identifier);
    // The handler runs synchronously on the caller's thread, so the returned task already shows
    // whether it was completed inside the handler.
    handler(task);
    return task;
}

// Tasks still held through their shared_ptr elsewhere stay alive; only the scheduler's references
// go.
void BackgroundTasks::reset()
{
    m_handlers.clear();
    m_pending.clear();
    m_run.clear();
    m_submissionError.reset();
}

}  // namespace platform
