#pragma once
// Every entry from Qt into the program's own code (a slot, a timer's or a
// queued call, an event handler it overrides) runs inside a catch of the
// program's, so that no exception of the program crosses a frame of Qt's:
// Qt's own frames are built without cleanup for exceptions, and what they
// hold (a copied event, a guard set while a menu item runs) would be left
// behind. What ends a handler there is handled as at event dispatch: the
// wait rule's end of a handler ends its whole sequence (see waitrule.h), any
// other error is reported as the application reports it ("0039").
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

// Handles the exception that is being caught; called inside a catch (...).
void HandlerException() noexcept;

// How an error that ends a handler is reported (the application sets it:
// its message "0039"); `receiver` and `event` are those of the dispatch the
// handler ran in (null outside every dispatch).
using ErrorReporter = std::function<void(QObject* receiver, QEvent* event, std::exception_ptr error)>;
void SetErrorReporter(ErrorReporter report);

template <class F> void Caught(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        HandlerException();
    }
}

template <class R, class F> R CaughtOr(R ended, F&& fn) noexcept {
    try {
        return std::forward<F>(fn)();
    } catch (...) {
        HandlerException();
        return ended;
    }
}

namespace detail {

// Calls `f` with the longest leading part of `args` it takes (a slot may
// take fewer arguments than its signal carries).
template <class F, class Tuple, std::size_t... I> void CallPrefix(F& f, Tuple& args, std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(I);
    if constexpr (std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>) {
        std::invoke(f, std::get<I>(args)...);
    } else {
        static_assert(n > 0, "the slot takes none of the signal's arguments");
        if constexpr (n > 0)
            CallPrefix(f, args, std::make_index_sequence<n - 1>{});
    }
}

} // namespace detail

// A slot that runs inside the catch: a functor, or a member function of
// `object` (the signal's arguments it does not take are left off).
template <class F> auto Slot(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable {
        Caught([&] {
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            detail::CallPrefix(fn, all, std::make_index_sequence<sizeof...(args)>{});
        });
    };
}

template <class T, class M>
    requires std::is_member_function_pointer_v<M>
auto Slot(T* object, M member) {
    return Slot([object, member](auto&&... args) -> decltype(std::invoke(member, object,
                                                                         std::forward<decltype(args)>(args)...)) {
        return std::invoke(member, object, std::forward<decltype(args)>(args)...);
    });
}

template <class T, class M>
    requires std::is_member_function_pointer_v<M>
auto Slot(const QPointer<T>& object, M member) {
    return Slot(object.data(), member);
}

} // namespace platform
