/*
 * Keeps a registry of the live hooks and ties the enabled state of controls to whether a hook is
 * set or a condition holds. A hook enters the registry when constructed and leaves it when
 * destroyed, and it tells its listeners about changes in between. A ControlGate is such a listener
 * and also an event filter on its control, so it reacts both to the hook and to the window
 * switching the control.
 */
#include "platform/caught.h"
#include "platform/hooks.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// A function-local static is built on first use, so hooks that are themselves static objects can
// register whatever the order in which their files are initialised.
std::vector<HookBase*>& Registry() {
    static std::vector<HookBase*> r;
    return r;
}

// Keeps its control disabled while what it waits for is missing: the window
// may enable its controls as a group, the gate takes this one back out, and
// gives it the state the window wants once what it waits for is there.
class ControlGate : public QObject, public HookListener {
  public:
    ControlGate(QWidget* control, QString what, std::function<bool()> available,
                const HookBase* hook)
        : QObject(control), control_(control), what_(std::move(what)),
          available_(std::move(available)), hook_(hook) {
        // This attribute records an explicit setEnabled(false) on the control itself, not a
        // disabling inherited from its parent.
        wanted_ = !control->testAttribute(Qt::WA_ForceDisabled);
        control->installEventFilter(this);
        if (hook_)
            hook_->Listen(this);
        Apply();
    }
    ~ControlGate() override {
        if (hook_)
            hook_->Unlisten(this);
    }
    GateState State() const { return {what_, available_()}; }

    void HookChanged() override { Apply(); }
    // Dropping the pointer keeps the destructor from calling Unlisten on a destroyed hook.
    void HookGone() override { hook_ = nullptr; }

  protected:
    // If the window enables the control while the hook is unset, wanted_ becomes true and Apply
    // disables it again; setting the hook later enables it. Returning false lets the event reach
    // the control.
    bool eventFilter(QObject* o, QEvent* e) override {
        return platform::CaughtOr(true, [&]() -> bool {
            if (o == control_ && e->type() == QEvent::EnabledChange && !applying_) {
                wanted_ = !control_->testAttribute(Qt::WA_ForceDisabled);
                Apply();
            }
            return false;
        });
    }

  private:
    void Apply() {
        const bool off = control_->testAttribute(Qt::WA_ForceDisabled);
        // setEnabled sends EnabledChange before it returns; the flag keeps the gate's own
        // switching from being taken for the window's wish.
        applying_ = true;
        if (!available_()) {
            if (!off)
                control_->setEnabled(false);
        } else if (wanted_ && off) {
            control_->setEnabled(true);
        }
        applying_ = false;
    }

    QWidget* control_;
    QString what_;
    std::function<bool()> available_;
    const HookBase* hook_;
    bool wanted_ = true;
    bool applying_ = false;
};

} // namespace

HookBase::HookBase(const char* name, HookUse use) : name_(QString::fromLatin1(name)), use_(use) {
    Registry().push_back(this);
}

// A copy registers as a hook of its own and starts without listeners; those of the original stay
// with the original.
HookBase::HookBase(const HookBase& other) : name_(other.name_), use_(other.use_) {
    Registry().push_back(this);
}

HookBase::~HookBase() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // The list is emptied before anyone is told, so a listener that calls Unlisten meanwhile does
    // not alter the list being walked.
    for (HookListener* l : std::exchange(listeners_, {}))
        l->HookGone();
}

void HookBase::Listen(HookListener* l) const {
    listeners_.push_back(l);
}

void HookBase::Unlisten(HookListener* l) const {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void HookBase::Changed() const {
    // A listener may go while it is told (its control closes its window).
    const std::vector<HookListener*> now = listeners_;
    for (HookListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->HookChanged();
}

std::vector<const HookBase*> HookBase::All() {
    return {Registry().begin(), Registry().end()};
}

void HookBase::ClearAll() {
    // Clearing a hook may free another one (a copy held by its function).
    const std::vector<HookBase*> now = Registry();
    for (HookBase* h : now)
        if (std::find(Registry().begin(), Registry().end(), h) != Registry().end())
            h->Clear();
}

void GateOnHook(QWidget* control, const HookBase& hook) {
    // The control is the gate's parent and deletes it.
    if (control)
        new ControlGate(
            control, QStringLiteral("hook ") + hook.Name(), [&hook] { return hook.IsSet(); },
            &hook);
}

void Gate(QWidget* control, const QString& what, std::function<bool()> available) {
    // With no hook to listen to, the condition is tested at creation and then when the control's
    // enabled state changes.
    if (control)
        new ControlGate(control, what, std::move(available), nullptr);
}

std::vector<GateState> GatesOf(const QWidget* control) {
    std::vector<GateState> s;
    if (control)
        for (const QObject* c : control->children())
            if (const auto* g = dynamic_cast<const ControlGate*>(c))
                s.push_back(g->State());
    return s;
}

} // namespace platform
