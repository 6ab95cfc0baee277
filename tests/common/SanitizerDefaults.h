#pragma once
// Sanitizer settings built into every test program, so a test behaves the same whether ctest,
// a debugger or a developer's shell starts it. Include once, from the file that defines main().




extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Leaks inside system libraries that the program does not own.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libdbus\nleak:libglib\n"
           // SANE's test device (the scanning tests keep it loaded so that its frames are named)
           "leak:libsane\n";
}
}
