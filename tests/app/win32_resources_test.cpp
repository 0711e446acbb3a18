// The platform layer on real resources: the test program and the test
// library both hold the scrambled test patch as resource 165 "KV1".
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <fstream>

#include "document/patch_source.h"
#include "platform/plugin_module.h"
#include "plugin/plugin_library.h"
#include "tests/support/resource_patch.h"
#include "tests/support/resource_scrambler.h"
#include "tests/support/temp_folder.h"

namespace win32_resources_test {

namespace {
std::string folder_of(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string test_library_path() { return folder_of(platform_plugin_module().FilePath()) + "kv patch library.dll"; }

bool library_code_ran() { return GetEnvironmentVariableA("KV_PATCH_LIBRARY_RAN", nullptr, 0) != 0; }
}  // namespace

TEST(Win32PluginModule, OwnFileResourceAndStrings) {
    PluginModule& module = platform_plugin_module();
    const std::string path = module.FilePath();
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    EXPECT_EQ(module.ResourceBytes(kPatchResourceId, kPatchResourceType), scrambled(resource_test_patch()));
    EXPECT_FALSE(module.ResourceBytes(166, kPatchResourceType));
    EXPECT_FALSE(module.ResourceBytes(kPatchResourceId, "KV2"));

    EXPECT_EQ(load_resource_string(kTestStringId), kTestString);
    std::string digits;
    for (int i = 0; i < 12; ++i) digits += "0123456789";
    EXPECT_EQ(load_resource_string(kLongTestStringId), digits.substr(0, 99)) << "at most 99 characters";
    EXPECT_EQ(load_resource_string(kLongTestStringId).size(), 99u);
    EXPECT_EQ(load_resource_string(519), "");

    std::string upper = folder_of(path);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(get_plugin_folder(), upper);
}

TEST(Win32PluginModule, EmbeddedPatchFromTheOwnResource) {
    const PatchBytes patch = load_embedded_patch_bytes(platform_plugin_module().FilePath(), platform_plugin_module());
    ASSERT_TRUE(patch.found);
    EXPECT_EQ(patch.bytes, resource_test_patch()) << "unscrambled";
    EXPECT_EQ(patch.source, "");
}

TEST(Win32PluginModule, AnotherLibraryIsReadAsData) {
    ASSERT_FALSE(library_code_ran());
    const std::string library = test_library_path();
    ASSERT_TRUE(std::ifstream(library).good()) << library;
    const PatchBytes patch = read_library_patch_bytes(library, platform_plugin_module());
    ASSERT_TRUE(patch.found);
    EXPECT_EQ(patch.bytes, resource_test_patch());
    EXPECT_FALSE(library_code_ran()) << "opened as a data file, none of its code runs";
    EXPECT_EQ(GetModuleHandleA("kv patch library.dll"), nullptr) << "and released again";

    // The mark does show a real load.
    HMODULE loaded = LoadLibraryA(library.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(library_code_ran());
    FreeLibrary(loaded);
    SetEnvironmentVariableA("KV_PATCH_LIBRARY_RAN", nullptr);

    TempFolder dir;
    const std::string not_a_library = dir.slash() + "text.dll";
    std::ofstream(not_a_library) << "not a library";
    for (const std::string& path : {std::string("C:\\nowhere\\kv patch library.dll"), not_a_library})
        EXPECT_FALSE(read_library_patch_bytes(path, platform_plugin_module()).found) << path;
}

}  // namespace win32_resources_test
