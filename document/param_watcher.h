#pragma once
// Watches one parameter and turns its notifications into calls: value
// changed, list changed, editable state changed, parameter gone. Widgets,
// control mappers and the plug-in object embed one.
#include "document/generic_parameter.h"

class ParamWatcher;

// The listener that a watcher registers with its parameter.
class ParamWatcherHelper final : public Notifiable {
public:
    explicit ParamWatcherHelper(ParamWatcher* watcher) : watcher_(watcher) {}
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;
    bool RunsOnGuiThread() const override;

private:
    ParamWatcher* watcher_;
};

class ParamWatcher {
public:
    ParamWatcher() : helper_(this) {}
    ParamWatcher(const ParamWatcher&) = delete;
    ParamWatcher& operator=(const ParamWatcher&) = delete;

    virtual void OnValueChanged() = 0;
    virtual void OnListChanged() {}
    virtual void OnEnableChanged() {}
    // A watcher of the panel, which only the GUI thread runs (the plug-in
    // object's watcher is not).
    virtual bool RunsOnGuiThread() const { return true; }
    // Stops listening to the parameter, when one is set.
    virtual ~ParamWatcher();
    // Stops watching the previous parameter; with a parameter, listens to it
    // and calls OnValueChanged once at once. Overrides run this too.
    virtual void SetParameter(generic_parameter* parameter);

    generic_parameter* GetParameter() const { return parameter_; }

protected:
    // The listener that is registered with the parameter.
    Notifiable& listener() { return helper_; }

private:
    friend class ParamWatcherHelper;
    generic_parameter* parameter_ = nullptr;
    ParamWatcherHelper helper_;
};
