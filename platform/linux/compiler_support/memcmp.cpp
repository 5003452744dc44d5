// memcmp: compares count bytes, as unsigned bytes. The compiler may call it
// on its own, for a block the code copies, fills or compares: a program that
// links no C library finds it in libcompiler_support.a, an archive member of
// its own (see CMakeLists.txt).
extern "C" int memcmp(const void* a, const void* b, __SIZE_TYPE__ count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    return 0;
}
