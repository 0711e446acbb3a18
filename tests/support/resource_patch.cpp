#include "tests/support/resource_patch.h"

#include "document/load_version.h"
#include "tools/writers/archive_builder.h"

std::vector<uint8_t> resource_test_patch() {
    ArchiveBuilder b;
    b.i32(kCurrentFileVersion);
    std::vector<uint8_t> every_byte(256);
    for (size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<uint8_t>(i);
    b.object("imbedded_file", 1);
    b.text("sample.wav").i32(static_cast<int32_t>(every_byte.size())).raw(every_byte);
    b.text("resource test patch");
    return b.bytes();
}
