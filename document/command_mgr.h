#pragma once
// The undo manager: runs commands on document objects and visuals and, after
// an edit that has an undo name, takes a whole-patch checkpoint. Undo and
// redo put the previous or next checkpoint back. Document objects only read,
// so taking a checkpoint fails with the archive's write-only error; the
// plug-in keeps its manager disabled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/checkpoint.h"

class CDocOb;
class CKelvortanDocBase;

// What the manager asks of the application that owns it.
class UndoHost {
public:
    virtual ~UndoHost() = default;
    // The application's document, or null.
    virtual CKelvortanDocBase* UndoDocument() = 0;
    virtual bool IsEngineRunning() { return false; }
    virtual void StopSound() {}
    virtual void RestartSound() {}
    // An application with a main window sets the texts of its Edit menu's
    // undo and redo items (kUndoMenuId, kRedoMenuId); the plug-in has none.
    virtual void SetUndoMenuTexts(const std::string& undo_text, const std::string& redo_text) {}
};

class CommandMgr {
public:
    static constexpr size_t kMaxCheckpoints = 20;
    static constexpr int32_t kUndoMenuId = 57643;
    static constexpr int32_t kRedoMenuId = 57644;

    explicit CommandMgr(UndoHost* app, bool enabled = true);
    virtual ~CommandMgr() = default;
    CommandMgr(const CommandMgr&) = delete;
    CommandMgr& operator=(const CommandMgr&) = delete;

    // When enabled: drops the checkpoints newer than the current one, then
    // snapshots the document under the name. A failed snapshot (the archive
    // error) leaves this method with the newer checkpoints already gone.
    void TakeCheckpoint(const std::string& undo_name);
    // The object's command, then a checkpoint when the undo name is not
    // empty. Document commands take no argument; `argument` is unused.
    void DoCommand(CDocOb* object, int32_t command, int32_t argument, const std::string& undo_name);
    // The visual's OnCommand (id, x, y), then a checkpoint when the undo
    // name is not empty.
    template <class Visual>
    void DoVisualCommand(Visual* visual, int32_t command_id, const std::string& undo_name, int32_t x, int32_t y) {
        visual->OnCommand(command_id, x, y);
        if (!undo_name.empty()) TakeCheckpoint(undo_name);
    }
    // Restore the older (undo) or newer (redo) checkpoint, with the sound
    // stopped around it. A restore that fails leaves the current one.
    void Undo();
    void Redo();
    // Drops every checkpoint and takes a first, unnamed one.
    void Reset();
    void UpdateMenuTexts();

    bool enabled() const { return enabled_ != 0; }
    size_t checkpoint_count() const { return checkpoints_.size(); }
    // The current checkpoint, or null.
    const Checkpoint* current() const {
        return cursor_ >= 0 ? checkpoints_[static_cast<size_t>(cursor_)].get() : nullptr;
    }
    const std::string& undo_text() const { return undo_text_; }
    const std::string& redo_text() const { return redo_text_; }

private:
    void step_to(int32_t index);

    int32_t enabled_;
    UndoHost* app_;  // not owned
    std::vector<std::unique_ptr<Checkpoint>> checkpoints_;  // newest first
    int32_t cursor_ = -1;  // index of the current checkpoint; -1 none
    std::string undo_text_;
    std::string redo_text_;
};
