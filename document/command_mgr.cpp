/*
 * Keeps a bounded undo history, newest first, with a cursor on the checkpoint that matches the
 * document. Commands run before their checkpoint is taken, so each one holds the state after its
 * edit. Undo moves the cursor to higher indexes and redo to lower ones.
 */
#include "document/command_mgr.h"

#include <cstddef>

#include "document/doc_ob.h"

CommandMgr::CommandMgr(UndoHost* app, bool enabled) : enabled_(enabled ? 1 : 0), app_(app) {}

void CommandMgr::TakeCheckpoint(const std::string& undo_name) {
    if (!enabled_ || !app_) return;
    CKelvortanDocBase* document = app_->UndoDocument();
    if (!document) return;
    // The checkpoints newer than the current one go first.
    const size_t newer = cursor_ >= 0 ? static_cast<size_t>(cursor_) : checkpoints_.size();
    // With five checkpoints and the cursor at 2, entries 0 and 1 go and the current one becomes
    // index 0. The new one then goes in front, making four.
    checkpoints_.erase(checkpoints_.begin(), checkpoints_.begin() + static_cast<std::ptrdiff_t>(newer));
    // Set before the snapshot, which may throw, so the cursor stays valid for the shortened list.
    cursor_ = checkpoints_.empty() ? -1 : 0;
    auto made = std::make_unique<Checkpoint>(document, undo_name);
    checkpoints_.insert(checkpoints_.begin(), std::move(made));
    cursor_ = 0;
    if (checkpoints_.size() > kMaxCheckpoints) checkpoints_.pop_back();
    UpdateMenuTexts();
}

void CommandMgr::DoCommand(CDocOb* object, int32_t command, int32_t, const std::string& undo_name) {
    object->OnCommand(command);
    if (!undo_name.empty()) TakeCheckpoint(undo_name);
}

void CommandMgr::step_to(int32_t index) {
    // Without this, Undo with no current checkpoint would ask for index 0.
    if (cursor_ < 0) return;
    if (index >= 0 && static_cast<size_t>(index) < checkpoints_.size()) {
        const bool running = app_ && app_->IsEngineRunning();
        if (running) app_->StopSound();
        // The sound comes back however the restore ends.
        struct Restart {
            UndoHost* app;
            bool running;
            ~Restart() {
                if (running) app->RestartSound();
            }
        } restart{app_, running};
        // The cursor moves only on success. Steps past either end skip the restore and just
        // refresh the texts.
        if (checkpoints_[static_cast<size_t>(index)]->Restore()) cursor_ = index;
    }
    UpdateMenuTexts();
}

void CommandMgr::Undo() { step_to(cursor_ + 1); }

void CommandMgr::Redo() { step_to(cursor_ - 1); }

void CommandMgr::Reset() {
    checkpoints_.clear();
    cursor_ = -1;
    if (app_)
        if (CKelvortanDocBase* document = app_->UndoDocument()) {
            checkpoints_.push_back(std::make_unique<Checkpoint>(document, std::string()));
            cursor_ = 0;
        }
    UpdateMenuTexts();
}

void CommandMgr::UpdateMenuTexts() {
    const Checkpoint* now = current();
    undo_text_ = "Undo " + (now ? now->name() : std::string());
    // After edits A and B and one undo, the cursor is at A, giving "Undo A" and "Redo B".
    redo_text_ = cursor_ > 0 ? "Redo " + checkpoints_[static_cast<size_t>(cursor_ - 1)]->name() : "Redo";
    if (app_) app_->SetUndoMenuTexts(undo_text_, redo_text_);
}
