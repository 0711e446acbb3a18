/*
 * Keeps the children of all tabs in one list and shows one tab by filtering. CreateChildIterator
 * passes current_tab_ as the tag, so that value decides both which children a walk sees and which
 * tab a new child joins; -1 lifts the filter. Several methods therefore change current_tab_ before
 * calling shared code, and the order matters. The document's box holds the lasting record of which
 * object sits on which tab, and views are created from it on Open.
 */
#include "gui/widgets/tab_box_wnd.h"

#include <algorithm>
#include <vector>

#include "document/document_link.h"
#include "document/tab_box.h"
#include "gui/skins/scoped_skin_font.h"
#include "platform/dc.h"

// ---- tagged iterator ---------------------------------------------------------

void it_visual_ob_list_tagged::skip_forward() {
    while (at_ != list_.end() && !matches(*at_)) ++at_;
}

void it_visual_ob_list_tagged::First() {
    at_ = list_.begin();
    skip_forward();
}

void it_visual_ob_list_tagged::Next() {
    if (at_ == list_.end()) return;
    ++at_;
    skip_forward();
}

// The visual is handed back undeleted, and the iterator already stands on the next matching
// record, so a removal loop must not call Next as well.
CVisualOb* it_visual_ob_list_tagged::RemoveCurrent() {
    if (at_ == list_.end()) return nullptr;
    CVisualOb* v = at_->visual;
    at_ = list_.erase(at_);
    skip_forward();
    return v;
}

// The tag is ignored here, so a visual on a hidden tab is found too.
bool it_visual_ob_list_tagged::Find(CVisualOb* visual) {
    at_ = std::find_if(list_.begin(), list_.end(), [&](const tagged_visual& r) { return r.visual == visual; });
    return at_ != list_.end();
}

// Without a current record the visual goes to the front of the list, not the end.
void it_visual_ob_list_tagged::InsertBefore(CVisualOb* visual) {
    if (at_ == list_.end())
        list_.push_front({visual, tag_});
    else
        list_.insert(at_, {visual, tag_});
}

void it_visual_ob_list_tagged::Last() {
    at_ = list_.end();
    while (at_ != list_.begin()) {
        --at_;
        if (matches(*at_)) return;
    }
    at_ = list_.end();
}

// Stepping back past the first match leaves the iterator at end(), so IsDone ends a backward walk
// just as it does a forward one.
void it_visual_ob_list_tagged::Prev() {
    if (at_ == list_.end()) return;
    while (at_ != list_.begin()) {
        --at_;
        if (matches(*at_)) return;
    }
    at_ = list_.end();
}

// ---- the box -------------------------------------------------------------------

CTabBoxWnd::CTabBoxWnd(CTabBox* box) : box_(box) {
    SetFlags(VF_THICK_BORDER | VF_OWNED | 0x200 | VF_SELECTABLE, true);
    if (!box_) return;
    CVisualOb::SetRect(box_->GetRect(VIEW_PANEL));
    box_->AddListener(this);
    listening_ = true;
    CPaintObject::SetSelected(box_->IsSelected());
}

CTabBoxWnd::~CTabBoxWnd() {
    if (box_ && listening_) box_->RemoveListener(this);
    listening_ = false;
    // Close sets current_tab_ to -1, so child iterators created afterwards cover every tab and not
    // just the one last shown.
    Close();
    delete_owned_children();
    // Children that were not owned are only unlinked.
    children_.clear();
}

CDocOb* CTabBoxWnd::GetDocOb() { return box_; }

int32_t CTabBoxWnd::GetGridSize() {
    DocumentLink* doc = box_ ? box_->GetDocument() : nullptr;
    ApplicationLink* app = doc ? doc->Application() : nullptr;
    return app ? app->GetGridSize() : 1;
}

void CTabBoxWnd::SetRect(const KvRect& rect) {
    CPaintObject::SetRect(rect);
    if (box_) box_->SetRect(VIEW_PANEL, rect);
}

// The boxes are gathered before any of them acts, because TakeMembers removes children from the
// very list being walked.
void take_tab_box_members(CVisualOb& panel) {
    std::vector<CTabBoxWnd*> boxes;
    std::unique_ptr<it_visual_ob> it(panel.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
        if (auto* b = dynamic_cast<CTabBoxWnd*>(it->Current())) boxes.push_back(b);
    for (CTabBoxWnd* b : boxes) b->TakeMembers(panel);
}

void CTabBoxWnd::TakeMembers(CVisualOb& panel) {
    if (!box_) return;
    // Collected first: the panel's list is not changed while it is walked.
    std::vector<CVisualOb*> members;
    std::unique_ptr<it_visual_ob> it(panel.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        if (c != this && c->GetDocOb() && box_->FindTaggedObject(c->GetDocOb())) members.push_back(c);
    }
    // The iterator is released before the panel's list changes.
    it.reset();
    for (CVisualOb* c : members) {
        c->Close();
        panel.RemoveChild(c);
        if (c->HasFlag(VF_OWNED)) delete c;
    }
}

// Only objects without a view among the children of any tab get one, so opening again after a
// close adds no duplicates.
void CTabBoxWnd::add_member_views() {
    if (!box_) return;
    const int32_t view = GetViewId();
    for (const auto& record : box_->tagged_objects()) {
        const bool shown = std::any_of(children_.begin(), children_.end(),
                                       [&](const tagged_visual& r) { return r.visual->GetDocOb() == record->object; });
        if (shown || !record->object) continue;
        CVisualOb* v = record->object->CreateView(view);
        if (!v) continue;
        // Added through the base (the parent link), tagged with its tab.
        const int32_t shown_now = current_tab_;
        // AddChild inserts through the child iterator, which tags with current_tab_. The member is
        // switched to the record's tab for this one call and then put back, so the test below
        // again compares with the tab on show.
        current_tab_ = record->tab;
        AddChild(v);
        current_tab_ = shown_now;
        v->SetFlags(VF_AUTO_DETACH, false);
        if (record->tab == current_tab_) v->Open();
    }
}

void CTabBoxWnd::Open() {
    // Close left current_tab_ at -1; the remembered tab has to be back before the base class opens
    // children, or the filter would let all tabs through.
    current_tab_ = shown_tab_;
    CPaintObject::Open();
    add_member_views();
}

void CTabBoxWnd::Close() {
    // The test keeps a second Close from overwriting the remembered tab with -1.
    if (current_tab_ >= 0) shown_tab_ = current_tab_;
    current_tab_ = -1;
    CPaintObject::Close();
}

void CTabBoxWnd::SelectTab(int32_t tab) {
    if (tab == current_tab_) return;
    // The old tab's children must be closed before current_tab_ changes, since afterwards the
    // iterator no longer reaches them.
    for_each_child([](CVisualOb* c) { c->Close(); });
    current_tab_ = tab;
    shown_tab_ = tab;
    for_each_child([](CVisualOb* c) {
        if (!c->IsOpen()) c->Open();
    });
    InvalidateAll();
}

// Tabs lie side by side from x = 0, and a shared edge belongs to the left one. With widths 50 and
// 60, x = 50 gives tab 0, 51 to 110 give tab 1, and 111 gives -1.
int32_t CTabBoxWnd::TabAt(int32_t x, int32_t y) {
    if (!box_ || y >= kTabRowHeight) return -1;
    int32_t left = 0;
    const auto& tabs = box_->tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const int32_t right = left + tabs[i].width;
        if (x >= left && x <= right) return static_cast<int32_t>(i);
        left = right;
    }
    return -1;
}

void CTabBoxWnd::HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    const int32_t tab = TabAt(x, y);
    if (tab >= 0) {
        SelectTab(tab);
        return;
    }
    CPaintObject::HandleLButtonDown(flags, x, y);
}

// Takes the selected children of the source that lie wholly inside this box; one that overlaps the
// border stays where it is.
void CTabBoxWnd::AcceptDrop(CVisualOb* source) {
    if (!source || source == this || !box_) return;
    const KvRect mine = GetRect();
    std::vector<CVisualOb*> taken;
    std::unique_ptr<it_visual_ob> it(source->CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        const KvRect r = c->GetRect();
        if (c != this && c->IsSelected() && r.left >= mine.left && r.top >= mine.top && r.right <= mine.right &&
            r.bottom <= mine.bottom)
            taken.push_back(c);
    }
    it.reset();
    for (CVisualOb* c : taken) {
        source->RemoveChild(c);
        c->Close();
        if (c->GetDocOb()) box_->AddTaggedObject(c->GetDocOb(), current_tab_);
        AddChild(c);
        // The child's position becomes relative to the box: with the box at 100,50, a child at
        // 120,80 moves to 20,30. release_to_parent adds the same offset back.
        c->OffsetBy(-mine.left, -mine.top);
        c->Open();
    }
}

void CTabBoxWnd::DropSelectionAt(KvPoint point) {
    if (GetClientRect().Contains(point)) return;
    release_to_parent(true);
}

void CTabBoxWnd::release_to_parent(bool selected_only) {
    CVisualOb* parent = GetParent();
    if (!parent) return;
    const KvRect mine = GetRect();
    std::vector<CVisualOb*> moved;
    for_each_child([&](CVisualOb* c) {
        if (!selected_only || c->IsSelected()) moved.push_back(c);
    });
    for (CVisualOb* c : moved) {
        // When the box dissolves, its children arrive in the parent unselected; a drop outside
        // keeps the selection.
        if (!selected_only) c->SetSelected(false);
        c->Close();
        RemoveChild(c);
        parent->AddChild(c);
        if (box_ && c->GetDocOb()) box_->RemoveTaggedObject(c->GetDocOb());
        c->OffsetBy(mine.left, mine.top);
        c->Open();
    }
}

void CTabBoxWnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    if (box_ && source == static_cast<Notifier*>(box_)) {
        if (code == NC_TABBOX_DELETED) {
            // With the filter lifted, the release reaches the children of hidden tabs as well.
            current_tab_ = -1;
            release_to_parent(false);
            return;
        }
        if (code == NC_GOING_AWAY) {
            // Clearing both members keeps the destructor from calling RemoveListener on a box that
            // is going away.
            listening_ = false;
            box_ = nullptr;
            return;
        }
    }
    CPaintObject::Notify(source, code, arg);
}

void CTabBoxWnd::DrawSelf(CDC& dc) {
    if (!box_) return;
    ScopedSkinFont font(GetSkin(), dc, "tabbox", 0);
    dc.SetBkMode(KV_TRANSPARENT);
    int32_t x = 0;
    const auto& tabs = box_->tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        dc.SetTextColor(static_cast<int32_t>(i) == current_tab_ ? 0xF0F0F0u : 0x00F000u);
        dc.TextAt(x, 1, tabs[i].text);
        // The names advance by the same widths that TabAt adds up; a change to one must be made in
        // the other, or clicks miss the drawn tabs.
        x += tabs[i].width;
    }
    font.Restore();
}
