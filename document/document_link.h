#pragma once
// What document objects ask of the patch document that owns them and, through
// it, of the application. The patch document implements DocumentLink; the
// application object implements ApplicationLink.
#include <cstdint>
#include <functional>
#include <string>

#include "common/geometry.h"

class CDocOb;
class CommandMgr;
class FileServices;

class ApplicationLink {
public:
    virtual ~ApplicationLink() = default;
    // Shows a topic of the help file ("Modules.htm#mod_...").
    virtual void ShowHelpTopic(const std::string& anchor) = 0;
    // Puts the object on the idle-refresh list: on the GUI thread its
    // OnIdleRefresh runs at once and it stays listed only when that answers
    // true; from another thread it is listed for the next idle pass.
    virtual void RequestRefresh(CDocOb* object) = 0;
    virtual void CancelRefresh(CDocOb* object) = 0;
    // Sound control around changes of the patch's structure: a new wire is
    // made with the sound stopped; a module that is disabled or enabled
    // leaves or rejoins the engine by a restart.
    virtual bool IsEngineRunning() { return false; }
    virtual void StopSound() {}
    virtual void RestartSound() {}
    // The grid the panel's visuals snap to: 8 while snapping is on, else 1.
    virtual int32_t GetGridSize() const { return 1; }
    virtual bool GetSnap() const { return false; }
    virtual void SetSnap(bool on) {}
    // The largest size a scrolled panel asks for.
    virtual KvSize GetMaxViewSize() { return {1000, 1000}; }
    // The undo manager the views run their menu commands through, or null.
    virtual CommandMgr* GetCommandManager() { return nullptr; }
    // The window that owns the dialogs a document opens (the open editor's
    // view), or null while there is none.
    virtual void* DialogOwnerWindow() { return nullptr; }
    // The file services of the application, or null.
    virtual FileServices* Files() { return nullptr; }
    // Whether the caller runs on the application's GUI thread: the thread
    // of its editor and of the host's GUI calls, where windows may open and
    // wait for the user. An application without threads of its own: always.
    virtual bool OnGuiThread() const { return true; }
    // Runs a transfer of a module's programs (a program or bank file read or
    // written, programs copied). The plug-in brings the values its host set
    // into the document first; a transfer that reads (`reads`) replaces
    // them.
    virtual void TransferPrograms(bool reads, const std::function<void()>& transfer) { transfer(); }
};

class DocumentLink {
public:
    virtual ~DocumentLink() = default;
    virtual void SetModified(bool modified) = 0;
    // The document's own notification (code 18: an object was destroyed).
    virtual void Notify(int32_t code, CDocOb* object) = 0;
    // Opens a window of that view kind on the object (position -1: default).
    virtual void OpenWindow(CDocOb* object, int32_t view_kind, const std::string& title, int32_t position) = 0;
    // The application the document belongs to, or null.
    virtual ApplicationLink* Application() = 0;
};
