#pragma once
// Hooks: the calls a window or a service makes into code that lives above it
// (another window, the main window, the program), set by the program when it
// starts. Every hook has a name and is known to one registry, so that the
// program's wiring can be checked as a whole: a hook is either set, or it is
// gated, and then every control that would call it is disabled while it is
// unset (a window of a later part that is not built yet), never a control
// that silently does nothing.
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QWidget;

namespace platform {

enum class HookUse {
    Required, // the program sets it
    Gated,    // may stay unset: the controls that call it are gated on it
};

// Told when a hook is set or cleared, and when it goes.
class HookListener {
  public:
    virtual void HookChanged() = 0;
    virtual void HookGone() = 0;

  protected:
    ~HookListener() = default;
};

class HookBase {
  public:
    const QString& Name() const { return name_; }
    HookUse Use() const { return use_; }
    virtual bool IsSet() const = 0;
    virtual void Clear() = 0;

    // Every hook object that exists now, in the order they were made.
    static std::vector<const HookBase*> All();
    // Clears every hook (tests that start the program's wiring afresh).
    static void ClearAll();

    void Listen(HookListener* l) const;
    void Unlisten(HookListener* l) const;

  protected:
    HookBase(const char* name, HookUse use);
    HookBase(const HookBase& other);
    HookBase& operator=(const HookBase&) { return *this; } // the identity stays
    virtual ~HookBase();
    void Changed() const;

  private:
    QString name_;
    HookUse use_;
    mutable std::vector<HookListener*> listeners_;
};

template <class Sig> class Hook;

template <class R, class... A> class Hook<R(A...)> final : public HookBase {
  public:
    explicit Hook(const char* name, HookUse use = HookUse::Required) : HookBase(name, use) {}
    Hook(const Hook& other) : HookBase(other), fn_(other.fn_) {}
    Hook& operator=(const Hook& other) {
        fn_ = other.fn_;
        Changed();
        return *this;
    }
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Hook>>>
    Hook& operator=(F&& f) {
        fn_ = std::forward<F>(f);
        Changed();
        return *this;
    }

    explicit operator bool() const { return bool(fn_); }
    R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
    bool IsSet() const override { return bool(fn_); }
    void Clear() override {
        fn_ = nullptr;
        Changed();
    }

  private:
    std::function<R(A...)> fn_;
};

// What a gated control waits for, and whether it is there now.
struct GateState {
    QString what;
    bool available = false;
};

// `control` runs hook `hook`: it is disabled while the hook is unset, however
// its window switches it, so that it never silently does nothing. Once the
// hook is set, the control takes the state its window last gave it.
void GateOnHook(QWidget* control, const HookBase& hook);
// The same for any condition: `what` names it (a window not built yet, say).
// It is looked at whenever the window switches the control.
void Gate(QWidget* control, const QString& what, std::function<bool()> available);
// The gates of `control` (tests walk a window's controls with it).
std::vector<GateState> GatesOf(const QWidget* control);

} // namespace platform
