/* The baseline for a typical run: a minimal C program that writes the same
   16 bytes as `encoder out.txt hello world`, built the same way (static,
   32-bit). */
#include <stdio.h>

int main(int argc, char** argv) {
    static const unsigned char bytes[] = {0x32, 0x0d, 0x0a, 0xa0, 0x9e, 0xed, 0xd7, 0xd6,
                                          0x88, 0xc8, 0x96, 0xd8, 0xf2, 0xf7, 0x0d, 0x0a};
    FILE* out;
    if (argc < 2 || (out = fopen(argv[1], "wb")) == NULL) {
        return 1;
    }
    fwrite(bytes, 1, sizeof bytes, out);
    return fclose(out) == 0 ? 0 : 2;
}
