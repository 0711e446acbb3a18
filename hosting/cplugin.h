#pragma once
// The document of a module whose type comes from a module library. It
// stores the library's module id, finds the registry entry for it when the
// patch is read (or falls back to the "Plugin" placeholder, which keeps
// the stored pins and wires but makes no engine object), shows the
// library's description as its help and offers the "Reload DLL" event.
//
// Its pins follow its entry's pin definitions one for one, in index
// order: pins the library no longer declares (or declares as another kind)
// go with their wires, new ones come with their defaults. This happens
// after a patch is read and whenever the library is reloaded.
#include <cstdint>
#include <string>
#include <vector>

#include "document/cug.h"
#include "document/feature_relay.h"

class Module_Info_Plugin;

class CPlugin : public CUG {
    KV_DECLARE_SERIAL(CPlugin)
public:
    // With a registry entry (a library entry's document factory): the
    // module id is the entry's name. Without one (the archive): no id.
    explicit CPlugin(Module_Info* type = nullptr);
    ~CPlugin() override;
    static CDocOb* Create(Module_Info* type);

    // The module part, the module id, then SetModuleId. Pins are matched
    // to the entry's definitions in AfterLoad.
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;
    // The about box: the library's description, information icon.
    void ShowHelp() override;
    // The placeholder never makes an engine object.
    bool IsDisabled() override;
    // Feature 0: "Reload DLL".
    bool DescribeFeature(int number, feature_info& info) override;

    // Finds the entry of the id; a missing one gives the placeholder and the
    // message "Can't load KV Plugin. >" followed by the id.
    void SetModuleId(const std::string& id);
    const std::string& module_id() const { return id_; }
    // False for the placeholder.
    bool HasModuleDll();
    // Stops a running engine, reloads the library, restarts the engine and
    // tells the container code 14. Nothing for the placeholder.
    void OnReloadDll();

    // Pins to the entry's definitions (see above); nothing for the
    // placeholder.
    void MatchPinsToType();
    // The entry is going away.
    void ForgetModuleLibrary() { attached_ = nullptr; }

protected:
    bool ValidatesTypeWhileReading() const override { return false; }

private:
    struct pin_shape {
        int32_t direction;
        int32_t datatype;
        uint32_t flags;
        bool operator==(const pin_shape&) const = default;
    };
    void attach_to_type();
    void drop_wires_that_no_longer_fit();

    std::string id_;
    feature_event_cug reload_event_;
    Module_Info_Plugin* attached_ = nullptr;
    // The kinds of the definitions the pins were last matched to.
    std::vector<pin_shape> shape_;
};
