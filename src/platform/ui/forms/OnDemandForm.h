#pragma once
// A library-wide form that is made at load and builds its controls at first use: every access
// through the reference builds it first, so that no caller sees it half-built. The reference empties
// itself when its form goes.
#include <QObject>

namespace ui {

template <typename Form>
class OnDemandForm {
public:
    // Nothing to run at load: the library's start-up may fill the reference before the static
    // objects of this file are made.
    constexpr OnDemandForm() = default;

    OnDemandForm& operator=(Form* form)
    {
        form_ = form;
        if (form)
            QObject::connect(form, &QObject::destroyed, [this, form] {
                if (form_ == form) form_ = nullptr;
            });
        return *this;
    }

    Form* operator->() const { return built(); }
    operator Form*() const { return built(); }

    // The form as made, built or not: for the one that releases it, never for its controls.
    QObject* Object() const { return form_; }

private:
    Form* built() const
    {
        if (form_) form_->EnsureBuilt();
        return form_;
    }

    Form* form_ = nullptr;
};

}  // namespace ui
