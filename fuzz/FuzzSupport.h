#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// What every fuzz target shares: the entry points libFuzzer (or the replay main) calls, a check
// that aborts with a readable line, and the splitting of one input into several.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

[[noreturn]] inline void fail(const char* check, const QString& detail = {})
{
    std::fprintf(stderr, "fuzz check failed: %s\n", check);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qUtf8Printable(detail.left(2000)));
    std::fflush(stderr);
    std::abort();
}

// Steps the replay main takes once every input has run, last registered first, before the
// process ends (what a target made for its whole run and must take down while Qt still stands).
// libFuzzer ends the process without them.
inline std::vector<std::function<void()>>& endSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

// The input's bytes, copied (the callee may keep them).
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at the first `separator`: what stands before it and what follows it. Without
// one, everything is the second part.
inline std::pair<QByteArray, QByteArray> split(const QByteArray& input, char separator)
{
    const qsizetype at = input.indexOf(separator);
    if (at < 0)
        return {QByteArray(), input};
    return {input.left(at), input.mid(at + 1)};
}

// The environment a target runs in when its runner did not set one: no display, UTC, no real
// user's files touched (the app's settings store is never the standard one in a target).
inline void setUpEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
}

// How large a target makes an input to time work that must grow linearly with it: 64 KiB when
// fuzzing, or FERROW_FUZZ_LINEAR_BYTES (0 leaves the timing out). The replay in the test suite
// leaves it out: the sanitized debug build on a busy machine keeps no steady time.
inline qsizetype linearCheckBytes()
{
#ifdef FERROW_FUZZING
    static const qsizetype bytes = [] {
        bool ok = false;
        const qsizetype set = qEnvironmentVariableIntValue("FERROW_FUZZ_LINEAR_BYTES", &ok);
        return ok ? set : 64 * 1024;
    }();
    return bytes;
#else
    return 0;
#endif
}

// Runs `work` and, when fuzzing, fails when it takes more than `limitMs`: on an input of
// linearCheckBytes() a quadratic helper takes seconds, a linear one a few milliseconds.
template <class Work>
void linearWork(const char* what, double limitMs, Work&& work)
{
#ifndef FERROW_FUZZING
    (void)what;
    (void)limitMs;
    std::forward<Work>(work)();
    return;
#endif
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > limitMs)
        fail(what, QStringLiteral("took %1 ms (limit %2 ms)").arg(ms).arg(limitMs));
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, ...)                                     \
    do {                                                               \
        if (!(condition))                                              \
            ::fuzz::fail(#condition __VA_OPT__(, ) __VA_ARGS__);       \
    } while (false)
