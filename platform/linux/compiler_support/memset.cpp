// memset: fills count bytes with one value. The compiler may call it
// on its own, for a block the code copies, fills or compares: a program that
// links no C library finds it in libcompiler_support.a, an archive member of
// its own (see CMakeLists.txt).
extern "C" void* memset(void* to, int value, __SIZE_TYPE__ count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        out[i] = static_cast<unsigned char>(value);
    }
    return to;
}
