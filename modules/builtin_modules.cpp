// The built-in module types: one row a type, in legacy-number order. The
// legacy number is the one old documents name the type by ("BI<n>"); the
// type name is the one documents store. A type whose classes exist adds its
// row here and its pin snapshot to tests/document/module_pins.txt:
//   {12, "SV Filter", 0x100, document_of<CUG>, engine_of<ug_filter_sv>},
// Rows with text ids give the string-table ids of the display name and the
// category: {2, "ADSR", 0x100, document_of<CUG>, engine_of<ug_adsr>, 32821, 32820}.
#include "document/cug.h"
#include "document/module_registry.h"

namespace {

constexpr BuiltInModuleRow kRows[] = {
    {10, "", 0, document_of<CUG>, nullptr},
    {42, "Line", 0x108, document_of<CUG>, nullptr},
    {43, "Group", 0x88, document_of<CUG>, nullptr},
    {88, "", 0, document_of<CUG>, nullptr},  // a second empty name: dropped without a message
};

}  // namespace

std::span<const BuiltInModuleRow> builtin_module_table() { return kRows; }
