#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform {

// `f` wrapped so that it runs at most once however often the wrapper (or any copy of it) is
// called: the first call goes through with its arguments, later ones do nothing. An empty `f`
// gives an empty wrapper.
template <class... Args>
std::function<void(Args...)> once(std::function<void(Args...)> f)
{
    if (!f)
        return {};
    auto slot = std::make_shared<std::function<void(Args...)>>(std::move(f));
    return [slot](Args... args) {
        if (*slot)
            std::exchange(*slot, {})(std::forward<Args>(args)...);
    };
}

}  // namespace platform
