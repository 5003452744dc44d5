// memcpy: copies count bytes between blocks that do not overlap. The compiler may call it
// on its own, for a block the code copies, fills or compares: a program that
// links no C library finds it in libcompiler_support.a, an archive member of
// its own (see CMakeLists.txt).
extern "C" void* memcpy(void* to, const void* from, __SIZE_TYPE__ count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        out[i] = in[i];
    }
    return to;
}
