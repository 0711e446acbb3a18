// The document of a module-library module: made from its registry entry,
// the "Plugin" placeholder for a missing library, the about box, the
// "Reload DLL" feature, and pins matched to a library that declares other
// pins (wires on pins that are gone or of another kind go with them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/feature.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/module_type_resolver.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "hosting/cplugin.h"
#include "hosting/module_info_plugin.h"
#include "hosting/module_library_loader.h"
#include "hosting/ug_plugin.h"
#include "modules/dsp/ug_math_base.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/support/test_libraries.h"

namespace cplugin_test {

namespace {

const BuiltInModuleRow kRows[] = {
    {3, "Container", 0x103, &CContainer::Create, nullptr},
    {4, "IO Mod", 0x106, document_of<CUG>, nullptr},
    {11, "Level Adj", 0x100, document_of<CUG>, engine_of<ug_multiplier>},
    {113, "Plugin", 0x100, document_of<CUG>, &ug_plugin::registry_create, 513, 32829},
};

// A registry of a few types and the gain library, answering while the
// documents are made and read.
struct LibraryTypes {
    LibraryTypes() : registry(kRows) {
        registry.SetModuleLibraryLoader(&module_library_loader());
        gain = dynamic_cast<Module_Info_Plugin*>(register_test_library(registry, kGainLibrary, "Test Gain"));
        set_module_type_resolver(&registry);
    }
    ~LibraryTypes() { set_module_type_resolver(nullptr); }
    CPlugin* make_gain() { return dynamic_cast<CPlugin*>(registry.CreateModule("Test Gain")); }

    ModuleRegistry registry;
    Module_Info_Plugin* gain = nullptr;
};

std::vector<std::string> pin_names(CUG& m) {
    std::vector<std::string> names;
    for (CPlug2* p : m.pins()) names.push_back(p->GetName());
    return names;
}

}  // namespace

TEST(ModuleLibraryDocument, MadeFromItsEntryWithOnePinPerDefinitionAndTheReloadFeature) {
    RecordedBoxes boxes;
    LibraryTypes types;
    ASSERT_TRUE(types.gain);
    std::unique_ptr<CPlugin> doc(types.make_gain());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->module_id(), "Test Gain");
    EXPECT_TRUE(doc->HasModuleDll());
    EXPECT_FALSE(doc->IsDisabled());
    EXPECT_EQ(pin_names(*doc), (std::vector<std::string>{"Signal In", "Gain", "Signal Out", "Spare Out"}));
    EXPECT_EQ(doc->PlugAt(1)->GetValueText(), "1");

    feature_info info;
    ASSERT_TRUE(doc->DescribeFeature(0, info));
    EXPECT_EQ(info.name, "Reload DLL");
    EXPECT_EQ(info.datatype, DT_BOOL);
    EXPECT_EQ(info.text, "");
    EXPECT_TRUE(dynamic_cast<generic_event*>(info.feature));
    feature_info none;
    EXPECT_FALSE(doc->DescribeFeature(1, none));

    doc->OnCommand(CMD_HELP);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Test Gain: input x gain.");
    EXPECT_EQ(boxes.icons[0], MessageIcon::information);
}

TEST(ModuleLibraryDocument, AMissingLibraryGivesThePlaceholderWithOneMessage) {
    RecordedBoxes boxes;
    LibraryTypes types;
    std::unique_ptr<CPlugin> doc(types.make_gain());
    doc->SetModuleId("Missing Gain");
    ASSERT_EQ(boxes.texts, std::vector<std::string>{"Can't load KV Plugin. >Missing Gain"});
    EXPECT_EQ(doc->GetType(), types.registry.FindModule("Plugin"));
    EXPECT_EQ(doc->module_id(), "Missing Gain");
    EXPECT_FALSE(doc->HasModuleDll());
    EXPECT_TRUE(doc->IsDisabled());
    EXPECT_EQ(doc->CreateEngineObject(), nullptr) << "the placeholder makes no engine object";
    EXPECT_EQ(doc->PlugCount(), 4) << "its pins stay";
    EXPECT_EQ(doc->PlugAt(0)->GetDirection(), DR_CONTAINER_IO) << "as the placeholder's pins";
    // Reloading the placeholder does nothing.
    boxes.clear();
    doc->OnReloadDll();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(doc->GetType(), types.registry.FindModule("Plugin"));
    // The about box names the library it stands in for.
    doc->ShowHelp();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Can't load KV Plugin. >Missing Gain");
    // An empty id is no library either.
    boxes.clear();
    doc->SetModuleId("");
    EXPECT_EQ(doc->GetType(), types.registry.FindModule("Plugin"));
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// Matched to a build that declares other pins: kept pins keep their wires
// and values, a pin of another kind is made again (its wires go), a pin
// that is gone goes with its wires, a new one comes with its default.
TEST(ModuleLibraryDocument, PinsFollowABuildThatDeclaresOtherPins) {
    RecordedBoxes boxes;
    LibraryTypes types;
    Module_Info_Plugin second(test_library_path(kGainSecondBuild), "test_gain_second", "", 0x100, "", -1);
    ASSERT_TRUE(second.described());
    std::unique_ptr<CContainer> box(static_cast<CContainer*>(types.registry.CreateModule("Container")));
    CPlugin* doc = types.make_gain();
    auto* source = static_cast<CUG*>(types.registry.CreateModule("Level Adj"));
    auto* sink = static_cast<CUG*>(types.registry.CreateModule("Level Adj"));
    ASSERT_TRUE(box->AddChild(doc) && box->AddChild(source) && box->AddChild(sink));
    ASSERT_TRUE(source->FindPlug("Output")->ConnectPins(doc->FindPlug("Signal In")));
    ASSERT_TRUE(doc->FindPlug("Signal Out")->ConnectPins(sink->FindPlug("Input 1")));
    ASSERT_TRUE(doc->FindPlug("Spare Out")->ConnectPins(sink->FindPlug("Input 2")));
    doc->FindPlug("Gain")->SetValueText("0.3");
    CPlug2* kept_in = doc->FindPlug("Signal In");

    doc->SetType(&second);
    doc->MatchPinsToType();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(pin_names(*doc),
              (std::vector<std::string>{"Signal In", "Gain", "Signal Out", "Offset", "Inverted Out"}));
    for (int i = 0; i < doc->PlugCount(); ++i) EXPECT_EQ(doc->PlugAt(i)->pin_index(), i);
    EXPECT_EQ(doc->FindPlug("Signal In"), kept_in) << "the same pin, its wire kept";
    EXPECT_EQ(kept_in->wires().size(), 1u);
    EXPECT_EQ(doc->FindPlug("Signal Out")->wires().size(), 1u);
    EXPECT_EQ(doc->FindPlug("Gain")->GetValueText(), "0.3");
    EXPECT_TRUE(doc->FindPlug("Offset")->wires().empty()) << "made again as a setting";
    EXPECT_EQ(doc->FindPlug("Offset")->GetValueText(), "0.25");
    EXPECT_TRUE(sink->FindPlug("Input 2")->wires().empty());

    // Back to the first build: the new pins go again, with no wire left
    // that joins pins that do not fit.
    ASSERT_TRUE(doc->FindPlug("Inverted Out")->ConnectPins(sink->FindPlug("Input 2")));
    doc->SetType(types.gain);
    doc->MatchPinsToType();
    EXPECT_EQ(pin_names(*doc), (std::vector<std::string>{"Signal In", "Gain", "Signal Out", "Spare Out"}));
    EXPECT_TRUE(sink->FindPlug("Input 2")->wires().empty());
    int wires = 0;
    for (CDocOb* child : box->children()) wires += dynamic_cast<CLine2*>(child) ? 1 : 0;
    EXPECT_EQ(wires, 2);
    doc->SetType(types.gain);
}

}  // namespace cplugin_test
