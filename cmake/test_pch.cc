// The translation unit that compiles the test framework's precompiled
// header (see klv_test_pch); it holds no code of its own.
