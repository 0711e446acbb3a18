#include "modules/files/take_keeper.h"

#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"
#include "engine/ug_base.h"
#include "modules/files/take_message.h"

void take_keeper::mark(ending how, const char* lead) {
    record_ = record{how, lead ? lead : ""};
    waiting_.store(true, std::memory_order_release);
}

void take_keeper::hand_over(ending how, const char* lead) {
    mark(how, lead);
    KvAudioMaster* master = recorder_.master();
    engine_application* app = master ? master->application() : nullptr;
    if (app) app->post_gui_refresh(this);
}

void take_keeper::keep_now(ending how, const char* lead) {
    mark(how, lead);
    keep();
}

void take_keeper::keep() {
    if (!waiting_.exchange(false, std::memory_order_acq_rel)) return;
    const record r = record_;
    if (r.how == ending::unfinished)
        file_.KeepUnfinished();
    else
        file_.KeepMissed();
    const std::string message = take_missed_message(file_, r.lead);
    if (!message.empty()) recorder_.report_error(message);
}
