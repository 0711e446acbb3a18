/*
 * Passes a parameter's notification codes on to the virtual calls of the watcher that embeds the
 * helper.
 */
#include "document/param_watcher.h"

void ParamWatcherHelper::OnNotify(Notifier* source, int32_t code, intptr_t) {
    switch (code) {
        case NC_GOING_AWAY:
            // The cast to the base makes both addresses comparable; another source's end must not
            // detach the watcher.
            if (watcher_->parameter_ && source == static_cast<Notifier*>(watcher_->parameter_))
                watcher_->SetParameter(nullptr);
            break;
        case NC_VALUE: watcher_->OnValueChanged(); break;
        case NC_CHOICES: watcher_->OnListChanged(); break;
        case NC_EDITABLE: watcher_->OnEnableChanged(); break;
        default: break;
    }
}

bool ParamWatcherHelper::RunsOnGuiThread() const { return watcher_->RunsOnGuiThread(); }

ParamWatcher::~ParamWatcher() {
    if (parameter_) parameter_->RemoveListener(&helper_);
}

void ParamWatcher::SetParameter(generic_parameter* parameter) {
    // Detaching first means the helper is never left registered with a parameter the watcher has
    // dropped.
    if (parameter_) parameter_->RemoveListener(&helper_);
    parameter_ = parameter;
    if (!parameter_) return;
    parameter_->AddListener(&helper_);
    OnValueChanged();
}
