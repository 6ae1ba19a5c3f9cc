#pragma once

#include <QCoreApplication>

#include <memory>

// The one instance of an ad manager: made on first use and held by a shared pointer, since the
// ads it holds keep a weak one back to it as their delegate. It is let go with the application,
// while the widgets its ads may show still exist, or earlier by tests.
template <class T>
class SharedManager {
public:
    // The instance, made with `make` (which returns a new T) the first time.
    template <class Make>
    static T& get(Make make)
    {
        std::shared_ptr<T>& instance = slot();
        if (!instance) {
            instance.reset(make());
            static bool routineAdded = false;
            if (!routineAdded && QCoreApplication::instance()) {
                qAddPostRoutine(release);
                routineAdded = true;
            }
        }
        return *instance;
    }

    static void release() { slot().reset(); }

private:
    static std::shared_ptr<T>& slot()
    {
        static std::shared_ptr<T> instance;
        return instance;
    }
};
