#include "hosting/vst_wrapper_list.h"

#include <cassert>
#include <thread>

#include "hosting/vst_wrapper.h"
#include "platform/vst2/vst2_effect.h"

VST_Wrapper_List& vst_wrapper_list() {
    static auto* list = new VST_Wrapper_List();
    return *list;
}

VST_Wrapper_List::entry VST_Wrapper_List::read(const slot& s) {
    for (;;) {
        const uint32_t before = s.version.load();
        if (before & 1) {
            std::this_thread::yield();
            continue;
        }
        const entry e{s.wrapper.load(), s.effect.load(), s.order.load()};
        if (s.version.load() == before) return e;
    }
}

void VST_Wrapper_List::write(slot& s, VST_Wrapper* w, const AEffect* effect, uint64_t order) {
    s.version.fetch_add(1);
    s.wrapper.store(w);
    s.effect.store(effect);
    s.order.store(order);
    s.version.fetch_add(1);
}

VST_Wrapper_List::slot* VST_Wrapper_List::slot_of(const VST_Wrapper* w) {
    slot* found = nullptr;
    uint64_t first = 0;
    for (block* b = &first_; b; b = b->next.load())
        for (slot& s : b->slots)
            if (s.wrapper.load() == w && (!found || s.order.load() < first)) {
                found = &s;
                first = s.order.load();
            }
    return found;
}

void VST_Wrapper_List::append(VST_Wrapper* w) {
    assert(!w->inEngine());
    std::lock_guard<std::mutex> lock(mutex_);
    block* b = &first_;
    for (;;) {
        for (slot& s : b->slots)
            if (!s.wrapper.load()) {
                write(s, w, nullptr, next_order_++);
                return;
            }
        block* next = b->next.load();
        if (!next) {
            next = new block();
            b->next.store(next);
        }
        b = next;
    }
}

void VST_Wrapper_List::set_effect(VST_Wrapper* w, AEffect* effect) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot* s = slot_of(w)) write(*s, w, effect, s->order.load());
}

void VST_Wrapper_List::remove(VST_Wrapper* w) {
    assert(!w->inEngine());
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot* s = slot_of(w)) write(*s, nullptr, nullptr, 0);
}

bool VST_Wrapper_List::contains(const VST_Wrapper* w) {
    std::lock_guard<std::mutex> lock(mutex_);
    return slot_of(w) != nullptr;
}

int VST_Wrapper_List::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (block* b = &first_; b; b = b->next.load())
        for (slot& s : b->slots) n += s.wrapper.load() ? 1 : 0;
    return n;
}

VST_Wrapper* VST_Wrapper_List::find(const AEffect* effect, bool or_loading) const {
    entry owner{nullptr, nullptr, 0}, loading{nullptr, nullptr, 0};
    for (const block* b = &first_; b; b = b->next.load())
        for (const slot& s : b->slots) {
            const entry e = read(s);
            if (!e.wrapper) continue;
            entry& best = e.effect ? owner : loading;
            if (e.effect && e.effect != effect) continue;
            if (!best.wrapper || e.order < best.order) best = e;
        }
    if (effect && owner.wrapper) return owner.wrapper;
    return or_loading ? loading.wrapper : nullptr;
}

intptr_t VST_Wrapper_List::dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) {
    VST_Wrapper* w = find(effect, true);
    return w ? w->audioMasterDispatch(opcode, index, value, ptr, opt) : 0;
}
