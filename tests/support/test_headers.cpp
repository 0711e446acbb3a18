// The unit that compiles the test programs' precompiled header
// (tests/CMakeLists.txt, kv_test_headers); it holds nothing of its own.
