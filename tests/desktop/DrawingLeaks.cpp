// Mesa's software rasterizer keeps a few hundred bytes that its compiled shaders allocate until the
// program ends, and LeakSanitizer cannot name code that was compiled at run time, so no suppression
// can single them out. The programs that draw therefore leave leaks unchecked (AddressSanitizer
// still checks every access); all they run besides drawing is leak-checked by the other programs.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
