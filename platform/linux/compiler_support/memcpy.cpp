// The four functions a compiler may call on its own for block copies and
// clears (memcpy, memmove, memset, memcmp). A program that links no C library
// gets them from here; in a program that does, the C library has them.
// Built with -ffreestanding and -fno-builtin, so these loops stay loops.
extern "C" {

void* memcpy(void* to, const void* from, __SIZE_TYPE__ count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        out[i] = in[i];
    }
    return to;
}

void* memmove(void* to, const void* from, __SIZE_TYPE__ count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    if (out < in) {
        for (__SIZE_TYPE__ i = 0; i < count; ++i) {
            out[i] = in[i];
        }
    } else {
        for (__SIZE_TYPE__ i = count; i > 0; --i) {
            out[i - 1] = in[i - 1];
        }
    }
    return to;
}

void* memset(void* to, int value, __SIZE_TYPE__ count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        out[i] = static_cast<unsigned char>(value);
    }
    return to;
}

int memcmp(const void* a, const void* b, __SIZE_TYPE__ count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (__SIZE_TYPE__ i = 0; i < count; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    return 0;
}
}
