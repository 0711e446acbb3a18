#pragma once
// The panel view of a "Tabbed Box": a row of tab names, and the panel
// objects of the current tab. The box's children carry the tab they belong
// to; its child iterator shows only the current tab, so painting, hit tests
// and insertion see that tab alone.
#include <list>

#include "gui/paint_object.h"

class CTabBox;

struct tagged_visual {
    CVisualOb* visual = nullptr;
    int32_t tab = 0;
};
using TaggedVisualList = std::list<tagged_visual>;

// Walks the records of one tab (tag -1: all); insertions carry the tag.
class it_visual_ob_list_tagged : public it_visual_ob {
public:
    it_visual_ob_list_tagged(TaggedVisualList& list, int32_t tag) : list_(list), at_(list.end()), tag_(tag) {}
    void First() override;
    void Next() override;
    bool IsDone() override { return at_ == list_.end(); }
    CVisualOb* Current() override { return at_ == list_.end() ? nullptr : at_->visual; }
    CVisualOb* RemoveCurrent() override;
    bool Find(CVisualOb* visual) override;
    void AddHead(CVisualOb* visual) override { list_.push_front({visual, tag_}); }
    void AddTail(CVisualOb* visual) override { list_.push_back({visual, tag_}); }
    void InsertBefore(CVisualOb* visual) override;
    void Last() override;
    void Prev() override;

private:
    bool matches(const tagged_visual& r) const { return tag_ < 0 || r.tab == tag_; }
    void skip_forward();

    TaggedVisualList& list_;
    TaggedVisualList::iterator at_;
    int32_t tag_;
};

class CTabBoxWnd : public CPaintObject {
public:
    static constexpr int32_t kTabRowHeight = 20;

    explicit CTabBoxWnd(CTabBox* box);
    ~CTabBoxWnd() override;

    CDocOb* GetDocOb() override;
    int32_t GetGridSize() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list_tagged(children_, current_tab_); }
    void SetRect(const KvRect& rect) override;
    void Open() override;
    void Close() override;
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
    void AcceptDrop(CVisualOb* source) override;
    void DropSelectionAt(KvPoint point) override;
    void DrawSelf(CDC& dc) override;

    // Takes its members out of the panel they were built into: their
    // visuals there are unlinked (owned ones deleted), and this box shows
    // them on their tabs instead. Called when the panel is built, before
    // it opens.
    void TakeMembers(CVisualOb& panel);
    void SelectTab(int32_t tab);
    // The tab under a point of the tab row, or -1.
    int32_t TabAt(int32_t x, int32_t y);

    int32_t current_tab() const { return current_tab_; }
    CTabBox* tab_box() const { return box_; }
    const TaggedVisualList& children() const { return children_; }

private:
    void add_member_views();
    // Every child out of the box into the parent, back in the parent's
    // coordinates (the box dissolved, or a drop outside it).
    void release_to_parent(bool selected_only);

    int32_t current_tab_ = 0;
    int32_t shown_tab_ = 0;  // the tab to show again after a close
    CTabBox* box_;
    TaggedVisualList children_;
    bool listening_ = false;
};

// Lets every tabbed box among the panel's children take its members.
void take_tab_box_members(CVisualOb& panel);
