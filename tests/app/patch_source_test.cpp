#include "document/patch_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "common/paths.h"
#include "tests/app/app_fakes.h"
#include "tests/support/resource_patch.h"
#include "tests/support/resource_scrambler.h"
#include "tests/support/temp_folder.h"

namespace patch_source_test {

namespace {
std::vector<uint8_t> unscrambled(std::vector<uint8_t> bytes) {
    unscramble_resource(bytes.data(), bytes.size());
    return bytes;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(host_path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(UnscrambleResource, VisitsAndSkipsByTheStoredBit) {
    constexpr uint8_t k = kPatchScrambleKey;
    struct Case {
        std::vector<uint8_t> stored, plain;
    } cases[] = {
        {{}, {}},
        {{0x01}, {uint8_t(0x01 ^ k)}},                       // a single byte is visited
        {{0x02}, {uint8_t(0x02 ^ k)}},
        {{0x01, 0xAA, 0xBB, 0x02}, {uint8_t(0x01 ^ k), 0xAA, 0xBB, uint8_t(0x02 ^ k)}},  // odd: skip two
        {{0x02, 0x04, 0x03, 0xAA}, {uint8_t(0x02 ^ k), uint8_t(0x04 ^ k), uint8_t(0x03 ^ k), 0xAA}},
        {{0x10, 0xFF, 0x11}, {uint8_t(0x10 ^ k), uint8_t(0xFF ^ k), 0x11}},  // a step past the end ends the walk
    };
    for (const Case& c : cases) EXPECT_EQ(unscrambled(c.stored), c.plain);
}

TEST(UnscrambleResource, UndoesTheScrambler) {
    std::vector<uint8_t> every_byte(256);
    for (size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<uint8_t>(i);
    std::vector<std::vector<uint8_t>> inputs = {{}, every_byte, resource_test_patch()};
    std::mt19937 random(7);
    for (size_t n = 1; n <= 40; ++n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(random());
        inputs.push_back(v);
    }
    for (const auto& plain : inputs) {
        const auto stored = scrambled(plain);
        if (!plain.empty()) {
            EXPECT_NE(stored, plain);
        }
        EXPECT_EQ(unscrambled(stored), plain) << plain.size();
    }
}

TEST(EmbeddedPatchBytes, ResourceFirstUnscrambled) {
    TempFolder dir;
    FakePluginModule module;
    module.path = dir.slash() + "My Synth.dll";
    module.resource = scrambled(resource_test_patch());
    write_file(dir.slash() + "My Synth.dat", {1, 2, 3});
    const PatchBytes patch = load_embedded_patch_bytes(module.path, module);
    ASSERT_TRUE(patch.found);
    EXPECT_EQ(patch.bytes, resource_test_patch());
    EXPECT_EQ(patch.source, "");
    EXPECT_EQ(patch.error, "");
}

TEST(EmbeddedPatchBytes, DataFileBesideTheLibraryIsPlain) {
    TempFolder dir;
    FakePluginModule module;
    module.path = dir.slash() + "My Synth.dll";
    const std::string data = dir.slash() + "My Synth.dat";
    write_file(data, resource_test_patch());
    PatchBytes patch = load_embedded_patch_bytes(module.path, module);
    ASSERT_TRUE(patch.found);
    EXPECT_EQ(patch.bytes, resource_test_patch()) << "read as it is, not unscrambled";
    EXPECT_EQ(patch.source, data);

    write_file(data, {});
    patch = load_embedded_patch_bytes(module.path, module);
    EXPECT_TRUE(patch.found);
    EXPECT_TRUE(patch.bytes.empty()) << "an empty file is found; the reader reports it";
}

TEST(EmbeddedPatchBytes, MissingDataFileMessage) {
    TempFolder dir;
    FakePluginModule module;
    struct Case {
        std::string plugin, message;
    } cases[] = {
        {dir.slash() + "My Synth.dll",
         "My Synth: Can't find plugin data file. (" + dir.slash() + "My Synth.dat)"},
        {"C:\\nowhere\\v1.2\\Pad.dll", "Pad: Can't find plugin data file. (C:\\nowhere\\v1.2\\Pad.dat)"},
        {"C:\\nowhere\\v1.2\\Pad", "Pad: Can't find plugin data file. (C:\\nowhere\\v1.2\\Pad.dat)"},
    };
    for (const Case& c : cases) {
        const PatchBytes patch = load_embedded_patch_bytes(c.plugin, module);
        EXPECT_FALSE(patch.found);
        EXPECT_TRUE(patch.bytes.empty());
        EXPECT_EQ(patch.error, c.message);
    }
}

TEST(LibraryPatchBytes, ByFullPathUnscrambled) {
    FakePluginModule module;
    const std::string library = "C:\\Patches\\Other Synth.DLL";
    module.libraries[library] = scrambled(resource_test_patch());
    const PatchBytes patch = read_library_patch_bytes(library, module);
    ASSERT_TRUE(patch.found);
    EXPECT_EQ(patch.bytes, resource_test_patch());
    EXPECT_EQ(module.opened_libraries, std::vector<std::string>{library}) << "the full path, not the bare name";

    EXPECT_FALSE(read_library_patch_bytes("C:\\Patches\\missing.dll", module).found);
}

TEST(LibraryPatchBytes, LibraryNames) {
    struct Case {
        const char* name;
        bool library;
    } cases[] = {
        {"x.dll", true}, {"C:\\a\\X.DLL", true}, {"/a/b.Dll", true}, {"dll", true}, {"xdll", true},
        {"x.dat", false}, {"ll", false},         {"", false},        {"C:\\dll\\x.kv1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(names_patch_library(c.name), c.library) << c.name;
}

}  // namespace patch_source_test
