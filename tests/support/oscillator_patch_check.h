#pragma once
// What a loaded oscillator patch document must hold: the header the writer
// gave it and the tree "Main" > "Synth" > "Oscillator" wired into the IO
// module. Shared by the native and the Windows checks, so both loads are
// held to the same expectations.
#include <string>
#include <vector>

class CKelvortanDocBase;

// Every difference found, one line each; empty when the document matches.
std::vector<std::string> oscillator_document_mismatches(CKelvortanDocBase& doc);
