#pragma once
// Processor features asked once by modules at open.

// True when the processor reports SSE (CPUID function 1, EDX bit 25).
bool cpu_has_sse();
